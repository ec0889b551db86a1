#pragma once

// Names of keys looked up by their hash, as the reader matches them (IniText.h), and the walk
// over a section's lines; shared by the document's reading and editing.

#include "platform/IniText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ini {

inline constexpr std::size_t NoName = std::string_view::npos;

// Names looked up by their hash (open addressing); of names that match, the last stands for
// them all. Names given in a strictly rising order (shorter first, then by their bytes without
// case), as a list's numbered keys written back in order are, all differ: their table is made
// only when a name is looked up out of that order.
class NameIndex {
public:
    explicit NameIndex(std::vector<std::string_view> names) : names_(std::move(names)) {
        for (std::string_view& name : names_)
            name = trim(name);
        if (!rising())
            build();
    }
    std::size_t find(std::string_view name) const {
        if (slots_.empty())
            build();
        const Slot& slot = slots_[slotOf(name, nameHash(name))];
        return slot.index == 0 ? NoName : slot.index - 1;
    }
    bool stands(std::size_t i) const { return !repeated_ || find(names_[i]) == i; }
    // find() for a walk that meets the names in the order given, as a list written back in the
    // order it was read: the next name is compared first, and only a miss is hashed.
    std::size_t findNext(std::string_view name, std::size_t& next) const {
        if (!repeated_ && next < names_.size() && sameName(names_[next], name))
            return next++;
        const std::size_t i = find(name);
        if (i != NoName)
            next = i + 1;
        return i;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t index = 0; // one more than the name's number; 0 for an empty slot
    };

    bool rising() const {
        for (std::size_t i = 1; i < names_.size(); ++i) {
            if (!before(names_[i - 1], names_[i]))
                return false;
        }
        return true;
    }
    static bool before(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return a.size() < b.size();
        const auto lower = [](char c) {
            return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        };
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i] && lower(a[i]) != lower(b[i]))
                return lower(a[i]) < lower(b[i]);
        }
        return false; // the same name
    }
    // At most two thirds full: a table of 10000 names stays small enough for the cache.
    void build() const {
        std::size_t size = 16;
        while (size < names_.size() + names_.size() / 2)
            size <<= 1;
        slots_.assign(size, Slot{});
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const std::uint32_t hash = nameHash(names_[i]);
            Slot& slot = slots_[slotOf(names_[i], hash)];
            repeated_ = repeated_ || slot.index != 0;
            slot = Slot{hash, static_cast<std::uint32_t>(i + 1)};
        }
    }
    // The slot of the name, or the empty one where it would go.
    std::size_t slotOf(std::string_view name, std::uint32_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.index == 0 || (slot.hash == hash && sameName(names_[slot.index - 1], name)))
                return at;
        }
    }

    std::vector<std::string_view> names_;
    mutable std::vector<Slot> slots_; // made on the first lookup that needs it
    mutable bool repeated_ = false;   // some name comes more than once
};

// Calls `visit(line, meaning)` for each line of a section's body, from `begin` to the next
// header; stops early when `visit` returns false.
template <class Visit> void eachBodyLine(std::string_view text, std::size_t begin, Visit visit) {
    for (std::size_t pos = begin; pos < text.size();) {
        const LineSpan line = lineAt(text, pos);
        pos = line.next;
        const LineMeaning m = classify(text.substr(line.begin, line.end - line.begin));
        if (m.kind == Kind::Header || !visit(line, m))
            break;
    }
}

template <class Range, class Name> NameIndex indexOf(const Range& items, Name name) {
    std::vector<std::string_view> names;
    names.reserve(std::size(items));
    for (const auto& item : items)
        names.push_back(name(item));
    return NameIndex(std::move(names));
}

} // namespace platform::ini
