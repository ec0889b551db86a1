// The profile layer of the Windows build on Wine's own profile functions, in a folder of the
// Wine prefix's temporary directory:
//   quorvane-wine-profile                   runs the checks; exits 0 when all of them pass
//   quorvane-wine-profile save FILE TAG N   one of the two copies the last check starts
#include "platform/ProfileFile.h"

#include "../platform/WindowsReadings.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::ProfileTransaction;
using Entries = std::vector<ProfileTransaction::KeyValue>;

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::string folder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "quorvane-profile-test";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// Files are written with CRLF and read back without CR.
void writeFile(const std::string& path, const std::string& text) {
    std::string crlf;
    for (const char c : text)
        c == '\n' ? crlf.append("\r\n") : crlf.append(1, c);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << crlf;
}

std::string readFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    std::string plain;
    for (const char c : text.str())
        if (c != '\r')
            plain += c;
    return plain;
}

Entries numbered(Entries entries, int count) {
    for (int i = 1; i <= count; ++i)
        entries.emplace_back("n" + std::to_string(i), std::to_string(i));
    return entries;
}

// A merge of many keys into one section keeps what writes of one key after the other keep.
void mergeTable(const std::string& dir) {
    const std::string base = "[A]\na=1\n[S]\n; note\nk1=v1\nk2=\"v2\"\nK1=dup\nk3=v3\n[B]\nb=2\n";
    struct Row {
        const char* name;
        std::string before;
        const char* section;
        Entries entries;
        bool ok;
        std::string after;
    };
    const Row rows[] = {
        {"a few changes keep the section's comment",
         base,
         "S",
         {{"k2", "new"}, {"k4", "v4"}},
         true,
         "[A]\na=1\n[S]\n; note\nk1=v1\nk2=new\nK1=dup\nk3=v3\nk4=v4\n[B]\nb=2\n"},
        {"a key without value goes in every spelling",
         base,
         "S",
         {{"k1", std::nullopt}},
         true,
         "[A]\na=1\n[S]\n; note\nk2=\"v2\"\nk3=v3\n[B]\nb=2\n"},
        // The system drops blank lines whenever it writes: this one shows that nothing was.
        {"nothing to change writes nothing",
         "[A]\n\n" + base,
         "S",
         {{"k2", "v2"}, {"K1", "v1"}, {"gone", std::nullopt}},
         true,
         "[A]\n\n" + base},
        {"many changes: keys keep their places, new ones go last", base, "S",
         numbered({{"k1", "x"}, {"k3", std::nullopt}}, 9), true,
         "[A]\na=1\n[S]\nk1=x\nk2=\"v2\"\nK1=dup\nn1=1\nn2=2\nn3=3\nn4=4\nn5=5\nn6=6\nn7=7\nn8=8\n"
         "n9=9\n[B]\nb=2\n"},
        {"the last entry of a key wins in a new section",
         base,
         "New",
         {{"x", "1"}, {"X", "2"}, {"y", std::nullopt}},
         true,
         base + "[New]\nX=2\n"},
        {"a key the file cannot hold refuses the whole request",
         base,
         "S",
         {{"k2", "new"}, {"a=b", "1"}},
         false,
         base},
    };
    const std::string path = dir + "\\merge.ini";
    for (const Row& row : rows) {
        writeFile(path, row.before);
        bool ok = false;
        {
            ProfileTransaction t(path);
            ok = t.writeMany(row.section, row.entries);
        }
        check(ok == row.ok, std::string(row.name) + ": result");
        const std::string after = readFile(path);
        check(after == row.after, std::string(row.name) + ":\n" + after);
    }
}

// A section's entries in file order, each spelling of a key with its own value, quotes gone.
void sectionRead(const std::string& dir) {
    const std::string path = dir + "\\read.ini";
    writeFile(path, "[R]\n; note\nk='q'\nnoequals\n  K  =  second  \nlong=abcdef\n[T]\nt=1\n");
    std::string seen;
    ProfileTransaction t(path);
    t.readSection(
        "R",
        [&](std::string_view k, std::string_view v) {
            seen.append(k).append("=").append(v) += ';';
        },
        4);
    check(seen == "k=q;K=sec;long=abc;", "the section read: " + seen);
}

// The settings manager's section at its largest, saved with every entry changed: one rewrite
// of the file, not one per key (that took about an hour).
void largeSection(const std::string& dir) {
    constexpr int count = 10000;
    const std::string path = dir + "\\large.ini";
    std::string text = "[Other]\nx=1\n[Quorvane]\nSectors=" + std::to_string(count) + "\n";
    for (int i = 1; i <= count; ++i)
        text += "Sectors_" + std::to_string(i) + "=Family,Item,Type\n";
    writeFile(path, text + "[Tail]\ny=2\n");
    Entries entries{{"Sectors", std::to_string(count)}};
    for (int i = 1; i <= count; ++i)
        entries.emplace_back("Sectors_" + std::to_string(i), "F" + std::to_string(i) + ",I,T");
    const auto start = std::chrono::steady_clock::now();
    {
        ProfileTransaction t(path);
        check(t.writeMany("Quorvane", entries), "the large section: result");
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("%d keys merged in %lld ms\n", count, static_cast<long long>(ms.count()));
    int seen = 0;
    bool inOrder = true;
    ProfileTransaction t(path);
    t.readSection("Quorvane", [&](std::string_view key, std::string_view v) {
        inOrder = inOrder && (seen == 0 ? key == "Sectors"
                                        : key == "Sectors_" + std::to_string(seen) &&
                                              v == "F" + std::to_string(seen) + ",I,T");
        ++seen;
    });
    check(seen == count + 1 && inOrder, "the large section read back");
    check(t.read("Other", "x", "") == "1" && t.read("Tail", "y", "") == "2",
          "the sections around the large one");
}

// The rows that the Linux suite holds as Windows' readings, asked of the system's functions.
void windowsReadings(const std::string& dir) {
    const std::string path = dir + "\\readings.ini";
    for (const profiletest::WindowsReading& r : profiletest::BracketReadings) {
        writeFile(path, std::string(r.contents));
        const std::string got = platform::readProfileString(r.section, r.key, "d", path);
        check(got == r.expected, std::string(r.name) + ": read " + got);
    }
    for (const profiletest::WindowsWrite& w : profiletest::TailWrites) {
        DeleteFileA(path.c_str());
        platform::writeProfileString("A", "k", w.value, path);
        const std::string got = platform::readProfileString("A", "k", "<gone>", path);
        check(got == w.readBack, std::string(w.name) + ": read back " + got);
    }
}

// One copy's transactions, as a saver makes them: a read, a key of a shared section and a
// section of its own each time.
int save(const std::string& path, const std::string& tag, int count) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, L"Local\\quorvane-profile-test-go");
    WaitForSingleObject(go, 30000);
    for (int i = 0; i < count; ++i) {
        ProfileTransaction t(path);
        t.read("Shared", "Sectors", "0");
        t.write("Shared", tag + std::to_string(i), "1");
        const Entries own{{"Sectors", "1"}, {"Sectors_1", tag}};
        t.writeMany(tag + "-" + std::to_string(i), own);
    }
    CloseHandle(go);
    return 0;
}

// Two running copies that save at the same moments lose nothing of each other's.
void twoCopies(const std::string& dir) {
    constexpr int count = 150;
    const std::string path = dir + "\\shared.ini";
    DeleteFileA(path.c_str());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, L"Local\\quorvane-profile-test-go");
    std::vector<PROCESS_INFORMATION> copies;
    for (const char* tag : {"A", "B"}) {
        std::string line = "\"" + std::string(self) + "\" save \"" + path + "\" " + tag + " " +
                           std::to_string(count);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi))
            copies.push_back(pi);
    }
    check(copies.size() == 2, "both copies started");
    Sleep(1000); // both wait on the event by then, so that they start together
    SetEvent(go);
    for (const PROCESS_INFORMATION& pi : copies) {
        WaitForSingleObject(pi.hProcess, 300000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(go);
    ProfileTransaction t(path);
    std::set<std::string> shared;
    t.readSection("Shared", [&](std::string_view key, std::string_view) { shared.emplace(key); });
    int lostKeys = 0, lostSections = 0;
    for (const std::string tag : {"A", "B"}) {
        for (int i = 0; i < count; ++i) {
            lostKeys += shared.count(tag + std::to_string(i)) == 0;
            lostSections += t.read(tag + "-" + std::to_string(i), "Sectors_1", "") != tag;
        }
    }
    std::printf("two copies, %d transactions each: %d keys and %d sections lost\n", count, lostKeys,
                lostSections);
    check(lostKeys == 0 && lostSections == 0, "the two copies' writes");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "save")
        return save(argv[2], argv[3], std::atoi(argv[4]));
    if (argc != 1) {
        std::fprintf(stderr, "usage: quorvane-wine-profile [save FILE TAG N]\n");
        return 2;
    }
    const std::string dir = folder();
    mergeTable(dir);
    sectionRead(dir);
    windowsReadings(dir);
    largeSection(dir);
    twoCopies(dir);
    std::printf("%s\n", failures == 0 ? "all passed" : "failed");
    return failures == 0 ? 0 : 1;
}
