#pragma once

// How one line of an INI file reads, by the rules of the Windows profile functions: blanks are
// tab, LF, VT, FF, CR, the DOS end-of-file mark (0x1A) and space; a header needs its closing
// bracket ("[k=1" without one is the key "[k"); names match without regard to ASCII case. Pure
// helpers over bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::ini {

bool isBlank(char c);
std::string_view trim(std::string_view s);
bool sameName(std::string_view a, std::string_view b); // a and b already trimmed
std::uint32_t nameHash(std::string_view trimmedName);  // the same for names that match
bool isQuote(char c);
std::string_view unquote(std::string_view s); // one pair of matching quotes goes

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
