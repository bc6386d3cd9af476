/*
 * Routes SIGSEGV, SIGBUS, SIGILL and SIGFPE to one process-wide handler that runs on a per-thread
 * alternate stack, so even a stack overflow can be reported. If the handler returns, on_fault
 * restores the default action and raises the signal again, ending the process the system's way.
 */
#include "platform/fault.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kesta::platform {

namespace {

    FaultHandler g_handler = nullptr;

    // Alternate stacks stay reachable here, as the kernel holds them for their threads' lives.
    constexpr int kMaxStacks = 16;
    void* g_stacks[kMaxStacks];
    std::atomic<int> g_stack_count { 0 };

    void on_fault(int signal)
    {
        if (g_handler)
            g_handler(signal);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }

} // namespace

void set_fault_handler(FaultHandler handler)
{
    g_handler = handler;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_fault;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK runs the handler on the alternate stack. SA_NODEFER leaves the signal unblocked,
    // so a fault inside the handler is delivered again instead of being held.
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE })
        sigaction(signal, &action, nullptr);
    prepare_fault_stack();
}

void prepare_fault_stack()
{
    thread_local bool prepared = false;
    if (prepared)
        return;
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) {
        prepared = true; // the thread has one already (a sanitizer's, for one)
        return;
    }
    constexpr size_t kSize = 64 * 1024;
    // A slot is counted even when it goes unused, so once 16 threads have asked, no further stacks
    // are made.
    int slot = g_stack_count.fetch_add(1);
    if (slot >= kMaxStacks)
        return;
    void* memory = std::malloc(kSize);
    if (!memory)
        return;
    g_stacks[slot] = memory;
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    prepared = sigaltstack(&stack, nullptr) == 0;
}

void write_unbuffered(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Calls write(2) on descriptor 1 directly, avoiding stdio's buffers and locks inside a
        // signal handler.
        ssize_t written = ::write(1, bytes.data(), bytes.size());
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void end_process_now(int code) { _exit(code); }

} // namespace kesta::platform
