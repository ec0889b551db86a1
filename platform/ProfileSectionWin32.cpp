/*
 * Reads a section through the system's profile functions and merges a batch of entries into it.
 * The merge compares the entries with the section's present lines and builds two results side by
 * side: the list of single key writes needed, and the full text of the new section. The length of
 * that list decides which of the two is sent. No ProfileMutex is taken here, so the read and the
 * writes are one step only while the caller holds it.
 */
#include "platform/ProfileSection.h"

#include "platform/IniDocument.h"
#include "platform/NameIndex.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Up to this many key writes go one at a time: the system's key write keeps the section's
// comments and lines without '=', which its section write drops.
constexpr std::size_t FewWrites = 8;

} // namespace

std::vector<std::string> profileSectionLines(const std::string& section,
                                             const std::string& fileName) {
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        const DWORD n = GetPrivateProfileSectionA(
            section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), fileName.c_str());
        // The system returns the size minus 2 when it had to cut the section: 65534 for the first
        // 65536 bytes. That fails this test, and the read is repeated with twice the room.
        if (n + 2 < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < buffer.size();) {
        const std::size_t end = std::min(buffer.find('\0', at), buffer.size());
        if (end > at)
            lines.emplace_back(buffer, at, end - at);
        at = end + 1;
    }
    return lines;
}

namespace {

// One call of the system's key write that the merge needs.
struct KeyWrite {
    const std::string* key;
    const std::string* value; // none: removes the key's first spelling
};

} // namespace

bool mergeProfileSection(std::string_view section,
                         std::span<const ProfileTransaction::KeyValue> entries,
                         const std::string& fileName) {
    using KeyValue = ProfileTransaction::KeyValue;
    if (fileName.empty())
        return false;
    // Each entry is checked before the first write, so a refused request leaves the file as it
    // was.
    for (const KeyValue& e : entries) {
        if (!IniDocument::representable(section, e.first, e.second))
            return false;
    }
    const std::string sectionName(ini::trim(section));
    const ini::NameIndex byName =
        ini::indexOf(entries, [](const KeyValue& e) { return std::string_view(e.first); });
    std::vector<std::string> lines = profileSectionLines(sectionName, fileName);
    std::vector<std::string> merged;
    merged.reserve(lines.size() + entries.size());
    std::vector<KeyWrite> writes;
    std::vector<char> placed(entries.size(), 0);
    for (std::string& line : lines) {
        const ini::LineMeaning m = ini::classify(line);
        const std::size_t i =
            m.kind == ini::Kind::Entry && !m.name.empty() ? byName.find(m.name) : ini::NoName;
        // Lines that no entry names stay as they are, and so does a later spelling of a key whose
        // first line already took the value.
        if (i == ini::NoName || placed[i]) {
            merged.push_back(std::move(line));
            continue;
        }
        const KeyValue& e = entries[i];
        // placed stays 0 for a removal, so each further spelling queues its own write. Two lines
        // of one key give two writes, each taking out the first spelling left.
        if (!e.second) {
            writes.push_back({&e.first, nullptr}); // every spelling goes
            continue;
        }
        placed[i] = 1;
        // An equal value queues no write, which is how a merge that changes nothing ends with
        // writes empty.
        if (ini::unquote(m.value) != *e.second) {
            writes.push_back({&e.first, &*e.second});
            line = std::string(m.name) + "=" + *e.second;
        }
        merged.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KeyValue& e = entries[i];
        // Entries with a value that matched no line become new keys at the end. Removing an absent
        // key needs no write.
        if (e.second && !placed[i] && byName.stands(i)) {
            writes.push_back({&e.first, &*e.second});
            merged.push_back(std::string(ini::trim(e.first)) + "=" + *e.second);
        }
    }
    if (writes.empty())
        return true;
    // Removals count once per spelling: 8 writes go singly, 9 replace the section in one call.
    if (writes.size() <= FewWrites) {
        bool ok = true;
        // The call stands before "&& ok", so one failed write does not keep the later ones from
        // being tried.
        for (const KeyWrite& w : writes)
            ok = WritePrivateProfileStringA(sectionName.c_str(), w.key->c_str(),
                                            w.value ? w.value->c_str() : nullptr,
                                            fileName.c_str()) != FALSE &&
                 ok;
        return ok;
    }
    std::string block;
    for (const std::string& line : merged)
        block.append(line).push_back('\0');
    // The section write expects each line to end in a null and one more null to close the list, as
    // in "a=1\0b=2\0\0".
    block.push_back('\0');
    return WritePrivateProfileSectionA(sectionName.c_str(), block.c_str(), fileName.c_str()) !=
           FALSE;
}

} // namespace platform
