#pragma once

// The desktop's help viewer, as far as this program uses it.

namespace rt {

// Opens the help viewer's own instructions on how to use it, when a help viewer is installed;
// does nothing otherwise.
void showHelpOnHelp();

} // namespace rt
