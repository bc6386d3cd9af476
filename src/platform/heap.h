#pragma once
// The C library's own check of its heap, as far as the system offers one.

#include <cstddef>

namespace kesta::platform {

enum class HeapStatus {
    Sound,
    Empty,
    BadStart,
    BadNode,
    BadPointer,
    Unknown,
};

// Asks the C library to look over its heap. With glibc this walks the free lists of every
// arena (glibc ends the program with its own message when it meets a broken fast-bin chunk)
// and runs mcheck's check of every block when the program runs with glibc's mcheck; elsewhere
// the heap counts as sound.
HeapStatus check_heap();

} // namespace kesta::platform
