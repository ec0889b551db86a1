// The profile layer's transactions on POSIX systems: one lock, one look at the file, one
// durable atomic replacement at the end.

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/IniDocument.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileLookup.h"
#include "platform/ProfileNotice.h"
#include "platform/ProfilePaths.h"
#include "platform/ProfileStore.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace platform {

namespace {

thread_local std::chrono::milliseconds lockPatience = FullLockWait;

// A default loses its trailing spaces and one pair of enclosing quotes, as Windows does.
std::string_view asDefault(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

template <class Entries> std::vector<IniDocument::Edit> editsOf(const Entries& entries) {
    std::vector<IniDocument::Edit> edits;
    edits.reserve(entries.size());
    for (const auto& e : entries)
        edits.push_back(
            {e.first, e.second ? std::optional<std::string_view>(*e.second) : std::nullopt});
    return edits;
}

// At most bufferSize - 1 bytes: every byte that fits.
std::string_view cut(std::string_view text, std::size_t bufferSize) {
    return bufferSize == 0 ? std::string_view() : text.substr(0, bufferSize - 1);
}

} // namespace

struct ProfileTransaction::State {
    // One write's entries, their keys and values in one block: a list of 10000 keeps no 20000
    // strings of its own.
    struct Logged {
        std::string section;
        std::string texts;
        struct Entry {
            std::size_t keyLength = 0;
            std::optional<std::size_t> valueLength;
        };
        std::vector<Entry> entries;

        Logged(std::string_view name, std::span<const IniDocument::Edit> edits) : section(name) {
            std::size_t size = 0;
            for (const IniDocument::Edit& e : edits)
                size += e.key.size() + (e.value ? e.value->size() : 0);
            texts.reserve(size);
            entries.reserve(edits.size());
            for (const IniDocument::Edit& e : edits) {
                texts += e.key;
                if (e.value)
                    texts += *e.value;
                entries.push_back(
                    {e.key.size(), e.value ? std::optional(e.value->size()) : std::nullopt});
            }
        }
        std::vector<IniDocument::Edit> edits() const {
            std::vector<IniDocument::Edit> out;
            out.reserve(entries.size());
            std::string_view rest = texts;
            for (const Entry& e : entries) {
                const std::string_view key = rest.substr(0, e.keyLength);
                rest.remove_prefix(e.keyLength);
                std::optional<std::string_view> value;
                if (e.valueLength) {
                    value = rest.substr(0, *e.valueLength);
                    rest.remove_prefix(*e.valueLength);
                }
                out.push_back({key, value});
            }
            return out;
        }
    };

    std::string path;  // the name's file (a link, perhaps): its lock lives beside it
    bool ours = false; // named without a directory: we may create the directory
    std::optional<FileLock> lock;
    bool looked = false;
    FileStatus status = FileStatus::Missing;
    std::optional<ProfileSnapshot> snapshot; // when Ok, or once a write creates the file
    // What the file was when loaded: nothing for a missing file, unknown when it changed
    // while it was read.
    std::optional<FileIdentity> base;
    bool baseKnown = false;
    bool changed = false;
    bool sync = true;
    bool dataFirst = true;
    bool storedUnsynced = false; // a store replaced the file without a sync
    std::vector<Logged> log;     // this transaction's writes, to re-apply over a changed file
    bool refused = false;        // writes were turned down: the file could not be read
    std::string why;             // what stopped the last load or store

    void takeLock() {
        if (lock && (lock->held() || lock->busy()))
            return;
        lock.emplace(path + ".lock", lockPatience);
    }

    // Another process keeps the lock: we go on without it, as the Windows profile functions
    // always do. A reader sees a whole file either way (a replacement is a rename); a writer
    // re-reads the file just before it replaces it, so only a write that the other process
    // makes in those few moments can be lost.
    bool withoutLock() const { return lock && lock->busy(); }

    // Loads the file as it is now: the snapshot kept from an earlier transaction when the file
    // has not changed since, else a read and a parse.
    void load() {
        snapshot.reset();
        base.reset();
        baseKnown = false;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            status = errno == ENOENT ? FileStatus::Missing : FileStatus::Unreadable;
            baseKnown = status == FileStatus::Missing;
            why = std::strerror(errno);
            return;
        }
        status = FileStatus::Unreadable;
        if (!S_ISREG(st.st_mode)) {
            why = S_ISDIR(st.st_mode) ? "a folder is in its place" : "it is no regular file";
            return;
        }
        if ((snapshot = profileStore().take(path, identityOf(st)))) {
            status = FileStatus::Ok;
            base = snapshot->identity;
            baseKnown = true;
            return;
        }
        FileContent content = readWholeFile(path);
        status = content.status;
        if (content.status != FileStatus::Ok) {
            why = "it cannot be read whole";
            return;
        }
        snapshot.emplace(ProfileSnapshot{content.identity.value_or(FileIdentity{}),
                                         content.ownership,
                                         IniDocument::adopt(std::move(content.bytes)),
                                         {}});
        base = content.identity;
        baseKnown = content.identity.has_value();
    }

    void look() {
        if (looked)
            return;
        looked = true;
        takeLock(); // no lock file without a directory, and then nothing to read either
        load();
    }

    bool unchangedSinceLoad() const {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return errno == ENOENT && baseKnown && !base;
        return baseKnown && base && S_ISREG(st.st_mode) && identityOf(st) == *base;
    }

    IniDocument::Change apply(std::string_view section, std::span<const IniDocument::Edit> edits) {
        if (!snapshot)
            snapshot.emplace(ProfileSnapshot{{}, {}, IniDocument::parse({}), {}});
        const IniDocument::Change change = snapshot->document.set(section, edits);
        changed = changed || change == IniDocument::Change::Changed;
        return change;
    }

    bool commit() {
        if (!changed)
            return true;
        if (ours && !makeDirectories(directoryOf(path))) {
            why = std::string("its folder cannot be made: ") + std::strerror(errno);
            return false;
        }
        takeLock();
        if (!lock->held() && !withoutLock()) {
            const int error = lock->error();
            why = error == ELOOP || error == EMLINK || error == EINVAL
                      ? std::string("its lock file is a link, or no plain file")
                      : std::string("its lock file cannot be made: ") + std::strerror(error);
            return false;
        }
        if (!unchangedSinceLoad()) {
            // Someone wrote the file since we looked: our writes go over what it holds now.
            load();
            if (status == FileStatus::Unreadable)
                return false;
            changed = false;
            for (const Logged& l : log)
                apply(l.section, l.edits());
            if (!changed)
                return true;
        }
        return store();
    }

    bool store() {
        const std::optional<std::string> target = followLinks(path);
        if (!target) {
            why = "its symbolic links loop or cannot be read";
            return false;
        }
        struct stat st {};
        const bool exists = ::stat(target->c_str(), &st) == 0;
        if (exists && !userMayWrite(*target, st)) {
            why = "it is read-only";
            return false;
        }
        const int journal = lock->held() ? lock->descriptor() : -1;
        if (journal >= 0)
            removeStaleTemporary(journal, *target);
        const std::string* text = snapshot->document.storedText();
        std::string encoded;
        if (!text) {
            encoded = snapshot->document.serialize();
            text = &encoded;
        }
        std::optional<FileIdentity> written;
        // A rename would cut a second name off the file, or give another user's file to us.
        const bool inPlace = exists && (st.st_nlink > 1 || st.st_uid != ::geteuid());
        if (inPlace && journal < 0) {
            why = "another process keeps its lock, and it is rewritten only in place under it";
            return false;
        }
        if (inPlace ? !rewriteInPlace(*target, *text, written, sync)
                    : !replaceFile(*target, *text, snapshot->ownership, journal, written, sync,
                                   dataFirst)) {
            why = std::strerror(errno);
            return false;
        }
        snapshot->identity = written.value_or(FileIdentity{});
        snapshot->file.reset(); // the old file's; the new one is opened if the snapshot is kept
        base = written;
        baseKnown = written.has_value();
        changed = false;
        storedUnsynced = storedUnsynced || !sync;
        if (journal >= 0)
            lock->yieldIfWaitedFor();
        return true;
    }

    // The edits of one writeMany(); may throw std::bad_alloc.
    bool write(std::string_view section, std::span<const IniDocument::Edit> edits) {
        look();
        if (status == FileStatus::Unreadable) {
            refused = true;
            return false;
        }
        const IniDocument::Change change = apply(section, edits);
        if (change == IniDocument::Change::Changed)
            log.emplace_back(section, edits);
        return change != IniDocument::Change::Refused;
    }

    // Memory ran out: the file counts as unreadable, and nothing is written to it.
    void fail() noexcept {
        status = FileStatus::Unreadable;
        refused = true;
        why = "it does not fit in memory";
        snapshot.reset();
        changed = false;
        log.clear();
    }

    // Keeps the snapshot for the next transaction when it is what the file holds.
    void finish() noexcept {
        if (snapshot && baseKnown && base && !changed && snapshot->identity == *base &&
            holdFile(path, *snapshot))
            profileStore().give(path, std::move(*snapshot));
        snapshot.reset();
        lock.reset();
    }
};

void setProfileLockPatience(std::chrono::milliseconds patience) noexcept {
    lockPatience = patience;
}

void abandonProfileLockWaits() noexcept {
    abandonLockWaits();
}

ProfileTransaction::ProfileTransaction(std::string_view fileName) noexcept {
    if (fileName.empty())
        return;
    try {
        auto state = std::make_unique<State>();
        state->ours = fileName.find('/') == std::string_view::npos;
        state->path = resolveProfilePath(fileName);
        state_ = std::move(state);
    } catch (const std::bad_alloc&) {
        // No state: every read gives its default and every write fails.
    }
}

ProfileTransaction::~ProfileTransaction() {
    commit();
}

std::string ProfileTransaction::read(std::string_view section, std::string_view key,
                                     std::string_view defaultValue,
                                     std::size_t bufferSize) noexcept {
    try {
        const std::string keys[] = {std::string(key)};
        std::vector<std::string> values = readMany(section, keys, defaultValue, bufferSize);
        return values.empty() ? std::string() : std::move(values.front());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<std::string> ProfileTransaction::readMany(std::string_view section,
                                                      std::span<const std::string> keys,
                                                      std::string_view defaultValue,
                                                      std::size_t bufferSize) noexcept {
    if (!state_)
        return {};
    try {
        state_->look();
        std::vector<std::optional<std::string_view>> found;
        if (state_->snapshot)
            found = state_->snapshot->document.values(section, keys);
        found.resize(keys.size());
        std::vector<std::string> values;
        values.reserve(keys.size());
        for (const std::optional<std::string_view>& v : found)
            values.emplace_back(cut(v ? *v : asDefault(defaultValue), bufferSize));
        return values;
    } catch (const std::bad_alloc&) {
        state_->fail();
        return {};
    }
}

bool ProfileTransaction::readSection(
    std::string_view section, const std::function<void(std::string_view, std::string_view)>& take,
    std::size_t bufferSize) noexcept {
    if (!state_)
        return false;
    try {
        state_->look();
        if (state_->snapshot)
            state_->snapshot->document.forEach(section, take, bufferSize == 0 ? 0 : bufferSize - 1);
        return true;
    } catch (const std::bad_alloc&) {
        state_->fail();
        return false;
    }
}

bool ProfileTransaction::write(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value) noexcept {
    const KeyValueView entries[] = {{key, value}};
    return writeMany(section, entries);
}

namespace {

template <class Entries>
bool writeEntries(ProfileTransaction::State* state, std::string_view section,
                  const Entries& entries) noexcept {
    if (!state)
        return false;
    try {
        return state->write(section, editsOf(entries));
    } catch (const std::bad_alloc&) {
        state->fail();
        return false;
    }
}

} // namespace

bool ProfileTransaction::writeMany(std::string_view section,
                                   std::span<const KeyValue> entries) noexcept {
    return writeEntries(state_.get(), section, entries);
}

bool ProfileTransaction::writeMany(std::string_view section,
                                   std::span<const KeyValueView> entries) noexcept {
    return writeEntries(state_.get(), section, entries);
}

void ProfileTransaction::withoutSync() noexcept {
    if (state_)
        state_->sync = false;
}

void ProfileTransaction::allowEmptyAfterCrash() noexcept {
    if (state_)
        state_->dataFirst = false;
}

bool ProfileTransaction::unreadable() const noexcept {
    return state_ ? state_->status == FileStatus::Unreadable : true;
}

bool ProfileTransaction::commit() noexcept {
    if (!state_)
        return false;
    bool ok = false;
    try {
        ok = state_->status != FileStatus::Unreadable && state_->commit();
    } catch (const std::bad_alloc&) {
        state_->fail();
    }
    // A save that did not happen is said once per file, with why: nothing else would tell.
    if (!ok && (state_->changed || state_->refused)) {
        try {
            noticeOnce("save", state_->path,
                       "could not save " + state_->path + ": " +
                           (state_->why.empty() ? std::string("it cannot be read") : state_->why));
        } catch (const std::bad_alloc&) {
        }
    }
    storedUnsynced_ = storedUnsynced_ || state_->storedUnsynced;
    state_->finish();
    state_.reset();
    return ok;
}

void syncProfileFile(std::string_view fileName) {
    if (const std::optional<std::string> target = followLinks(resolveProfilePath(fileName)))
        syncFile(*target);
}

ProfileLookup lookupProfileString(std::string_view section, std::string_view key,
                                  std::string_view fileName) {
    ProfileTransaction transaction(fileName);
    const std::string keys[] = {std::string(key)};
    const std::vector<std::string> found = transaction.readMany(section, keys, "\n");
    if (transaction.unreadable())
        return {ProfileStatus::Unreadable, {}};
    // No value read from a file holds a line break: the default tells a missing key.
    if (found.empty() || found.front() == "\n")
        return {ProfileStatus::Missing, {}};
    return {ProfileStatus::Found, found.front()};
}

std::string readProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::string_view fileName,
                              std::size_t bufferSize) {
    return ProfileTransaction(fileName).read(section, key, defaultValue, bufferSize);
}

bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view fileName) {
    ProfileTransaction transaction(fileName);
    return transaction.write(section, key, value) && transaction.commit();
}

} // namespace platform
