#pragma once

// The program's icon, which every window carries.

#include <QIcon>

namespace rt {

QIcon programIcon();

} // namespace rt
