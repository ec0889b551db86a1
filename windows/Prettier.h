#pragma once

#include "runtime/Definition.h"

namespace windows {

// "Aesthetics": the call procedures window with flat, transparent lists.
const rt::WindowDef& PrettierDefinition();
void Prettier();

} // namespace windows
