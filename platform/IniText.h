#pragma once

// How one line of an INI file reads, by the rules of the Windows profile functions: blanks are
// tab, LF, VT, FF, CR, the DOS end-of-file mark (0x1A) and space; a header needs its closing
// bracket ("[k=1" without one is the key "[k"); names match without regard to ASCII case. Pure
// helpers over bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::ini {

// The small helpers are inline: every line of a file meets them, and a call each costs more
// than their work.
inline bool isBlank(char c) {
    constexpr std::uint64_t Blanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\v' |
                                     1ull << '\f' | 1ull << '\r' | 1ull << '\x1A';
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((Blanks >> u) & 1) != 0;
}

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b); // a and b already trimmed
std::uint32_t nameHash(std::string_view trimmedName);  // the same for names that match

inline bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// One pair of matching quotes goes.
inline std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && isQuote(s.front()) && s.front() == s.back())
        return s.substr(1, s.size() - 2);
    return s;
}

// One line: its text [begin, end) and where the next line starts (past CR, LF or CRLF).
struct LineSpan {
    std::size_t begin = 0, end = 0, next = 0;
    bool ended() const { return next > end; }
};
LineSpan lineAt(std::string_view text, std::size_t pos);

enum class Kind : unsigned char { Other, Header, Entry };
struct LineMeaning {
    Kind kind = Kind::Other;
    std::string_view name;  // trimmed header name or key
    std::string_view value; // trimmed, still quoted
};
LineMeaning classify(std::string_view line);

} // namespace platform::ini
