// libFuzzer target for the INI parser: arbitrary bytes as a file plus one write to it.
// Parsing must keep every byte; the written key must read back; no other key may change.

#include "platform/IniDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using platform::IniDocument;

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool blank(char c) {
    return std::string_view(" \t\n\v\f\r\x1A").find(c) != std::string_view::npos;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The document, whose index every lookup builds only as far as it needs, reads as its bytes do.
void checkReadsAsBytes(const IniDocument& document) {
    const auto got = document.entries();
    const auto want = IniDocument::parse(document.serialize()).entries();
    check(got.size() == want.size(), "an edited document reads as its bytes do");
    for (std::size_t i = 0; i < got.size(); ++i)
        check(got[i].section == want[i].section && got[i].key == want[i].key &&
                  got[i].value == want[i].value,
              "an edited document reads as its bytes do");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const bool remove = input.ConsumeBool();
    const std::string valueText = input.ConsumeRandomLengthString(64);
    const std::string otherSection = input.ConsumeRandomLengthString(32);
    const auto later = input.ConsumeIntegral<std::uint8_t>(); // two bits for each later edit
    const std::string text = input.ConsumeRemainingBytesAsString();
    const std::optional<std::string_view> value =
        remove ? std::nullopt : std::optional<std::string_view>(valueText);

    const IniDocument original = IniDocument::parse(text);
    check(original.serialize() == text, "parse and serialize keep every byte");

    IniDocument edited = original;
    const IniDocument::Change change = edited.set(section, key, value);
    const std::string written = edited.serialize();
    // A document with room to grow makes its edits in place: the same bytes as one rebuilt.
    std::string room = text;
    room.reserve(2 * text.size() + 64);
    IniDocument roomy = IniDocument::adopt(std::move(room));
    check(roomy.set(section, key, value) == change && roomy.serialize() == written,
          "an edit made in place leaves the bytes of one rebuilt");
    if (change != IniDocument::Change::Changed)
        check(written == text, "an unchanged document keeps its bytes");
    if (change == IniDocument::Change::Refused) {
        check(!original.accepts(section, key, value), "refused only if unrepresentable");
        return 0;
    }

    const IniDocument reread = IniDocument::parse(written);
    check(reread.serialize() == written, "the written bytes parse back whole");
    // A reader drops the form feeds, vertical tabs and ^Z that end a value, as Windows does.
    std::optional<std::string_view> readBack = value;
    while (readBack && !readBack->empty() &&
           std::string_view("\f\v\x1A").find(readBack->back()) != std::string_view::npos)
        readBack->remove_suffix(1);
    check(edited.value(section, key) == readBack, "the edited document reads the write");
    check(reread.value(section, key) == readBack, "the written bytes read the write");

    const bool hadKey = original.value(section, key).has_value();
    const auto before = original.entries();
    for (const IniDocument::Entry& e : before) {
        if (sameName(e.section, section) && sameName(e.key, key))
            continue;
        check(reread.value(e.section, e.key) == std::optional<std::string_view>(e.value),
              "other keys keep their values");
    }
    check(reread.entries().size() == before.size() - (hadKey ? 1 : 0) + (value ? 1 : 0),
          "no key appears or disappears but the written one");

    // Later edits of the key, each in the first section or in another above or below it, each
    // a write or a removal: the document, whose index every lookup builds only as far as it
    // needs, reads as its bytes do after each.
    IniDocument twice = edited;
    for (int step = 0; step < 3; ++step) {
        const bool there = (later >> (2 * step)) & 1;
        const bool gone = (later >> (2 * step + 1)) & 1;
        const std::optional<std::string_view> next =
            gone ? std::nullopt : std::optional<std::string_view>(valueText);
        twice.set(there ? otherSection : section, key, next);
        roomy.set(there ? otherSection : section, key, next);
        check(roomy.serialize() == twice.serialize(),
              "an edit made in place leaves the bytes of one rebuilt");
        checkReadsAsBytes(twice);
    }

    // Every key of the section at once, each growing, shrinking or going by turns, and the
    // written key: lines that move both ways in one pass, in place or rebuilt.
    std::vector<IniDocument::Edit> batch;
    std::vector<std::string> grownValues;
    for (const IniDocument::Entry& e : before) {
        if (sameName(e.section, section))
            grownValues.push_back(e.value + valueText);
    }
    std::size_t turn = 0;
    for (const IniDocument::Entry& e : before) {
        if (!sameName(e.section, section))
            continue;
        switch (turn % 3) {
        case 0:
            batch.push_back({e.key, grownValues[turn]});
            break;
        case 1:
            batch.push_back({e.key, std::string_view()});
            break;
        default:
            batch.push_back({e.key, std::nullopt});
        }
        ++turn;
    }
    batch.push_back({key, value});
    IniDocument tight = original;
    std::string moreRoom = text;
    moreRoom.reserve(4 * text.size() + 64 * batch.size() + 64);
    IniDocument roomier = IniDocument::adopt(std::move(moreRoom));
    check(tight.set(section, batch) == roomier.set(section, batch) &&
              tight.serialize() == roomier.serialize(),
          "edits made in place leave the bytes of edits rebuilt");
    checkReadsAsBytes(roomier);

    IniDocument again = reread;
    check(again.set(section, key, value) == IniDocument::Change::Unchanged,
          "writing the same again changes nothing");
    return 0;
}
