#pragma once

// What the writer process writes in "cycle" mode, shared with the test that checks the file:
// window-placement-like sections, written in this order, one key per write.

#include <array>
#include <string>

namespace profile_writer {

inline constexpr int Sections = 4;
inline constexpr std::array<const char*, 6> Keys = {"X",      "Y",     "Width",
                                                    "Height", "State", "Monitor"};

inline std::string sectionName(int index) {
    return "Window" + std::to_string(index);
}

} // namespace profile_writer
