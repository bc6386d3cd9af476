// kesta: runs a script file in a fresh interpreter, or reads a script from standard input.

#include "core/kesta.h"
#include "incw/console.h"
#include "platform/system.h"
#include "tools/runner.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

namespace {

void print_help()
{
    std::fputs("Usage: kesta [FILE [ARG...]]\n"
               "\n"
               "Runs the Kesta Tcl script FILE in a fresh interpreter. Inside the script argv0 and\n"
               "argv(0) name the script, argv(1)... hold the ARGs and argc counts the script and\n"
               "its ARGs. Without FILE the script is read from standard input.\n"
               "\n"
               "Exit status: the code given to `exit`, 1 when the script ended with an error,\n"
               "otherwise 0.\n"
               "\n"
               "  --help   show this text\n",
               stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_help();
        return 0;
    }
    kesta::platform::tune_allocator();
    int status = kesta::platform::run_with_large_stack([&]() -> int {
        if (argc >= 2)
            return kesta::run_script_file(argv[1], argc, argv);
        std::string script((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return kesta::run_script_text(script, "stdin", argc, argv);
    });
    kesta::console_flush();
    return status;
}
