#include "platform/ProfileFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/IniDocument.h"
#include "platform/ProfileCache.h"
#include "platform/ProfileLookup.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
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

// Creates `dir` and any missing parent, each private to the user.
bool makeDirectories(const std::string& dir) {
    if (isDirectory(dir))
        return true;
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST && !isDirectory(part))
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isDirectory(dir);
}

// At most bufferSize - 1 bytes, without cutting a UTF-8 sequence in two.
std::string cut(std::string_view text, std::size_t bufferSize) {
    if (bufferSize == 0)
        return {};
    if (text.size() < bufferSize)
        return std::string(text);
    std::size_t n = bufferSize - 1;
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
         ++back)
        --n;
    if ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        n = bufferSize - 1; // not UTF-8 after all: cut where the caller asked
    return std::string(text.substr(0, n));
}

} // namespace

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

ProfileLookup lookupProfileString(std::string_view section, std::string_view key,
                                  std::string_view fileName) {
    const ProfileCache::Loaded loaded = profileCache().load(resolveProfilePath(fileName));
    if (loaded.status != FileStatus::Ok) {
        return {loaded.status == FileStatus::Missing ? ProfileStatus::Missing
                                                     : ProfileStatus::Unreadable,
                {}};
    }
    const std::optional<std::string_view> value = loaded.document->value(section, key);
    if (!value)
        return {ProfileStatus::Missing, {}};
    return {ProfileStatus::Found, std::string(*value)};
}

std::string readProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::string_view fileName,
                              std::size_t bufferSize) {
    const ProfileLookup found = lookupProfileString(section, key, fileName);
    return cut(found.status == ProfileStatus::Found ? std::string_view(found.value) : defaultValue,
               bufferSize);
}

// Lock, re-read, change, write a temporary file and rename it over the old one: concurrent
// writers of other keys lose nothing, and a crash leaves the old file or the new one.
// A symbolic link in the file's place is replaced by a regular file.
bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view fileName) {
    if (fileName.empty() || !IniDocument::representable(section, key, value))
        return false;
    const bool bare = fileName.find('/') == std::string_view::npos;
    const std::string dir = bare ? profileDirectory() : std::string();
    const std::string path = bare ? dir + "/" + std::string(fileName) : std::string(fileName);

    struct stat st {};
    if (!value && ::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return true; // nothing to remove, and no reason to create the directory
    // Only our own directory is created; a caller's explicit path must already exist.
    if (bare && !makeDirectories(dir))
        return false;

    const FileLock lock(path + ".lock");
    if (!lock.held())
        return false;
    // Many writes store what the file already holds (the settings manager writes its whole
    // own section back at every exit): answer those from the parsed file, without a re-read.
    const ProfileCache::Loaded loaded = profileCache().load(path);
    if (loaded.status == FileStatus::Unreadable)
        return false;
    if (loaded.status == FileStatus::Ok) {
        const std::optional<std::string_view> stored = loaded.document->value(section, key);
        if (value ? stored && *stored == *value : !stored)
            return true;
    }

    // The cache has just been checked against the file under the lock: edit a copy of its
    // parse rather than reading and parsing the file again.
    FileContent current;
    std::optional<IniDocument> edited;
    if (loaded.status == FileStatus::Ok && ::stat(path.c_str(), &st) == 0) {
        current.status = FileStatus::Ok;
        current.mode = st.st_mode & 07777;
        edited.emplace(*loaded.document);
    } else {
        current = readWholeFile(path);
        if (current.status == FileStatus::Unreadable)
            return false;
        edited.emplace(IniDocument::parse(current.bytes));
    }
    IniDocument& document = *edited;
    switch (document.set(section, key, value)) {
    case IniDocument::Change::Refused:
        return false;
    case IniDocument::Change::Unchanged:
        return true;
    case IniDocument::Change::Changed:
        break;
    }

    removeStaleTemporaries(path);
    const mode_t mode = current.status == FileStatus::Ok ? current.mode : 0600;
    std::optional<FileIdentity> written;
    if (!replaceFile(path, document.serialize(), mode, written))
        return false;
    if (written)
        profileCache().store(path, *written,
                             std::make_shared<const IniDocument>(std::move(document)));
    else
        profileCache().forget(path);
    return true;
}

} // namespace platform
