#include "platform/IniDocument.h"

#include "platform/IniEncoding.h"
#include "platform/IniText.h"
#include "platform/NameIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace platform {

using namespace ini;

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

// Whether the text holds a line break or a NUL (or, with `orEquals`, an '='): eight bytes at a
// time, each test the zero-byte test on the word xor the byte, and the last eight (or four)
// read again rather than byte by byte. A list of 10000 entries checks each key and value.
bool holdsBreakOrNul(std::string_view s, bool orEquals = false) {
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const auto holds = [orEquals](std::uint64_t w) {
        const auto hasZero = [](std::uint64_t v) { return ((v - Ones) & ~v & Highs) != 0; };
        return hasZero(w) || hasZero(w ^ (Ones * '\n')) || hasZero(w ^ (Ones * '\r')) ||
               (orEquals && hasZero(w ^ (Ones * '=')));
    };
    const char* p = s.data();
    const std::size_t n = s.size();
    std::uint64_t word = 0;
    if (n >= sizeof word) {
        for (std::size_t i = 0; i + sizeof word <= n; i += sizeof word) {
            std::memcpy(&word, p + i, sizeof word);
            if (holds(word))
                return true;
        }
        std::memcpy(&word, p + n - sizeof word, sizeof word);
        return holds(word);
    }
    if (n >= 4) {
        std::uint32_t head = 0, tail = 0;
        std::memcpy(&head, p, sizeof head);
        std::memcpy(&tail, p + n - sizeof tail, sizeof tail);
        return holds(std::uint64_t{head} << 32 | tail);
    }
    return std::any_of(s.begin(), s.end(), [orEquals](char c) {
        return c == '\r' || c == '\n' || c == '\0' || (orEquals && c == '=');
    });
}

bool hasLineBreakOrNul(std::string_view s) {
    return holdsBreakOrNul(s);
}

bool sectionRepresentable(std::string_view section) {
    return !hasLineBreakOrNul(section) && !trim(section).empty();
}

bool entryRepresentable(std::string_view key, std::optional<std::string_view> value) {
    // An '=' anywhere in the key is inside its trimmed form too: one look for it and the breaks.
    if (holdsBreakOrNul(key, true) || (value && hasLineBreakOrNul(*value)))
        return false;
    key = trim(key);
    return !key.empty() && key.front() != ';' && key.front() != '[';
}

// The form feeds, vertical tabs and ^Z that end a value: Windows reads a value back without
// them, and so does this document, even though a reader keeps other blanks that we quote.
std::size_t tailStart(std::string_view v) {
    std::size_t end = v.size();
    while (end > 0 && (v[end - 1] == '\f' || v[end - 1] == '\v' || v[end - 1] == '\x1A'))
        --end;
    return end;
}

// What a reader finds after the value is written.
std::string_view readBack(std::string_view v) {
    return v.substr(0, tailStart(v));
}

// A value that a reader would trim or unquote is written inside quotes, so it reads back as
// given; its tail of form feeds, vertical tabs and ^Z stays outside them, written as Windows
// writes it, for the reader to drop.
void appendValue(std::string& out, std::string_view v) {
    const std::string_view body = readBack(v);
    const bool quote = !body.empty() &&
                       (isBlank(body.front()) || isBlank(body.back()) ||
                        (body.size() >= 2 && isQuote(body.front()) && body.front() == body.back()));
    if (!quote) {
        out += v;
        return;
    }
    out += '"';
    out += body;
    out += '"';
    out += v.substr(body.size());
}

// An entry's line, without its ending.
void appendEntry(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    appendValue(out, value);
}

// The patches' new texts, one after the other in one string: 10000 changed lines make no
// allocation each.
struct Texts {
    std::string bytes;
    std::size_t add(std::string_view text) {
        const std::size_t from = bytes.size();
        bytes += text;
        return from;
    }
};

bool endsLine(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
    return adopt(std::string(bytes));
}

IniDocument IniDocument::adopt(std::string&& bytes) {
    IniDocument doc;
    doc.utf16_ = utf16Of(bytes);
    if (doc.utf16_ != Utf16::No) {
        doc.text_ = textFromUtf16(bytes, doc.utf16_, doc.oddByte_);
        std::string().swap(bytes);
    } else {
        doc.text_ = std::move(bytes);
        if (std::string_view(doc.text_).starts_with(Bom))
            doc.contentStart_ = Bom.size();
    }
    // Offsets are 32-bit to keep the index small: a larger file cannot be held.
    if (doc.text_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    // The line ending that lines we add take: the file's first.
    const LineSpan first = lineAt(doc.text_, doc.contentStart_);
    if (first.ended()) {
        const std::string_view ending =
            std::string_view(doc.text_).substr(first.end, first.next - first.end);
        doc.style_ = ending == "\r\n" ? "\r\n" : ending == "\r" ? "\r" : "\n";
    }
    doc.scanned_ = doc.contentStart_;
    return doc;
}

std::optional<IniDocument::Body> IniDocument::scanFor(std::string_view name,
                                                      std::uint32_t hash) const {
    const std::string_view text = text_;
    std::vector<HeaderRef> found;
    std::optional<Body> body;
    std::size_t pos = scanned_;
    while (pos < text.size()) {
        const LineSpan line = lineAt(text, pos);
        pos = line.next;
        std::size_t first = line.begin;
        while (first < line.end && isBlank(text[first]))
            ++first;
        if (first == line.end || text[first] != '[')
            continue;
        const LineMeaning m = classify(text.substr(line.begin, line.end - line.begin));
        if (m.kind != Kind::Header || m.name.empty())
            continue;
        const std::uint32_t h = nameHash(m.name);
        found.push_back({h, static_cast<std::uint32_t>(line.begin)});
        if (h == hash && sameName(m.name, name)) {
            body = Body{line.begin, line.next};
            break;
        }
    }
    remember(found);
    scanned_ = pos;
    if (pos == text.size())
        headers_.shrink_to_fit();
    return body;
}

void IniDocument::remember(std::vector<HeaderRef>& found) const {
    if (found.empty())
        return;
    const auto byHashThenOffset = [](const HeaderRef& a, const HeaderRef& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.offset < b.offset;
    };
    // One look first: a file that repeats one header throughout (hand-edited, or grown by
    // hostile edits) is in order already, and sorting a million of them is most of its parse.
    if (!std::is_sorted(found.begin(), found.end(), byHashThenOffset))
        std::sort(found.begin(), found.end(), byHashThenOffset);
    if (headers_.empty()) {
        shifts_.clear(); // no header left for them to move
        headers_.swap(found);
        return;
    }
    headers_.reserve(headers_.size() + found.size()); // the only step that can fail
    // The new offsets are where the headers stand now, so the older ones are brought there.
    settleShifts();
    const auto middle = headers_.insert(headers_.end(), found.begin(), found.end());
    std::inplace_merge(headers_.begin(), middle, headers_.end(), byHashThenOffset);
}

std::size_t IniDocument::offsetOf(const HeaderRef& h) const {
    std::size_t offset = h.offset;
    for (const Shift& s : shifts_) {
        if (offset >= s.from)
            offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + s.by);
    }
    return offset;
}

void IniDocument::settleShifts() const noexcept {
    if (shifts_.empty())
        return;
    for (HeaderRef& h : headers_)
        h.offset = static_cast<std::uint32_t>(offsetOf(h));
    shifts_.clear();
}

std::optional<IniDocument::Body> IniDocument::findSection(std::string_view name) const {
    name = trim(name);
    if (name.empty())
        return std::nullopt;
    const std::uint32_t hash = nameHash(name);
    auto it = std::lower_bound(headers_.begin(), headers_.end(), hash,
                               [](const HeaderRef& h, std::uint32_t v) { return h.hash < v; });
    const std::string_view text = text_;
    for (; it != headers_.end() && it->hash == hash; ++it) {
        const LineSpan line = lineAt(text, offsetOf(*it));
        if (sameName(classify(text.substr(line.begin, line.end - line.begin)).name, name))
            return Body{line.begin, line.next};
    }
    // Every header before scanned_ is indexed, so one found after it comes later in the file.
    return scanFor(name, hash);
}

bool IniDocument::representable(std::string_view section, std::string_view key,
                                std::optional<std::string_view> value) {
    return sectionRepresentable(section) && entryRepresentable(key, value);
}

bool IniDocument::accepts(std::string_view section, std::string_view key,
                          std::optional<std::string_view> value) const {
    return acceptsSection(section) && acceptsEntry(key, value);
}

bool IniDocument::acceptsSection(std::string_view section) const {
    return sectionRepresentable(section) && (utf16_ == ini::Utf16::No || encodableAsUtf16(section));
}

bool IniDocument::acceptsEntry(std::string_view key, std::optional<std::string_view> value) const {
    return entryRepresentable(key, value) &&
           (utf16_ == ini::Utf16::No ||
            (encodableAsUtf16(key) && (!value || encodableAsUtf16(*value))));
}
IniDocument::Change IniDocument::set(std::string_view section, std::string_view key,
                                     std::optional<std::string_view> value) {
    const Edit edit{key, value};
    return set(section, std::span<const Edit>(&edit, 1));
}

IniDocument::Change IniDocument::set(std::string_view section, std::span<const Edit> edits) {
    // The section once, then each entry.
    if (!edits.empty() && !acceptsSection(section))
        return Change::Refused;
    for (const Edit& e : edits) {
        if (!acceptsEntry(e.key, e.value))
            return Change::Refused;
    }
    section = trim(section);
    const NameIndex byName = indexOf(edits, [](const Edit& e) { return e.key; });
    const std::string_view text = text_;
    std::vector<Patch> patches;
    Texts texts;
    // Room for a patch of each edit, so that a list of 10000 is not moved as it grows.
    patches.reserve(edits.size() + 1);
    std::size_t room = 0;
    for (const Edit& e : edits)
        room += e.value ? e.key.size() + e.value->size() + 3 : 0; // '=' and quotes
    texts.bytes.reserve(room);

    const std::optional<Body> body = findSection(section);
    if (!body) {
        std::string added;
        if (text.size() > contentStart_ && !endsLine(text.back()))
            added += style_;
        const std::size_t header = text.size() + added.size();
        added.append("[").append(section).append("]").append(style_);
        bool any = false;
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (edits[i].value && byName.stands(i)) {
                appendEntry(added, trim(edits[i].key), *edits[i].value);
                added += style_;
                any = true;
            }
        }
        if (!any)
            return Change::Unchanged;
        patches.push_back({text.size(), 0, texts.add(added), added.size()});
        apply(patches, texts.bytes,
              HeaderRef{nameHash(section), static_cast<std::uint32_t>(header)});
        return Change::Changed;
    }

    std::vector<char> placed(edits.size(), 0);
    std::size_t next = 0; // the edit the next entry line most likely has
    std::size_t afterLastEntry = body->begin;
    bool lastEntryEnded = body->begin > body->header && endsLine(text[body->begin - 1]);
    for (std::size_t pos = body->begin; pos < text.size();) {
        const LineSpan line = lineAt(text, pos);
        pos = line.next;
        const LineMeaning m = classify(text.substr(line.begin, line.end - line.begin));
        if (m.kind == Kind::Header)
            break;
        if (m.kind != Kind::Entry)
            continue;
        const std::size_t i = m.name.empty() ? npos : byName.findNext(m.name, next);
        if (i != npos && !edits[i].value) {
            patches.push_back({line.begin, line.next - line.begin, 0, 0});
            continue; // every spelling goes, or a later one would come to light
        }
        afterLastEntry = line.next;
        lastEntryEnded = line.ended();
        if (i == npos || placed[i])
            continue;
        placed[i] = 1;
        if (unquote(m.value) != readBack(*edits[i].value)) {
            const std::size_t from = texts.bytes.size();
            appendEntry(texts.bytes, m.name, *edits[i].value);
            patches.push_back({line.begin, line.end - line.begin, from, texts.bytes.size() - from});
        }
    }
    std::string added;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].value && !placed[i] && byName.stands(i)) {
            appendEntry(added, trim(edits[i].key), *edits[i].value);
            added += style_;
        }
    }
    if (!added.empty()) {
        if (!lastEntryEnded)
            added.insert(0, style_);
        const Patch insertion{afterLastEntry, 0, texts.add(added), added.size()};
        // Removed lines behind the insertion point come after it.
        const auto at = std::find_if(patches.begin(), patches.end(),
                                     [&](const Patch& p) { return p.at >= afterLastEntry; });
        patches.insert(at, insertion);
    }
    if (patches.empty())
        return Change::Unchanged;
    apply(patches, texts.bytes, std::nullopt);
    return Change::Changed;
}

namespace {

// Both ends of a run of at least sizeof(Word) bytes, loaded before either is stored.
template <class Word> void moveByWords(char* to, const char* from, std::size_t n) {
    Word head = 0, tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// memmove() for the short lines between patches, without a call for each: every byte is
// loaded before any is stored, so the two may overlap.
void moveBytes(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memmove(to, from, n);
    } else if (n >= 8) {
        moveByWords<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
        moveByWords<std::uint32_t>(to, from, n);
    } else {
        char bytes[3] = {};
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = from[i];
        for (std::size_t i = 0; i < n; ++i)
            to[i] = bytes[i];
    }
}

} // namespace

// Patches are in file order and do not overlap. Within the text's capacity they are made in
// place: the lines between them are moved to where they end up (those that move left from the
// front, those that move right from the back, so that none overwrites one not yet moved), then
// the new lines written into the gaps. A file of a few MB written back whole costs one move of
// its bytes in memory already there, not a second buffer of fresh pages. Otherwise the text is
// built anew at its exact size, so memory never holds more than two copies.
void IniDocument::apply(std::span<const Patch> patches, std::string_view texts,
                        std::optional<HeaderRef> added) {
    std::size_t grown = text_.size();
    for (const Patch& p : patches)
        grown = grown - p.removed + p.length;
    if (grown >= std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    // The patches of one section leave every header before them or after them, so the headers
    // after them move by one amount: a step noted here and made in the index only when a header
    // is added or steps pile up, so that a commit costs no pass over a million headers.
    std::ptrdiff_t by = 0;
    for (const Patch& p : patches)
        by += static_cast<std::ptrdiff_t>(p.length) - static_cast<std::ptrdiff_t>(p.removed);
    const bool step = by != 0 && !patches.empty();
    // So that nothing below can fail halfway.
    if (step)
        shifts_.reserve(shifts_.size() + 1);
    if (added)
        headers_.reserve(headers_.size() + 1);
    const std::size_t stepFrom = step ? patches.back().at + patches.back().removed : 0;
    if (grown <= text_.capacity()) {
        const std::size_t size = text_.size();
        if (grown > size)
            text_.resize(grown); // within the capacity: nothing moves, nothing can fail
        char* const bytes = text_.data();
        // Line k lies between patch k - 1 and patch k, and moves by what the patches before it
        // add.
        const auto lineEnd = [&](std::size_t k) {
            return k + 1 < patches.size() ? patches[k + 1].at : size;
        };
        std::ptrdiff_t moved = 0;
        for (std::size_t k = 0; k < patches.size(); ++k) {
            const Patch& p = patches[k];
            moved += static_cast<std::ptrdiff_t>(p.length) - static_cast<std::ptrdiff_t>(p.removed);
            if (moved < 0)
                moveBytes(bytes + static_cast<std::ptrdiff_t>(p.at + p.removed) + moved,
                          bytes + p.at + p.removed, lineEnd(k) - p.at - p.removed);
        }
        for (std::size_t k = patches.size(); k-- > 0;) {
            const Patch& p = patches[k];
            if (moved > 0)
                moveBytes(bytes + static_cast<std::ptrdiff_t>(p.at + p.removed) + moved,
                          bytes + p.at + p.removed, lineEnd(k) - p.at - p.removed);
            moved -= static_cast<std::ptrdiff_t>(p.length) - static_cast<std::ptrdiff_t>(p.removed);
        }
        for (const Patch& p : patches) {
            moveBytes(bytes + static_cast<std::ptrdiff_t>(p.at) + moved, texts.data() + p.from,
                      p.length);
            moved += static_cast<std::ptrdiff_t>(p.length) - static_cast<std::ptrdiff_t>(p.removed);
        }
        text_.resize(grown);
    } else {
        std::string rebuilt;
        rebuilt.reserve(grown);
        std::size_t from = 0;
        for (const Patch& p : patches) {
            rebuilt.append(text_, from, p.at - from);
            rebuilt += texts.substr(p.from, p.length);
            from = p.at + p.removed;
        }
        rebuilt.append(text_, from, npos);
        text_ = std::move(rebuilt);
    }
    if (step)
        shifts_.push_back({stepFrom, by});
    // The lines not yet looked at for headers move with the patches before them. Lines added
    // under a bare header move that point past them, and a later edit may take it inside the
    // lines it removes (a line added with a lone CR takes the LF below it into its ending):
    // the look goes on from where those lines began, which holds no header.
    std::ptrdiff_t moved = 0;
    for (const Patch& p : patches) {
        if (scanned_ < p.at)
            break;
        if (scanned_ < p.at + p.removed) {
            scanned_ = p.at;
            break;
        }
        moved += static_cast<std::ptrdiff_t>(p.length) - static_cast<std::ptrdiff_t>(p.removed);
    }
    scanned_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(scanned_) + moved);
    if (added || shifts_.size() > MaxShifts)
        settleShifts();
    if (added) {
        const auto at = std::upper_bound(
            headers_.begin(), headers_.end(), *added, [](const HeaderRef& a, const HeaderRef& b) {
                return a.hash != b.hash ? a.hash < b.hash : a.offset < b.offset;
            });
        headers_.insert(at, *added);
    }
}

std::string IniDocument::serialize() const {
    return utf16_ == ini::Utf16::No ? text_ : utf16FromText(text_, utf16_, oddByte_);
}

} // namespace platform