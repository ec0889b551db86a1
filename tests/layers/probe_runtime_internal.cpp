// The runtime's GUI side is its internal: above it, only its public headers can be included.
#include "runtime/WindowHost.h"
