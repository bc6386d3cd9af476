#include "platform/heap.h"

#include <malloc.h>

namespace kesta::platform {

HeapStatus check_heap()
{
    // The runtime library's own walk of its heap.
    switch (_heapchk()) {
    case _HEAPOK:
        return HeapStatus::Sound;
    case _HEAPEMPTY:
        return HeapStatus::Empty;
    case _HEAPBADBEGIN:
        return HeapStatus::BadStart;
    case _HEAPBADNODE:
        return HeapStatus::BadNode;
    case _HEAPBADPTR:
        return HeapStatus::BadPointer;
    default:
        return HeapStatus::Unknown;
    }
}

} // namespace kesta::platform
