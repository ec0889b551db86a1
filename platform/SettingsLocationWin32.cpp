/*
 * Joins the shell's per-user folder, a fixed directory and the file name into one path, through
 * narrow-character Windows calls throughout.
 */
#include "platform/SettingsLocation.h"

#include <windows.h>

#include <shlobj.h>

namespace platform {

std::string settingsFileName(std::string_view fileName) {
    char appData[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         appData) != S_OK)
        return std::string(fileName);
    // CreateDirectoryA makes only the last level; the folder above it comes from the lookup, whose
    // create flag makes it when missing.
    const std::string dir = std::string(appData) + "\\Quorvane";
    // The profile functions create the file but not its directory.
    if (!CreateDirectoryA(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::string(fileName);
    return dir + "\\" + std::string(fileName);
}

} // namespace platform
