#pragma once

// The settings manager's own list as it was read: the text of each entry key kept in one block,
// split into its three fields when an entry is asked for. A list of 10000 entries costs one copy
// of their texts at the start instead of 30000 strings, and gives the same fields.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct SectorEntry {
    std::string FAMILY;
    std::string ITEM;
    std::string TYPE;
};

class SectorList {
public:
    // The fields' sizes, their terminating zero not counted.
    static constexpr std::size_t FieldLength = 99;

    void reserve(std::size_t entries);
    // Entry `number` (counted from 1) reads `text`; one given before keeps its first text.
    void take(std::size_t number, std::string_view text) {
        // A file that this program wrote lists the entries in order: each is the next.
        if (number == spans_.size() + 1)
            spans_.push_back(append(text));
        else
            place(number, text);
    }
    // Makes the list `entries` long; an entry never taken reads "---Unknown---" in each field.
    void resize(std::size_t entries);
    void clear() noexcept;

    std::size_t size() const noexcept { return spans_.size(); }
    // Entry i (from 0): fields 1 to 3 of its text, each cut to FieldLength.
    SectorEntry operator[](std::size_t i) const;
    // Its FAMILY, ITEM and TYPE joined by commas, appended to `out` without the strings of
    // each; at most `longest` bytes of them.
    void appendJoined(std::size_t i, std::string& out, std::size_t longest) const;

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = Unread;
    };
    static constexpr std::uint32_t Unread = UINT32_MAX;

    Span append(std::string_view text) {
        // Offsets are 32-bit to keep an entry small.
        if (texts_.size() + text.size() >= Unread)
            throw std::bad_alloc();
        const Span span{static_cast<std::uint32_t>(texts_.size()),
                        static_cast<std::uint32_t>(text.size())};
        texts_.append(text.data(), text.size());
        return span;
    }
    void place(std::size_t number, std::string_view text); // out of order, or again
    std::string_view textOf(std::size_t i) const;

    std::string texts_;
    std::vector<Span> spans_;
};

} // namespace app
