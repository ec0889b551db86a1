/*
 * Turns UTF-16 file bytes into 8-bit text for editing and back into bytes for storing. The
 * byte-order mark decides the order, decoding drops the mark and hands back an odd last byte, and
 * encoding writes both again, so the caller must keep the order and that byte in between.
 * Surrogates without a partner pass through as 3-byte forms, which lets unedited text return to
 * the same bytes. New text is held to a stricter test that refuses such forms.
 */
#include "platform/IniEncoding.h"

#include <cstdint>

namespace platform::ini {

namespace {

void appendCode(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only the low 16 bits are kept, so a code above 0xFFFF must be split into two surrogates first.
void appendUnit(std::string& out, std::uint32_t unit, Utf16 order) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += order == Utf16::BigEndian ? high : low;
    out += order == Utf16::BigEndian ? low : high;
}

// The code at `i` and its length in bytes; length 0 when the bytes there are no UTF-8.
// With `surrogates` the 3-byte forms of D800..DFFF count too.
std::uint32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length, bool surrogates) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    length = 0;
    std::size_t n;
    std::uint32_t c;
    if (b < 0x80) {
        length = 1;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code that needs n bytes: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (!surrogates && c >= 0xD800 && c <= 0xDFFF))
        return 0;
    length = n;
    return c;
}

} // namespace

Utf16 utf16Of(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16::LittleEndian;
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16::BigEndian;
    return Utf16::No;
}

// The two-byte mark must be there, since it is removed unchecked.
std::string textFromUtf16(std::string_view bytes, Utf16 order, std::optional<char>& oddByte) {
    bytes.remove_prefix(2);
    oddByte.reset();
    if (bytes.size() % 2 != 0) {
        oddByte = bytes.back();
        bytes.remove_suffix(1);
    }
    std::string out;
    // One unit makes at most three bytes and a pair makes four, so half as much again is enough.
    out.reserve(bytes.size() + bytes.size() / 2);
    const std::size_t low = order == Utf16::BigEndian ? 1 : 0;
    const auto unitAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + low])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1 - low])) << 8;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                appendCode(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendCode(out, unit);
    }
    return out;
}

std::string utf16FromText(std::string_view text, Utf16 order, std::optional<char> oddByte) {
    std::string out;
    out.reserve(2 + text.size() * 2 + 1);
    appendUnit(out, 0xFEFF, order);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        // Surrogates are let through here, or a lone one taken from the file would not be written
        // back as it was.
        std::uint32_t c = decodeAt(text, i, length, true);
        if (length == 0) { // not from the file and refused on writing: keep the byte's value
            c = static_cast<unsigned char>(text[i]);
            length = 1;
        }
        if (c >= 0x10000) {
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10), order);
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), order);
        } else {
            appendUnit(out, c, order);
        }
        i += length;
    }
    if (oddByte)
        out += *oddByte;
    return out;
}

// Surrogate forms fail because two neighbouring halves would be read back as one 4-byte character.
// Empty text passes.
bool encodableAsUtf16(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        decodeAt(text, i, length, false);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace platform::ini
