#pragma once

// Settings files as a user leaves them after editing by hand: many sections of other tools'
// keys, comments, blank lines, odd spacing and letter case, with the program's own sections
// somewhere in between.

#include <cstddef>
#include <string>

namespace bench {

// About `bytes` long; holds the sections "Main" and "__Dont_Touch_Me__" (Sectors=0) halfway.
std::string handEditedIni(std::size_t bytes);

// About `bytes` of short entries ("k123=456") in one section, "Main" first: the most entries a
// file of that size can hold.
std::string shortEntriesIni(std::size_t bytes);

// The settings manager's own section with `entries` entry keys, as a hand-edited list.
std::string iniWithSectors(int entries);

// A hand edit made to slow the first exit down: the settings manager's list of 10000 entries
// of one field each (written back with three), then a million section headers.
std::string hostileIni();

// A private directory under $TMPDIR (or /tmp), removed with its files at destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);

} // namespace bench
