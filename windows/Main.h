#pragma once

#include "runtime/Definition.h"

namespace windows {

// The application frame "Orvella Demo APP" and its procedure, run on thread 1.
const rt::WindowDef& MainDefinition();
void Main();

} // namespace windows
