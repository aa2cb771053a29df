// Library threads elsewhere: unloading the library stops and joins them (see the slice loader).
#include "platform/LibraryThread.h"

namespace platform {

void runLibraryThread(void (*body)(void*), void* context) {
    body(context);
}

} // namespace platform
