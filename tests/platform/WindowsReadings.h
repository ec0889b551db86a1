#pragma once

// Readings of files as Windows' GetPrivateProfileStringA gives them, shared by the profile
// layer's suite on Linux and the Wine check, which asks the system's functions the same.
// Plain C++: the Wine check is built without Qt.

#include <string_view>

namespace profiletest {

struct WindowsReading {
    const char* name;
    std::string_view contents; // LF line ends; the Wine check writes CRLF
    const char* section;
    const char* key;
    std::string_view expected;
};

inline constexpr WindowsReading BracketReadings[] = {
    {"an unclosed bracket with an equals sign is a key", "[A]\n[k=1\nj=2\n", "A", "[k", "1"},
    {"such a key, with blanks around it", "[A]\n  [k = 1 \n", "A", "[k", "1"},
    {"such a key of the bracket alone", "[A]\n[=1\n", "A", "[", "1"},
    {"such a key does not end the section", "[A]\n[k=1\nj=2\n", "A", "j", "2"},
    {"a closed bracket makes a header", "[A]\n[k=1]\nj=2\n", "k=1", "j", "2"},
    {"a form feed inside quotes stays", "[A]\nk=\"abc\f\"\n", "A", "k", "abc\f"},
};

// A value written, and what a reading of it gives back.
struct WindowsWrite {
    const char* name;
    std::string_view value;
    std::string_view readBack;
};

inline constexpr WindowsWrite TailWrites[] = {
    {"a form feed at the end goes", "abc\f", "abc"},
    {"a vertical tab at the end goes", "abc\v", "abc"},
    {"a ^Z at the end goes", "abc\x1A", "abc"},
    {"all three at the end go", "abc\f\v\x1A", "abc"},
    {"a value of a form feed alone reads empty", "\f", ""},
    {"a form feed inside stays", "a\fb", "a\fb"},
};

} // namespace profiletest
