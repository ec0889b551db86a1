#pragma once

// An INI file held as its bytes with an index of its section headers, read by the rules of the
// Windows profile functions (IniText.h). An edit splices the lines it changes into the bytes,
// so every other byte (comments, blank lines, odd spacing, line endings, a byte-order mark)
// stays as it was. A UTF-16 file is held as 8-bit text and stored again in its byte order.
// Pure over bytes: the file I/O lives elsewhere, and the fuzzer drives this directly.
//
// The first section of a name and its first entry of a key win; one pair of matching quotes
// around a value is removed on reading. What the document holds besides the bytes is one index
// entry of 8 bytes per header line, so it never costs more than about three times the file.
// Every operation that allocates may throw std::bad_alloc; the profile layer catches it.

#include "platform/IniEncoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
public:
    enum class Change { Unchanged, Changed, Refused };

    struct Entry {
        std::string section; // as spelled in the header
        std::string key;     // as spelled on its line
        std::string value;   // as read
    };

    // One key of a section to set, or with no value to remove.
    struct Edit {
        std::string_view key;
        std::optional<std::string_view> value;
    };

    static IniDocument parse(std::string_view bytes);
    // Takes the file's bytes over without copying them.
    static IniDocument adopt(std::string&& bytes);

    // True when the write can be stored so that it reads back as given (but for the form feeds,
    // vertical tabs and ^Z that end a value, which a reader drops as Windows does): no line break
    // or NUL anywhere, non-empty names, and a key that a reader would not take for something else
    // ('=' inside it, or a ';' or '[' in front).
    static bool representable(std::string_view section, std::string_view key,
                              std::optional<std::string_view> value);
    // representable(), and storable in this file's encoding.
    bool accepts(std::string_view section, std::string_view key,
                 std::optional<std::string_view> value) const;

    // The value a reader sees; it points into this document and lives until the next edit.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    // The values of many keys of one section, found in one pass over it.
    std::vector<std::optional<std::string_view>> values(std::string_view section,
                                                        std::span<const std::string> keys) const;
    // Every entry line of the section in file order, as name and value cut to `longest` bytes
    // (a key that comes more than once comes each time; a reader sees the first).
    void forEach(std::string_view section,
                 const std::function<void(std::string_view, std::string_view)>& visit,
                 std::size_t longest = std::string_view::npos) const;

    // Sets the key (or with no value removes every spelling of it from the section). A new key
    // goes after the last entry of its section, a new section at the end of the file.
    Change set(std::string_view section, std::string_view key,
               std::optional<std::string_view> value);
    // All edits of one section in one pass, as if made one after the other.
    Change set(std::string_view section, std::span<const Edit> edits);

    // Every key a reader can reach, in file order.
    std::vector<Entry> entries() const;

    // The file's bytes. storedText() gives them without a copy when the file is stored as it
    // is held (not UTF-16), else nothing.
    std::string serialize() const;
    const std::string* storedText() const { return utf16_ == ini::Utf16::No ? &text_ : nullptr; }

private:
    struct HeaderRef {
        std::uint32_t hash;   // of the header's name
        std::uint32_t offset; // where its line starts
    };
    struct Patch {
        std::size_t at = 0, removed = 0;
        std::size_t from = 0, length = 0; // the new text, in the texts given with the patches
    };
    struct Body {
        std::size_t header = 0, begin = 0; // the header line, and the line after it
    };

    // Headers at `from` or after it have moved by `by` since the index was made.
    struct Shift {
        std::size_t from = 0;
        std::ptrdiff_t by = 0;
    };
    static constexpr std::size_t MaxShifts = 16;

    bool acceptsSection(std::string_view section) const;
    bool acceptsEntry(std::string_view key, std::optional<std::string_view> value) const;
    std::size_t offsetOf(const HeaderRef& h) const; // where the header's line starts now
    void settleShifts() const noexcept;
    std::optional<Body> findSection(std::string_view name) const;
    // Indexes the headers after scanned_ up to the first named `name`, or to the end.
    std::optional<Body> scanFor(std::string_view name, std::uint32_t hash) const;
    void remember(std::vector<HeaderRef>& found) const;
    void apply(std::span<const Patch> patches, std::string_view texts,
               std::optional<HeaderRef> added);
    std::string_view eol() const;

    std::string text_;
    std::size_t contentStart_ = 0; // past a UTF-8 byte-order mark
    ini::Utf16 utf16_ = ini::Utf16::No;
    std::optional<char> oddByte_;   // a UTF-16 file's odd last byte
    std::string_view style_ = "\n"; // the file's first line ending, used for lines we add
    // The headers are indexed as far as a lookup needs them, so that reading a section near the
    // top of a large file looks at no line below it. Reading does that indexing, so one
    // document is read by one thread at a time (each transaction has its own).
    mutable std::vector<HeaderRef> headers_; // those before scanned_, sorted by hash, then offset
    mutable std::vector<Shift> shifts_;      // not yet made in headers_, oldest first
    mutable std::size_t scanned_ = 0;        // the start of the first line not looked at
};

} // namespace platform
