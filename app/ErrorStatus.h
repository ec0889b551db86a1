#pragma once

#include <cstdint>
#include <string>

namespace app {

// The error manager's record of the last error reported; empty while none was.
struct ErrorStatus {
    std::int32_t errorCode = 0;
    std::string errorText;
    std::string fileName;
};

} // namespace app
