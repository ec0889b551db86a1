#include "platform/ProfileFile.h"

#include "platform/IniDocument.h"
#include "platform/IniText.h"
#include "platform/ProfileMutex.h"
#include "platform/ProfileSection.h"

#include <windows.h>

// On Windows the system's own profile functions hold the files; they put a bare name in the
// Windows directory.
namespace platform {

// Only the POSIX files have a lock of ours that another process may keep.
void setProfileLockPatience(std::chrono::milliseconds) noexcept {}
void abandonProfileLockWaits() noexcept {}

std::string profileDirectory() {
    char dir[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(dir, n) : std::string();
}

std::string resolveProfilePath(std::string_view fileName) {
    if (fileName.find_first_of("\\/:") != std::string_view::npos)
        return std::string(fileName);
    return profileDirectory() + "\\" + std::string(fileName);
}

std::string readProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::string_view fileName,
                              std::size_t bufferSize) {
    std::string buffer(bufferSize, '\0');
    if (bufferSize == 0)
        return buffer;
    const DWORD n = GetPrivateProfileStringA(
        std::string(section).c_str(), std::string(key).c_str(), std::string(defaultValue).c_str(),
        buffer.data(), static_cast<DWORD>(bufferSize), std::string(fileName).c_str());
    buffer.resize(n);
    return buffer;
}

bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view fileName) {
    // What the file could not hold (a line break in a value, say) is refused as on Linux.
    if (fileName.empty() || !IniDocument::representable(section, key, value))
        return false;
    const std::string text = value ? std::string(*value) : std::string();
    return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                      value ? text.c_str() : nullptr,
                                      std::string(fileName).c_str()) != FALSE;
}

// The system writes its profile files back itself.
void syncProfileFile(std::string_view) {}

// The system's functions store each write as it comes. A transaction holds the file's mutex
// against other processes, and has the system drop what it cached of the file when it begins
// (to see what another copy wrote) and before it ends (so that its writes are on disk when the
// mutex goes).
struct ProfileTransaction::State {
    explicit State(std::string_view name) : fileName(name), mutex(resolveProfilePath(fileName)) {
        flush();
    }
    ~State() { flush(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void flush() const { WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName.c_str()); }

    std::string fileName;
    ProfileMutex mutex;
};

ProfileTransaction::ProfileTransaction(std::string_view fileName) noexcept {
    if (fileName.empty())
        return;
    try {
        state_ = std::make_unique<State>(fileName);
    } catch (...) {
    }
}

ProfileTransaction::~ProfileTransaction() {
    commit();
}

std::string ProfileTransaction::read(std::string_view section, std::string_view key,
                                     std::string_view defaultValue,
                                     std::size_t bufferSize) noexcept {
    try {
        return state_ ? readProfileString(section, key, defaultValue, state_->fileName, bufferSize)
                      : std::string();
    } catch (...) {
        return {};
    }
}

std::vector<std::string> ProfileTransaction::readMany(std::string_view section,
                                                      std::span<const std::string> keys,
                                                      std::string_view defaultValue,
                                                      std::size_t bufferSize) noexcept {
    try {
        std::vector<std::string> values;
        for (const std::string& key : keys)
            values.push_back(read(section, key, defaultValue, bufferSize));
        return values;
    } catch (...) {
        return {};
    }
}

// One read of the whole section: a read of each key would go over the file each time.
bool ProfileTransaction::readSection(
    std::string_view section, const std::function<void(std::string_view, std::string_view)>& take,
    std::size_t bufferSize) noexcept {
    if (!state_)
        return false;
    try {
        for (const std::string& line :
             profileSectionLines(std::string(section), state_->fileName)) {
            const ini::LineMeaning m = ini::classify(line);
            if (m.kind != ini::Kind::Entry || m.name.empty())
                continue;
            const std::string_view text = ini::unquote(m.value);
            take(m.name, bufferSize == 0 ? std::string_view() : text.substr(0, bufferSize - 1));
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ProfileTransaction::write(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value) noexcept {
    try {
        return state_ && writeProfileString(section, key, value, state_->fileName);
    } catch (...) {
        return false;
    }
}

bool ProfileTransaction::writeMany(std::string_view section,
                                   std::span<const KeyValue> entries) noexcept {
    try {
        return state_ && mergeProfileSection(section, entries, state_->fileName);
    } catch (...) {
        return false;
    }
}

bool ProfileTransaction::writeMany(std::string_view section,
                                   std::span<const KeyValueView> entries) noexcept {
    try {
        std::vector<KeyValue> copies;
        copies.reserve(entries.size());
        for (const KeyValueView& e : entries)
            copies.emplace_back(std::string(e.first),
                                e.second ? std::optional<std::string>(*e.second) : std::nullopt);
        return writeMany(section, copies);
    } catch (...) {
        return false;
    }
}

void ProfileTransaction::withoutSync() noexcept {}
void ProfileTransaction::allowEmptyAfterCrash() noexcept {}

bool ProfileTransaction::unreadable() const noexcept {
    return false;
}

bool ProfileTransaction::commit() noexcept {
    const bool ok = state_ != nullptr;
    state_.reset();
    return ok;
}

} // namespace platform
