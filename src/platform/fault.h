#pragma once
// Processor faults (a bad memory access, an illegal instruction, an arithmetic trap, a stack
// overflow) reach a handler that reports them and ends the process.

#include <string_view>

namespace kesta::platform {

// The handler runs on an alternate stack and must end the process with end_process_now.
using FaultHandler = void (*)(int signal);
void set_fault_handler(FaultHandler handler);
// Each thread that may overflow its stack needs an alternate stack of its own for the handler.
void prepare_fault_stack();
// For fault handlers: an unbuffered write to standard output, and an exit that runs nothing.
void write_unbuffered(std::string_view bytes);
[[noreturn]] void end_process_now(int code);

} // namespace kesta::platform
