// Processor faults on Windows: an unhandled-exception filter maps the fault to the signal number
// the handler expects; a stack guarantee leaves the filter room to run after a stack overflow.
#include "platform/fault.h"

#include <csignal>
#include <cstdlib>
#include <windows.h>

namespace kesta::platform {

namespace {

    // Written by set_fault_handler and read by the filter when a fault arrives.
    FaultHandler g_handler = nullptr;

    // Turns exception codes into C signal numbers. 0 means an exception with no signal, which the
    // filter passes on without calling the handler.
    int signal_for(DWORD code)
    {
        switch (code) {
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
            return SIGILL;
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
            return SIGFPE;
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
            return SIGSEGV;
        default:
            return 0;
        }
    }

    LONG WINAPI on_fault(EXCEPTION_POINTERS* info)
    {
        int signal = signal_for(info->ExceptionRecord->ExceptionCode);
        if (signal && g_handler)
            g_handler(signal);
        // The search continues past this filter, so once the handler returns, the fault goes on to
        // the system's own handling.
        return EXCEPTION_CONTINUE_SEARCH;
    }

} // namespace

void set_fault_handler(FaultHandler handler)
{
    g_handler = handler;
    // The filter is process-wide and replaces any filter installed before it.
    SetUnhandledExceptionFilter(on_fault);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX); // no dialog box on a fault
    prepare_fault_stack();
}

void prepare_fault_stack()
{
    // The guarantee applies only to the calling thread, so each thread must call this for itself.
    // A failed call leaves prepared false, so the next call tries again.
    thread_local bool prepared = false;
    if (prepared)
        return;
    // Asks for 64 KiB of stack to be kept for the filter after an overflow.
    ULONG size = 64 * 1024;
    prepared = SetThreadStackGuarantee(&size) != 0;
}

void write_unbuffered(std::string_view bytes)
{
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        DWORD written = 0;
        // A failed or zero-byte write stops the loop rather than spinning. The bytes go straight
        // to the handle, with no runtime buffering.
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return;
        bytes.remove_prefix(written);
    }
}

// TerminateProcess on the current process does not return when it succeeds, and _Exit follows in
// case it fails. Neither path runs atexit handlers or flushes streams.
void end_process_now(int code) { TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code)); std::_Exit(code); }

} // namespace kesta::platform
