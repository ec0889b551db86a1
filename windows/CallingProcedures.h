#pragma once

#include "runtime/Definition.h"

namespace windows {

// "Call procedures": a headingless sheet follows ?LIST1; ?LIST2 calls five actions.
const rt::WindowDef& CallingProceduresDefinition();
void CallingProcedures();

} // namespace windows
