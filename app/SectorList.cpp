#include "app/SectorList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace app {

namespace {

constexpr std::string_view Unknown = "---Unknown---";

using Fields = std::array<std::string_view, 3>;

// Fields 1 to 3 of an entry in one walk over its commas, each cut to FieldLength: field k is
// the text after comma k - 1 up to the next one, or again from the beginning of the text when it
// has no comma k - 1. A plain loop over plain locals: a call to find each short field's comma
// costs more than the field.
Fields fieldsOf(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t first = size, second = size, third = size;
    std::size_t commas = 0;
    for (std::size_t i = 0; i < size && commas < 3; ++i) {
        if (text[i] != ',')
            continue;
        (commas == 0 ? first : commas == 1 ? second : third) = i;
        ++commas;
    }
    const auto piece = [text](std::size_t begin, std::size_t end) {
        return text.substr(begin, std::min(end - begin, SectorList::FieldLength));
    };
    switch (commas) {
    case 0:
        return {piece(0, size), piece(0, size), piece(0, size)};
    case 1:
        return {piece(0, first), piece(first + 1, size), piece(0, first)};
    default:
        return {piece(0, first), piece(first + 1, second), piece(second + 1, third)};
    }
}

} // namespace

void SectorList::reserve(std::size_t entries) {
    spans_.reserve(entries);
    // Room for entries of three short fields, so that the block seldom moves while it fills.
    texts_.reserve(entries * 32);
}

void SectorList::place(std::size_t number, std::string_view text) {
    if (number == 0 || (number <= spans_.size() && spans_[number - 1].length != Unread))
        return;
    const Span span = append(text);
    if (number > spans_.size())
        spans_.resize(number);
    spans_[number - 1] = span;
}

void SectorList::resize(std::size_t entries) {
    spans_.resize(entries);
}

void SectorList::clear() noexcept {
    std::vector<Span>().swap(spans_);
    std::string().swap(texts_);
}

std::string_view SectorList::textOf(std::size_t i) const {
    const Span s = spans_[i];
    return s.length == Unread ? Unknown : std::string_view(texts_).substr(s.offset, s.length);
}

SectorEntry SectorList::operator[](std::size_t i) const {
    const Fields f = fieldsOf(textOf(i));
    return {std::string(f[0]), std::string(f[1]), std::string(f[2])};
}

void SectorList::appendJoined(std::size_t i, std::string& out, std::size_t longest) const {
    const Fields f = fieldsOf(textOf(i));
    const std::size_t from = out.size();
    const std::size_t size = f[0].size() + f[1].size() + f[2].size() + 2;
    // Made at its size, commas and all, and the fields copied into it: no append checks room.
    out.resize(from + size, ',');
    char* at = out.data() + from;
    for (const std::string_view field : f) {
        std::memcpy(at, field.data(), field.size());
        at += field.size() + 1;
    }
    out.resize(from + std::min(size, longest));
}

} // namespace app
