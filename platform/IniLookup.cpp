// Reading an IniDocument: values by key, a section's entries, every reachable entry.

#include "platform/IniDocument.h"

#include "platform/IniText.h"
#include "platform/NameIndex.h"

#include <algorithm>

namespace platform {

using namespace ini;

namespace {
constexpr std::size_t npos = std::string_view::npos;
} // namespace

std::optional<std::string_view> IniDocument::value(std::string_view section,
                                                   std::string_view key) const {
    const std::string keys[] = {std::string(key)};
    return values(section, keys).front();
}

std::vector<std::optional<std::string_view>>
IniDocument::values(std::string_view section, std::span<const std::string> keys) const {
    std::vector<std::optional<std::string_view>> found(keys.size());
    const std::optional<Body> body = findSection(section);
    if (!body)
        return found;
    const NameIndex byName =
        indexOf(keys, [](const std::string& k) { return std::string_view(k); });
    // Repeated keys count here too, though the walk fills only one of each, so a request with
    // repeats reads on to the section's end.
    std::size_t left = keys.size();
    eachBodyLine(text_, body->begin, [&](const LineSpan&, const LineMeaning& m) {
        if (m.kind == Kind::Entry && !m.name.empty()) {
            const std::size_t i = byName.find(m.name);
            if (i != npos && !found[i]) {
                // These views point into text_, so they hold only while that text stays unchanged.
                found[i] = unquote(m.value);
                --left;
            }
        }
        return left > 0;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // With keys {"Size", "size "} the walk fills only found[1], the last of the pair, and
        // found[0] is copied from it here. The index holds trimmed names, so the key is trimmed
        // before find().
        if (!byName.stands(i)) // asked for more than once: all answer alike
            found[i] = found[byName.find(trim(keys[i]))];
    }
    return found;
}

void IniDocument::forEach(std::string_view section,
                          const std::function<void(std::string_view, std::string_view)>& visit,
                          std::size_t longest) const {
    const std::optional<Body> body = findSection(section);
    if (!body)
        return;
    eachBodyLine(text_, body->begin, [&](const LineSpan&, const LineMeaning& m) {
        // A repeated key is visited each time. Quotes go before the cut, so a quoted abcdef with
        // longest 3 gives abc.
        if (m.kind == Kind::Entry && !m.name.empty())
            visit(m.name, unquote(m.value).substr(0, longest));
        return true;
    });
}

std::vector<IniDocument::Entry> IniDocument::entries() const {
    std::vector<Entry> out;
    const std::string_view text = text_;
    std::string_view section;
    bool reachable = false;
    std::vector<std::string_view> seen;
    for (std::size_t pos = contentStart_; pos < text.size();) {
        const LineSpan line = lineAt(text, pos);
        pos = line.next;
        const LineMeaning m = classify(text.substr(line.begin, line.end - line.begin));
        if (m.kind == Kind::Header) {
            const std::optional<Body> first = findSection(m.name);
            // Only the block findSection() picks for this name counts: another header of the same
            // name begins elsewhere in the text, so the positions differ and its entries are left
            // out.
            reachable = first && first->header == line.begin;
            section = m.name;
            seen.clear();
        } else if (m.kind == Kind::Entry && reachable && !m.name.empty()) {
            // The first entry of a key wins, as in values(). Each key is compared with the earlier
            // ones of its section, so the cost grows with the square of their number.
            if (std::any_of(seen.begin(), seen.end(),
                            [&](std::string_view k) { return sameName(k, m.name); }))
                continue;
            seen.push_back(m.name);
            out.push_back(
                Entry{std::string(section), std::string(m.name), std::string(unquote(m.value))});
        }
    }
    return out;
}

} // namespace platform
