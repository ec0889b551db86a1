/*
 * Builds settings files as strings, each shaped to load a reader differently: mixed formatting,
 * many tiny entries, a long numbered list, or masses of repeated headers. The output depends on
 * the arguments alone, so runs can be compared. ScratchDirectory and writeFile put such text on
 * disk for the length of a run.
 */
#include "IniFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace bench {

namespace {

// The remainders vary the spelling by position: for n = 7, key 0 is "  Key0 = value number 700   "
// and key 1 is "key1=value number 701".
void appendSection(std::string& out, int n) {
    // A mix of what editors and other programs leave behind.
    out += (n % 7 == 0) ? "\r\n; settings of tool " : "\n; settings of tool ";
    out += std::to_string(n);
    out += "\n[Tool";
    out += std::to_string(n);
    out += "]\n";
    for (int k = 0; k < 12; ++k) {
        out += (k % 3 == 0) ? "  Key" : "key";
        out += std::to_string(k);
        out += (k % 4 == 0) ? " = " : "=";
        out += "value number ";
        out += std::to_string(n * 100 + k);
        out += (k % 5 == 0) ? "   \n" : "\n";
        // A blank line in the middle of the section, which does not end it.
        if (k == 6)
            out += "\n";
    }
}

} // namespace

std::string handEditedIni(std::size_t bytes) {
    std::string before;
    std::string after;
    int n = 0;
    // Whole sections only, so the size may overshoot by part of one. The counter n runs on into
    // the second half, which keeps the section names distinct.
    while (before.size() < bytes / 2)
        appendSection(before, n++);
    before += "\n[Main]\nMaximize=No\nMinimize=No\nXPos=40\nYPos=30\nWidth=310\nHeight=195\n";
    before += "\n[__Dont_Touch_Me__]\nSectors=0\n";
    while (before.size() + after.size() < bytes)
        appendSection(after, n++);
    return before + after;
}

std::string shortEntriesIni(std::size_t bytes) {
    std::string out = "[Main]\nMaximize=No\nMinimize=No\nXPos=40\nYPos=30\nWidth=310\nHeight=195\n"
                      "[Other]\n";
    // The slack leaves room for the last entry, which may cross the limit.
    out.reserve(bytes + 32);
    for (long i = 0; out.size() < bytes; ++i) {
        out += 'k';
        out += std::to_string(i);
        out += '=';
        out += std::to_string(i % 1000);
        out += '\n';
    }
    return out;
}

std::string iniWithSectors(int entries) {
    std::string out = "; list kept by hand\n[__Dont_Touch_Me__]\nSectors=";
    out += std::to_string(entries);
    out += "\n";
    for (int i = 1; i <= entries; ++i) {
        out += "Sectors_";
        // Numbered from 1; entry 100 reads Sectors_100=Family3,Item100,Type0.
        out += std::to_string(i);
        out += "=Family";
        out += std::to_string(i % 97);
        out += ",Item";
        out += std::to_string(i);
        out += ",Type";
        out += std::to_string(i % 5);
        out += "\n";
    }
    return out;
}

std::string hostileIni() {
    std::string out = "[__Dont_Touch_Me__]\nSectors=10000\n";
    for (int i = 1; i <= 10000; ++i)
        out.append("Sectors_").append(std::to_string(i)).append("=x\n");
    // The same empty section each time, four bytes a line, about 4 MB in all.
    for (int i = 0; i < 1000000; ++i)
        out += "[s]\n";
    return out;
}

ScratchDirectory::ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-bench.XXXXXX";
    // mkdtemp fills in the X's in place. On failure path_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace bench
