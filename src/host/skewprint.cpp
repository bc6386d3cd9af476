/*
 * Runs the skewprint program. skewprint_main reads the switches and returns at once for help or
 * too many parameters; otherwise it installs report_fault and calls run on a large stack under
 * run_guarded. run sets up an interpreter, seeds its random generator, builds the script from the
 * fixed fragments and the argument, and may preprocess it. It then clears the screen and either
 * echoes the script or evaluates it. process().source_line is shared by both error paths, which
 * print it as the place where things went wrong.
 */
#include "host/skewprint.h"
#include "tools/runner.h"
#include "incw/strings.h"
#include "mpp/mpp.h"

#include "core/kesta.h"
#include "incw/console.h"
#include "platform/fault.h"
#include "platform/system.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kesta::host {

namespace {

    // Stored in process().source_line before preprocessing, so a fault or exception during it
    // reports this line.
    constexpr long kPreprocessLine = 434; // the source-line marker while the script is prepared
    constexpr int kPreprocessEarlyStop = -12; // "#exit" with a value: a success
    // run counts every negative preprocess code as a failure except kPreprocessEarlyStop, and
    // prints the empty-script message only for this one.
    constexpr int kPreprocessEmpty = -8;

    // The macro preprocessor, then on success the number-literal pass.
    int preprocess_host_script(std::string& script)
    {
        // The number-literal pass runs only on a non-negative code or an early exit; on any other
        // code the script is handed back as the preprocessor left it.
        int code = preprocess(script, 0);
        if (code >= 0 || code == PreprocessEarlyExit)
            number_literal_pass(script);
        return code;
    }

    void seed_random(Interp* interp)
    {
        // srand 0 seeds the runtime's generator from the clock; then one draw of the interpreter's
        // own generator seeds it again.
        if (kestaGetCommand(interp, "srand")) {
            std::vector<std::string> words { "srand", "0" };
            call_command(interp, words);
        } else {
            // Without an srand command, the runtime generator is seeded straight from the clock.
            std::srand(static_cast<unsigned>(std::time(nullptr)));
        }
        if (kestaGetCommand(interp, "rnd")) {
            std::vector<std::string> words { "rnd", "0", "32767" };
            // The drawn number becomes the new seed only when rnd succeeds; otherwise the clock
            // seed stands.
            if (call_command(interp, words) == Ok)
                std::srand(static_cast<unsigned>(std::atoi(interp->result.c_str())));
        }
        // Nothing from the seeding calls is left in the interpreter's result.
        interp->result.clear();
    }

    // Formats without the runtime's printf: this runs in a signal handler.
    void report_fault(int)
    {
        platform::restore_terminal_now();
        char text[64] = "Exception occurred near line ";
        size_t length = std::strlen(text);
        long line = process().source_line;
        // Negating in unsigned arithmetic gives the magnitude even for the most negative long.
        // Digits come out least significant first and are copied back reversed, so -42 yields 2, 4
        // and then the text "-42". The 29-character prefix, a sign, up to 20 digits and a newline
        // fit in 64 bytes.
        unsigned long magnitude
            = line < 0 ? 0UL - static_cast<unsigned long>(line) : static_cast<unsigned long>(line);
        char digits[24];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && count < sizeof digits);
        if (line < 0)
            text[length++] = '-';
        while (count)
            text[length++] = digits[--count];
        text[length++] = '\n';
        platform::write_unbuffered(std::string_view(text, length));
        // Ends the process at once, so control never returns to the faulting code.
        platform::end_process_now(ExitFailure);
    }

    int run(const Switches& switches)
    {
        try {
            Interp interp;
            interp_init(&interp);
            register_core_commands(&interp, 0);
            set_core_variables(&interp, 0, nullptr);
            // Declared after the setup calls, it runs interp_teardown on every return below and
            // when an exception leaves the try block.
            struct Teardown {
                Interp* interp;
                ~Teardown() { interp_teardown(interp); }
            } teardown { &interp };

            seed_random(&interp);
            std::string script = build_script(switches.parameters);
            process().source_line = kPreprocessLine;
            if (switches.preprocess) {
                int code = preprocess_host_script(script);
                if (code < 0 && code != kPreprocessEarlyStop) {
                    reset_colour();
                    console_write(code == kPreprocessEmpty ? "Error: script is empty\n"
                                                           : "Error: Preprocessing file script\n");
                    return ExitFailure;
                }
            }
            // The screen is cleared before an echo as well as before evaluation.
            clear_screen(' ', -1);
            if (switches.echo) {
                console_write(script);
                console_write("\n");
                return ExitSuccess;
            }
            hadroEval(&interp, script); // whatever it returns, the program succeeded
            return ExitSuccess;
        } catch (...) {
            console_printf("Exception occurred near line %li\n", process().source_line);
            return ExitFailure;
        }
    }

} // namespace

Switches scan_switches(int argc, const char* const* argv)
{
    Switches switches;
    // A word is checked as a switch before the count, so switches never count toward
    // kMaxParameters. Help stops the scan at once, and /DEBUG and /Q are accepted and skipped.
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "/?" || equal_nocase(word, "/H")) {
            switches.help = true;
            return switches;
        }
        if (equal_nocase(word, "/DEBUG") || equal_nocase(word, "/Q"))
            continue;
        if (equal_nocase(word, "/ECHO")) {
            switches.echo = true;
            continue;
        }
        if (equal_nocase(word, "/NP")) {
            switches.preprocess = false;
            continue;
        }
        // With 100 parameters already kept, the next non-switch word sets too_many and ends the
        // scan.
        if (switches.parameters.size() >= kMaxParameters) {
            switches.too_many = true;
            return switches;
        }
        switches.parameters.emplace_back(word);
    }
    return switches;
}

// For the parameters 1, + and 2, the text is "1 + 2", quotes included.
std::string argument_text(const std::vector<std::string>& parameters)
{
    std::string text = "\"";
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i)
            text += ' ';
        text += parameters[i];
    }
    text += '"';
    return text;
}

std::string build_script(const std::vector<std::string>& parameters)
{
    std::string script;
    script += kPreamble;
    script += kDiagonal;
    if (parameters.empty())
        script += kDefaultArgument;
    else
        script += argument_text(parameters);
    script += kMainFragment;
    return script;
}

std::vector<std::string> help_lines()
{
    return {
        "   skewprint - Embedded Kesta Tcl Demo - v1.00 - 10th December 2019   ",
        "",
        " Uses an embedded Kesta Tcl interpreter to take a natural expression or Tcl",
        " command line argument and print the result, diagnonally on the screen", // spelt as shipped
        " This program links statically to Kesta Tcl runtime LIB v1.00",
        "",
        " If no argument is given a random expression will be generated",
        "",
        " Syntax:  skewprint.exe ?tcl-expression? ?/switches?",
        "",
        " Command Line Switches",
        " ---------------------",
        " /NP      No Macro Preprocessor",
        " /ECHO    Echo the embedded Tcl source",
        " /Q       Quiet mode",
        "",
        " Errorlevel Returns",
        " ------------------",
        "   0      Success",
        "   1      Too many command line arguments",
        " 255      An unhandled error occurred",
        "",
        "",
        " Tested On",
        " ---------",
        " Windows NT 4.0, Windows 2000 Pro, Windows XP 32/64, Windows 7, Server 2008",
        " Server 2012R2, ReactOS, Windows XP Mode VM, QEMU, VirtualBox",
        "",
        "",
        "",
    };
}

int show_help()
{
    constexpr int kTitleAttribute = 0x4F; // bright white on red
    page_lines(help_lines(), kTitleAttribute, {}, 0, true, true);
    reset_title();
    console_flush();
    return ExitSuccess;
}

int skewprint_main(int argc, char** argv)
{
    // Help and the parameter limit are settled before the fault handler, allocator tuning and
    // interpreter, and each returns its own exit code.
    Switches switches = scan_switches(argc, argv);
    if (switches.help)
        return show_help();
    if (switches.too_many) {
        console_printf("Too many parameters %s", ": use skewprint /? for help\n");
        console_flush();
        return ExitTooManyParameters;
    }
    platform::set_fault_handler(report_fault);
    platform::tune_allocator();
    // The fault stack is prepared inside the large-stack call, and the console is flushed
    // afterwards so all output is written before the code is returned.
    int code = platform::run_with_large_stack([&] {
        platform::prepare_fault_stack();
        return run_guarded("skewprint", [&] { return run(switches); });
    });
    console_flush();
    return code;
}

} // namespace kesta::host
