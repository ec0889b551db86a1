#pragma once

// An INI file held as its lines, so that an edit changes only the lines it must and every
// other byte (comments, blank lines, odd spacing, line endings, a byte-order mark) survives.
// Pure over bytes: the file I/O lives elsewhere, and the fuzzer drives this directly.
//
// Reading rules: a line whose first non-blank character is '[' is a section header, its name
// running to the last ']' on the line (or to the line's end when it has none); a line whose
// first non-blank character is ';' is a comment; any other line with '=' is an entry, split at
// the first '='. Names and values are trimmed of spaces and tabs, names match without regard to
// ASCII case, the first matching section and its first matching entry win, and one pair of
// matching quotes around a value is removed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    static IniDocument parse(std::string_view bytes);

    // True when the write can be stored so that it reads back as given: no line break or NUL
    // anywhere, non-empty names, and a key that a reader would not take for something else
    // ('=' inside it, or a ';' or '[' in front).
    static bool representable(std::string_view section, std::string_view key,
                              std::optional<std::string_view> value);

    // The value a reader sees; it points into this document and lives until the next edit.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Sets the key (or with no value removes it from the section). A new key goes after the
    // last entry of its section, a new section at the end of the file.
    Change set(std::string_view section, std::string_view key,
               std::optional<std::string_view> value);

    // Every key a reader can reach, in file order.
    std::vector<Entry> entries() const;

    std::string serialize() const;

private:
    enum class Eol : unsigned char { None, Lf, CrLf, Cr };
    enum class Kind : unsigned char { Other, Header, Entry };

    struct Line {
        std::string text; // without its line ending
        Eol eol = Eol::None;
        Kind kind = Kind::Other;
        // The trimmed name (header or key) and value, as offsets into text.
        std::size_t nameBegin = 0, nameSize = 0, valueBegin = 0, valueSize = 0;

        std::string_view name() const { return std::string_view(text).substr(nameBegin, nameSize); }
        std::string_view rawValue() const {
            return std::string_view(text).substr(valueBegin, valueSize);
        }
    };

    // The first section of each name; later sections of the same name cannot be reached.
    struct Section {
        std::size_t header = 0;
        std::size_t end = 0;                               // one past its last line
        std::size_t lastEntry = 0;                         // == header when it has no entry line
        std::unordered_map<std::string, std::size_t> keys; // lower-case name -> first line
    };

    static Line classify(std::string text, Eol eol);
    static std::string_view eolText(Eol eol);
    void index();
    const Section* findSection(std::string_view name) const;
    void ensureLastLineEnds();

    bool bom_ = false;
    Eol style_ = Eol::Lf; // the file's first line ending, used for lines we add
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_; // lower-case name -> sections_
};

} // namespace platform
