/*
 * Reads one line from standard input with echo turned off when input is a terminal. The prompt
 * goes to stderr, and the terminal settings are restored afterwards.
 */
#include "platform/secret_input.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace kesta::platform {

bool read_secret_line(const char* prompt, std::string& out, size_t max)
{
    out.clear();
    out.reserve(max + 1); // no reallocation leaves a copy of the secret behind
    bool terminal = isatty(0) != 0;
    struct termios saved { };
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        if (tcgetattr(0, &saved) == 0) {
            struct termios quiet = saved;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            // ECHONL still echoes the final newline, so the cursor moves on past the prompt.
            quiet.c_lflag |= ECHONL;
            // TCSAFLUSH discards anything typed before the prompt appeared.
            tcsetattr(0, TCSAFLUSH, &quiet);
        } else {
            terminal = false;
        }
    }
    bool ok = true;
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of input counts as success only if some byte was read first.
            ok = any;
            break;
        }
        any = true;
        if (c == '\n')
            break;
        // A line longer than `max` fails, leaving its first `max` characters in `out`.
        if (out.size() == max) {
            ok = false;
            break;
        }
        out.push_back(c);
    }
    if (terminal)
        tcsetattr(0, TCSAFLUSH, &saved);
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return ok;
}

} // namespace kesta::platform
