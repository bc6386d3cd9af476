// libFuzzer target: each input is a whole script, run in a fresh interpreter. The commands that
// wait (for keys, time or a box), make sounds, end the process, run programs or make child
// interpreters (which would get all of those back) are left out; standard input reads as at its end and the
// output goes nowhere. The preprocessor is not run: the script reaches the evaluator as given.

#include "core/kesta.h"
#include "incw/console.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::string_view kLeftOut[] = {
    "beep", "play_wav", "stop_wav", // sound
    "getkey", "inkey", "input", "inputbox", "msgbox", "pause", "waitkey", "prompt", // keys and boxes
    "sleep", "after", "vwait", "doevents", "timer", // time
    "exit", "die", "halt", "resume", // the process and the debugger
    "interp", // a child interpreter gets the whole command list
    "exec", "@", "shell", "spawn", "setenv", // programs (unknown commands run as programs through exec)
    "cli", "help", "find", // the shell reads standard input; the help viewer waits for keys
    "leakmem", // memory given up on purpose
};

kesta::ProcessState& initial_state()
{
    static kesta::ProcessState state = kesta::process();
    return state;
}

int run_script(const std::string& script)
{
    kesta::Interp interp;
    kesta::interp_init(&interp);
    kesta::register_core_commands(&interp, 1);
    for (std::string_view name : kLeftOut)
        kesta::unregister_command(&interp, name);
    kesta::set_core_variables(&interp, 0, nullptr);
    int code = kesta::Ok;
    try {
        code = kesta::hadroEval(&interp, script);
    } catch (...) {
        std::fputs("an exception left the evaluator\n", stderr);
        std::abort(); // the interpreter must turn every failure into a code
    }
    kesta::console_flush();
    kesta::interp_teardown(&interp);
    return code;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The programs run the interpreter on a 1 GiB stack, and its nesting limits are set for
    // that: the main thread gets as much by starting again with a larger stack limit.
    constexpr rlim_t kStack = rlim_t(1) << 30;
    rlimit stack {};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < kStack
        && (stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= kStack)) {
        stack.rlim_cur = kStack;
        if (setrlimit(RLIMIT_STACK, &stack) == 0)
            execv("/proc/self/exe", *argv);
    }
    // Keys read from /dev/null are at their end (Escape at once); the output is thrown away.
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    initial_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kesta::process() = initial_state(); // options set by one input do not reach the next
    std::string script(reinterpret_cast<const char*>(data), size);
    run_script(script);
    return 0;
}
