#pragma once

#include <cstdint>

namespace app {

// What Initialize, Shutdown and every event operation answer.
using Verdict = std::uint8_t;
inline constexpr Verdict VerdictGoOn = 0; // apply the runtime's default handling
inline constexpr Verdict VerdictStop = 3; // end the event loop at once
inline constexpr Verdict VerdictSkip = 5; // dealt with; skip the default handling

// What a window procedure leaves in ThreadResponse.
using ResponseCode = std::uint8_t;
inline constexpr ResponseCode ResponseNone = 0;
inline constexpr ResponseCode ResponseCompleted = 1;
inline constexpr ResponseCode ResponseCancelled = 2;

using ControlNumber = std::int32_t;

} // namespace app
