/*
 * Reads one line from standard input with echo off, prompting on stderr and switching modes only
 * when input is a console. Bytes are read one at a time up to the newline, a trailing carriage
 * return is dropped, and the saved console mode is put back.
 */
#include "platform/secret_input.h"

#include <cstdio>
#include <windows.h>

namespace kesta::platform {

bool read_secret_line(const char* prompt, std::string& out, size_t max)
{
    out.clear();
    out.reserve(max + 1); // no reallocation leaves a copy of the secret behind
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    bool console = GetConsoleMode(input, &saved) != 0;
    if (console) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        SetConsoleMode(input, (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    }
    bool ok = true;
    bool any = false;
    for (;;) {
        char c;
        DWORD count = 0;
        if (!ReadFile(input, &c, 1, &count, nullptr) || count == 0) {
            // End of input before any byte gives false; after some bytes the partial line is
            // accepted.
            ok = any;
            break;
        }
        any = true;
        if (c == '\n')
            break;
        // A line longer than max fails rather than being cut short.
        if (out.size() == max) {
            ok = false;
            break;
        }
        out.push_back(c);
    }
    if (console) {
        SetConsoleMode(input, saved);
        std::fputs("\n", stderr); // the line end the hidden echo did not show
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return ok;
}

} // namespace kesta::platform
