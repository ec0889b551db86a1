#pragma once

// UTF-16 profile files, little-endian (starting with the mark FF FE) or big-endian (FE FF), as
// Windows editors save them and Windows reads them, held as 8-bit text while they are read and
// edited. Unpaired surrogates are kept in the 8-bit form of
// their code (as WTF-8 does), so a file goes back to exactly the bytes it came from.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ini {

enum class Utf16 { No, LittleEndian, BigEndian };

// Which UTF-16 the file's mark names, if any.
Utf16 utf16Of(std::string_view bytes);

// The file's text after its mark, and a trailing odd byte if it has one.
std::string textFromUtf16(std::string_view bytes, Utf16 order, std::optional<char>& oddByte);

// The mark, the text as UTF-16 in that order, and the odd byte.
std::string utf16FromText(std::string_view text, Utf16 order, std::optional<char> oddByte);

// True when the text can go into a UTF-16 file and come back the same: well-formed UTF-8.
bool encodableAsUtf16(std::string_view text);

} // namespace platform::ini
