#include "platform/IniText.h"

#include <cstring>

namespace platform::ini {

namespace {
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Eight bytes at a time while they are the same, as a list's keys mostly are; a word that
    // differs is compared byte by byte.
    std::size_t i = 0;
    for (std::uint64_t x = 0, y = 0; i + sizeof x <= a.size(); i += sizeof x) {
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y)
            break;
    }
    for (; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::uint32_t nameHash(std::string_view name) {
    // Eight bytes at a time, each with its case bit set: names that differ only in the case of
    // their letters hash alike (so do a few others, which sameName tells apart).
    constexpr std::uint64_t CaseBits = 0x2020202020202020u, Mix = 0xFF51AFD7ED558CCDu;
    std::uint64_t h = 0x9E3779B97F4A7C15u ^ name.size();
    std::size_t i = 0;
    for (std::uint64_t word = 0; i + sizeof word <= name.size(); i += sizeof word) {
        std::memcpy(&word, name.data() + i, sizeof word);
        h = (h ^ (word | CaseBits)) * Mix;
        h ^= h >> 32;
    }
    if (i < name.size()) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; i + k < name.size(); ++k)
            word |= std::uint64_t{static_cast<unsigned char>(name[i + k])} << (8 * k);
        h = (h ^ (word | CaseBits)) * Mix;
        h ^= h >> 32;
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

namespace {
// Whether any of the eight bytes is a line break: the zero-byte test on the word xor each.
bool breaksLine(std::uint64_t word) {
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const std::uint64_t lf = word ^ (Ones * '\n'), cr = word ^ (Ones * '\r');
    return (((lf - Ones) & ~lf) | ((cr - Ones) & ~cr)) & Highs;
}
} // namespace

LineSpan lineAt(std::string_view text, std::size_t pos) {
    LineSpan line{pos, pos, pos};
    std::size_t i = pos;
    // Eight bytes at a time up to the word that holds the break: every read of a file walks
    // all its lines.
    for (std::uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (breaksLine(word))
            break;
    }
    while (i < text.size() && text[i] != '\n' && text[i] != '\r')
        ++i;
    line.end = i;
    if (i < text.size()) {
        ++i;
        if (text[i - 1] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    line.next = i;
    return line;
}

LineMeaning classify(std::string_view line) {
    LineMeaning meaning;
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first]))
        ++first;
    if (first == line.size() || line[first] == ';')
        return meaning;
    if (line[first] == '[') {
        const std::size_t close = line.rfind(']');
        // No header without its bracket; such a line with an '=' is an entry whose key begins
        // with the bracket, as Windows reads it.
        if (close != std::string_view::npos && close > first) {
            meaning.kind = Kind::Header;
            meaning.name = trim(line.substr(first + 1, close - first - 1));
            return meaning;
        }
    }
    const std::size_t eq = line.find('=', first);
    if (eq == std::string_view::npos)
        return meaning;
    meaning.kind = Kind::Entry;
    meaning.name = trim(line.substr(first, eq - first));
    meaning.value = trim(line.substr(eq + 1));
    return meaning;
}

} // namespace platform::ini
