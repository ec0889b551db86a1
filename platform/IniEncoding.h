#pragma once

// UTF-16LE profile files (starting with the mark FF FE), as Windows editors save them, held as
// 8-bit text while they are read and edited. Unpaired surrogates are kept in the 8-bit form of
// their code (as WTF-8 does), so a file goes back to exactly the bytes it came from.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ini {

bool isUtf16Le(std::string_view bytes);

// The file's text after its mark, and a trailing odd byte if it has one.
std::string textFromUtf16Le(std::string_view bytes, std::optional<char>& oddByte);

// The mark, the text as UTF-16LE, and the odd byte.
std::string utf16LeFromText(std::string_view text, std::optional<char> oddByte);

// True when the text can go into a UTF-16 file and come back the same: well-formed UTF-8.
bool encodableAsUtf16(std::string_view text);

} // namespace platform::ini
