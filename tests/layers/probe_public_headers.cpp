// What the sources of app/ and windows/ may include: the framework's and the runtime's public
// headers.
#include "app/WindowProcedure.h"
#include "platform/ProfileFile.h"
#include "runtime/Runtime.h"

int probePublicHeaders() {
    return rt::currentThread() + static_cast<int>(rt::Event::Accepted);
}
