#include "platform/IniDocument.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isQuote(char c) {
    return c == '"' || c == '\'';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && isQuote(s.front()) && s.front() == s.back())
        return s.substr(1, s.size() - 2);
    return s;
}

// A value that a reader would trim or unquote is written inside quotes, so it reads back as
// given.
std::string encodeValue(std::string_view v) {
    const bool quote =
        !v.empty() && (isBlank(v.front()) || isBlank(v.back()) ||
                       (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back()));
    if (!quote)
        return std::string(v);
    std::string out;
    out.reserve(v.size() + 2);
    out += '"';
    out += v;
    out += '"';
    return out;
}

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != npos;
}

} // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    if (bytes.starts_with(Bom)) {
        doc.bom_ = true;
        bytes.remove_prefix(Bom.size());
    }
    bool styleKnown = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A plain scan: find_first_of calls memchr once per byte for a two-character set.
        std::size_t brk = pos;
        while (brk < bytes.size() && bytes[brk] != '\n' && bytes[brk] != '\r')
            ++brk;
        if (brk == bytes.size())
            brk = npos;
        if (brk == npos) {
            doc.lines_.push_back(classify(std::string(bytes.substr(pos)), Eol::None));
            break;
        }
        Eol eol = Eol::Lf;
        std::size_t next = brk + 1;
        if (bytes[brk] == '\r') {
            if (next < bytes.size() && bytes[next] == '\n') {
                eol = Eol::CrLf;
                ++next;
            } else {
                eol = Eol::Cr;
            }
        }
        if (!styleKnown) {
            doc.style_ = eol;
            styleKnown = true;
        }
        doc.lines_.push_back(classify(std::string(bytes.substr(pos, brk - pos)), eol));
        pos = next;
    }
    doc.index();
    return doc;
}

IniDocument::Line IniDocument::classify(std::string text, Eol eol) {
    Line line;
    line.text = std::move(text);
    line.eol = eol;
    const std::string_view t = line.text;
    const std::size_t first = t.find_first_not_of(" \t");
    if (first == npos || t[first] == ';')
        return line;

    std::size_t nameEnd = 0;
    if (t[first] == '[') {
        const std::size_t close = t.rfind(']');
        nameEnd = close == npos ? t.size() : close;
        line.kind = Kind::Header;
        const std::string_view name = trim(t.substr(first + 1, nameEnd - first - 1));
        line.nameBegin = static_cast<std::size_t>(name.data() - t.data());
        line.nameSize = name.size();
        return line;
    }

    const std::size_t eq = t.find('=', first);
    if (eq == npos)
        return line;
    line.kind = Kind::Entry;
    const std::string_view name = trim(t.substr(first, eq - first));
    const std::string_view value = trim(t.substr(eq + 1));
    line.nameBegin = static_cast<std::size_t>(name.data() - t.data());
    line.nameSize = name.size();
    line.valueBegin = static_cast<std::size_t>(value.data() - t.data());
    line.valueSize = value.size();
    return line;
}

std::string_view IniDocument::eolText(Eol eol) {
    switch (eol) {
    case Eol::Lf:
        return "\n";
    case Eol::CrLf:
        return "\r\n";
    case Eol::Cr:
        return "\r";
    case Eol::None:
        break;
    }
    return {};
}

void IniDocument::index() {
    sections_.clear();
    sectionIndex_.clear();
    std::size_t current = npos; // the reachable section the lines belong to, if any
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Header) {
            if (current != npos)
                sections_[current].end = i;
            current = npos;
            if (sectionIndex_.try_emplace(lower(line.name()), sections_.size()).second) {
                current = sections_.size();
                sections_.push_back(Section{i, lines_.size(), i, {}});
            }
        } else if (line.kind == Kind::Entry && current != npos) {
            Section& s = sections_[current];
            s.lastEntry = i;
            s.keys.try_emplace(lower(line.name()), i);
        }
    }
    if (current != npos)
        sections_[current].end = lines_.size();
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const {
    name = trim(name);
    if (name.empty())
        return nullptr;
    const auto it = sectionIndex_.find(lower(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool IniDocument::representable(std::string_view section, std::string_view key,
                                std::optional<std::string_view> value) {
    if (hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        (value && hasLineBreakOrNul(*value)))
        return false;
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty())
        return false;
    return key.find('=') == npos && key.front() != ';' && key.front() != '[';
}

std::optional<std::string_view> IniDocument::value(std::string_view section,
                                                   std::string_view key) const {
    const Section* s = findSection(section);
    key = trim(key);
    if (!s || key.empty())
        return std::nullopt;
    const auto it = s->keys.find(lower(key));
    if (it == s->keys.end())
        return std::nullopt;
    return unquote(lines_[it->second].rawValue());
}

void IniDocument::ensureLastLineEnds() {
    if (!lines_.empty() && lines_.back().eol == Eol::None)
        lines_.back().eol = style_;
}

// Mixed CR and LF endings: an added or removed line can leave a lone CR in front of an LF,
// which then reads as one CRLF (a blank line seems to vanish). No byte of other lines changes,
// and no entry changes, so such files are left to that.
IniDocument::Change IniDocument::set(std::string_view section, std::string_view key,
                                     std::optional<std::string_view> value) {
    if (!representable(section, key, value))
        return Change::Refused;
    section = trim(section);
    key = trim(key);

    const Section* s = findSection(section);
    if (!s) {
        if (!value)
            return Change::Unchanged;
        ensureLastLineEnds();
        // append(), not "[" + std::string: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
        lines_.push_back(classify(std::string("[").append(section) + "]", style_));
        lines_.push_back(classify(std::string(key) + "=" + encodeValue(*value), style_));
        index();
        return Change::Changed;
    }

    const std::string lowerKey = lower(key);
    const auto found = s->keys.find(lowerKey);
    if (found == s->keys.end()) {
        if (!value)
            return Change::Unchanged;
        const std::size_t after = s->lastEntry;
        if (lines_[after].eol == Eol::None)
            lines_[after].eol = style_;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1),
                      classify(std::string(key) + "=" + encodeValue(*value), style_));
        index();
        return Change::Changed;
    }

    if (!value) {
        // Every spelling of the key in the section goes, or a later duplicate would come to
        // light and the key would still read as present.
        const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(s->header + 1);
        const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(s->end);
        lines_.erase(std::remove_if(first, last,
                                    [&](const Line& l) {
                                        return l.kind == Kind::Entry && lower(l.name()) == lowerKey;
                                    }),
                     last);
        index();
        return Change::Changed;
    }

    Line& line = lines_[found->second];
    if (unquote(line.rawValue()) == *value)
        return Change::Unchanged;
    // Same name, same position: the index stays valid.
    line = classify(std::string(line.name()) + "=" + encodeValue(*value), line.eol);
    return Change::Changed;
}

std::vector<IniDocument::Entry> IniDocument::entries() const {
    std::vector<Entry> out;
    for (const Section& s : sections_) {
        const std::string section(lines_[s.header].name());
        if (section.empty())
            continue; // no reader can name it
        for (std::size_t i = s.header + 1; i < s.end; ++i) {
            const Line& line = lines_[i];
            if (line.kind != Kind::Entry || line.nameSize == 0)
                continue;
            const auto it = s.keys.find(lower(line.name()));
            if (it != s.keys.end() && it->second == i)
                out.push_back(Entry{section, std::string(line.name()),
                                    std::string(unquote(line.rawValue()))});
        }
    }
    return out;
}

std::string IniDocument::serialize() const {
    std::size_t size = bom_ ? Bom.size() : 0;
    for (const Line& line : lines_)
        size += line.text.size() + eolText(line.eol).size();
    std::string out;
    out.reserve(size);
    if (bom_)
        out += Bom;
    for (const Line& line : lines_) {
        out += line.text;
        out += eolText(line.eol);
    }
    return out;
}

} // namespace platform
