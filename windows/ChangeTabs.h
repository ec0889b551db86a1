#pragma once

#include "runtime/Definition.h"

namespace windows {

// "Tabs ...": a list box drives a tab sheet; " Hide Sheet" hides its headings for good.
const rt::WindowDef& ChangeTabsDefinition();
void ChangeTabs();

} // namespace windows
