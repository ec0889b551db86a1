#pragma once

// Text handling that the app layer's services share.

#include <string_view>

namespace app {

// `text` without the blanks at its end: fixed-length texts come padded with them.
constexpr std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace app
