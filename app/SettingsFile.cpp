#include "app/SettingsFile.h"

#include "app/Text.h"
#include "platform/ProfileFile.h"
#include "runtime/Definition.h"
#include "runtime/Runtime.h"
#include "runtime/Window.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

namespace app {

namespace {

constexpr std::string_view OwnSection = "__Dont_Touch_Me__";
constexpr std::string_view NoValueText = "-2147483648";

std::string cut(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, length));
}

// "Sectors_" and the number, without a string of its own.
std::string_view sectorKey(std::int32_t i, char (&key)[24]) {
    std::memcpy(key, "Sectors_", 8);
    char* const end = std::to_chars(key + 8, key + sizeof key, i).ptr;
    return std::string_view(key, static_cast<std::size_t>(end - key));
}

// Field k of the text, as a view into it.
std::string_view fieldOf(std::string_view text, int k) {
    std::size_t p = 0; // 0-based here
    for (int i = 1; i < k; ++i) {
        const std::size_t comma = text.find(',', p);
        p = comma == std::string_view::npos ? 0 : comma + 1;
    }
    const std::size_t end = text.find(',', p);
    return text.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
}

// The entry number of an entry key ("Sectors_12", any letter case), or 0 for another key.
std::size_t entryNumber(std::string_view key) {
    constexpr std::string_view Prefix = "sectors_";
    constexpr std::size_t P = Prefix.size();
    if (key.size() <= P || key.size() > P + 9 || key[P] == '0')
        return 0;
    // The prefix in one compare: a letter's case is its bit 5, and "_" has no other case.
    constexpr unsigned char CaseBits[P] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0};
    std::uint64_t word = 0, want = 0, cases = 0;
    static_assert(sizeof word == P);
    std::memcpy(&word, key.data(), P);
    std::memcpy(&want, Prefix.data(), P);
    std::memcpy(&cases, CaseBits, P);
    if ((word | cases) != want)
        return 0;
    std::size_t number = 0;
    for (const char c : key.substr(P)) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

} // namespace

std::string SettingsField(std::string_view text, int k) {
    return std::string(fieldOf(text, k));
}

std::int32_t SettingsInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            value = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// CRITSECT with a count of its holds: the outermost hold owns the transaction, which commits
// when that hold ends.
class SettingsFile::Hold {
public:
    explicit Hold(SettingsFile& settings) : settings_(settings), lock_(settings.CRITSECT) {
        ++settings_.holds_;
    }
    ~Hold() {
        if (--settings_.holds_ == 0)
            settings_.commitTransaction();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SettingsFile& settings_;
    std::lock_guard<std::recursive_mutex> lock_;
};

void SettingsFile::commitTransaction() noexcept {
    if (!transaction_)
        return;
    transaction_->commit();
    unsynced_ = unsynced_ || transaction_->storedUnsynced();
    transaction_.reset();
}

platform::ProfileTransaction& SettingsFile::transaction() {
    if (!transaction_)
        transaction_.emplace(FILENAME);
    return *transaction_;
}

std::string SettingsFile::ReadValue(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) noexcept {
    Hold hold(*this);
    return transaction().read(section, key, defaultValue, platform::ProfileBufferSize);
}

void SettingsFile::WriteValue(std::string_view section, std::string_view key,
                              std::string_view value) noexcept {
    Hold hold(*this);
    transaction().write(section, key, value.substr(0, platform::ProfileBufferSize - 1));
}

void SettingsFile::DeleteValue(std::string_view section, std::string_view key) noexcept {
    Hold hold(*this);
    transaction().write(section, key, std::nullopt);
}

void SettingsFile::OpenSettings(std::string_view fileName) noexcept {
    Hold hold(*this);
    try {
        FILENAME = cut(fileName, FileNameLength);
        sectorsText_.clear();
        listUnread_ = true;
        SECTORS = std::make_unique<SectorList>();
        const std::string count = ReadValue(OwnSection, "Sectors", "");
        const std::int32_t n = std::min(SettingsInteger(count), MaxSectors);
        if (SettingsInteger(count) > MaxSectors)
            sectorsText_ = count; // beyond the bound, or beyond 32 bits: kept as the file had it
        // The entry keys in one pass over the section: "Sectors_" and the entry's number in
        // decimal, the first of each; a missing one reads as "---Unknown---".
        const auto entries = static_cast<std::size_t>(std::max(n, 0));
        SectorList& list = *SECTORS;
        list.reserve(entries);
        const bool read = transaction().readSection(
            OwnSection,
            [&](std::string_view key, std::string_view entry) {
                const std::size_t i = entryNumber(key);
                if (i != 0 && i <= entries)
                    list.take(i, entry);
            },
            EntryTextLength + 1); // a buffer for the entry's text and its zero
        if (!read || transaction().unreadable()) {
            list.clear();
            return;
        }
        list.resize(entries);
        listUnread_ = false;
    } catch (const std::bad_alloc&) {
        if (SECTORS)
            SECTORS->clear();
    }
}

void SettingsFile::CloseSettings() noexcept {
    Hold hold(*this);
    // The windows' saves at the end, made durable together, after this one has been stored.
    const auto syncTheEnd = [this] {
        commitTransaction();
        try {
            if (unsynced_)
                platform::syncProfileFile(FILENAME);
        } catch (const std::bad_alloc&) {
            // The system writes it out in its own time.
        }
        unsynced_ = false;
    };
    if (!SECTORS) {
        syncTheEnd();
        return;
    }
    try {
        if (!listUnread_) {
            const auto n = static_cast<std::int32_t>(SECTORS->size());
            const std::string count = sectorsText_.empty() ? std::to_string(n) : sectorsText_;
            // Every entry's key and text one after the other in one block, and the writes
            // pointing into it: a list of 10000 makes no string of its own for each.
            std::string texts;
            std::vector<std::size_t> ends; // of each key and each text
            texts.reserve(SECTORS->size() * 40);
            ends.reserve(2 * SECTORS->size());
            char key[24];
            for (std::int32_t i = 1; i <= n; ++i) {
                texts += sectorKey(i, key);
                ends.push_back(texts.size());
                SECTORS->appendJoined(static_cast<std::size_t>(i - 1), texts,
                                      platform::ProfileBufferSize - 1);
                ends.push_back(texts.size());
            }
            std::vector<platform::ProfileTransaction::KeyValueView> entries;
            entries.reserve(SECTORS->size() + 1);
            entries.emplace_back("Sectors", count);
            const std::string_view all = texts;
            for (std::size_t k = 0, from = 0; k < ends.size(); k += 2) {
                entries.emplace_back(all.substr(from, ends[k] - from),
                                     all.substr(ends[k], ends[k + 1] - ends[k]));
                from = ends[k + 1];
            }
            // The writes of WriteValue, all of them in one pass and one commit.
            transaction().writeMany(OwnSection, entries);
        }
    } catch (const std::bad_alloc&) {
        // Nothing written: the list goes as it came.
    }
    SECTORS.reset();
    syncTheEnd();
}

void SettingsFile::SavePlacement(std::string_view procedure, rt::Window& window) noexcept {
    if (!window.hasWidget())
        return; // gone before it opened: it would save a placement it never had
    PlacementRecord p{rt::NoValue, rt::NoValue, rt::NoValue, rt::NoValue};
    // State and geometry of one moment.
    const std::optional<rt::Window::Placement> now = window.placement();
    if (!now)
        return;
    p.MAXIMIZED = now->maximized ? 1 : 0;
    p.MINIMIZED = now->minimized ? 1 : 0;
    if (!p.MINIMIZED && !p.MAXIMIZED) {
        p.X = now->x;
        p.Y = now->y;
        if (window.isResizable()) {
            p.W = now->width;
            p.H = now->height;
        }
    }
    // Made before the hold, so nothing under it can fail halfway; decimal numbers of 32 bits
    // fit in a string's own buffer.
    const std::pair<std::string_view, std::int32_t> keys[] = {
        {"XPos", p.X}, {"YPos", p.Y}, {"Width", p.W}, {"Height", p.H}};
    std::string texts[std::size(keys)];
    for (std::size_t i = 0; i < std::size(keys); ++i)
        texts[i] = std::to_string(keys[i].second);

    Hold hold(*this);
    // The windows closing at the end are made durable once, with the program's last save,
    // not one sync each.
    if (rt::closingDown())
        transaction().withoutSync();
    WriteValue(procedure, "Maximize", p.MAXIMIZED ? "Yes" : "No");
    WriteValue(procedure, "Minimize", p.MINIMIZED ? "Yes" : "No");
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        if (keys[i].second == rt::NoValue)
            DeleteValue(procedure, keys[i].first);
        else
            WriteValue(procedure, keys[i].first, texts[i]);
    }
}

void SettingsFile::RestorePlacement(std::string_view procedure, rt::Window& window) noexcept {
    PlacementRecord p{rt::NoValue, rt::NoValue, rt::NoValue, rt::NoValue};
    {
        Hold hold(*this);
        const std::string m = ReadValue(procedure, "Maximize", "");
        const std::string_view maximize = withoutTrailingBlanks(m);
        if (maximize == "No" || maximize == "Yes") {
            p.MAXIMIZED = maximize == "Yes" ? 1 : 0;
            p.MINIMIZED =
                withoutTrailingBlanks(ReadValue(procedure, "Minimize", "")) == "Yes" ? 1 : 0;
            p.X = SettingsInteger(ReadValue(procedure, "XPos", NoValueText));
            p.Y = SettingsInteger(ReadValue(procedure, "YPos", NoValueText));
            p.W = SettingsInteger(ReadValue(procedure, "Width", NoValueText));
            p.H = SettingsInteger(ReadValue(procedure, "Height", NoValueText));
            // A file that could not be held whole restores nothing rather than a part.
            p.GOT = transaction().unreadable() ? 0 : 1;
        }
    }
    if (!p.GOT)
        return;
    // Applied in one go, so the window shows no state between two of the steps.
    window.atOnce([&] {
        const bool wasMaximized = window.isMaximized();
        if (!p.MAXIMIZED && wasMaximized)
            window.setMaximized(false);
        window.setPosition(p.X, p.Y);
        if (window.isResizable())
            window.setSize(p.W, p.H);
        if (p.MAXIMIZED && !wasMaximized)
            window.setMaximized(true);
        window.setMinimized(p.MINIMIZED != 0);
    });
}

} // namespace app
