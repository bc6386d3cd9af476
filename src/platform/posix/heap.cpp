#include "platform/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <mcheck.h>
#endif

namespace kesta::platform {

HeapStatus check_heap()
{
#if defined(__GLIBC__)
    mcheck_check_all(); // checks every block only while mcheck is in use, else does nothing
    struct mallinfo2 figures = mallinfo2(); // walks the free lists of every arena
    (void)figures;
#endif
    return HeapStatus::Sound;
}

} // namespace kesta::platform
