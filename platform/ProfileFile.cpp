// Where profile files live on POSIX systems. The reading and writing is ProfileTransaction.cpp.

#include "platform/ProfileFile.h"

#include "platform/ProfilePaths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeDirectories(const std::string& dir) {
    if (isDirectory(dir))
        return true;
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            const int error = errno; // what the caller tells the user, not the check's
            if (!isDirectory(part)) {
                errno = error;
                return false;
            }
        }
        if (slash == std::string::npos)
            break;
    }
    return isDirectory(dir);
}

std::string profileDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is not valid and is ignored, as the base directory rules say.
    const std::string base =
        config && config[0] == '/' ? std::string(config) : homeDirectory() + "/.config";
    return base + "/quorvane";
}

std::string resolveProfilePath(std::string_view fileName) {
    if (fileName.find('/') != std::string_view::npos)
        return std::string(fileName);
    return profileDirectory() + "/" + std::string(fileName);
}

} // namespace platform
