// The interactive shell and the help viewer as commands: cli, help and find.

#include "tools/shell.h"
#include "commands/registry.h"
#include "incw/console.h"
#include "tools/help_viewer.h"

#include <cstdio>

namespace kesta {

namespace {

constexpr int kBannerAttribute = 0x1F;
constexpr int kTitleAttribute = 0x3E;
constexpr int kHelpCodeColour = 15;
constexpr const char* kReleaseDate = "2026-12-16";

// cli: the shell on this interpreter. The result stays as the last line left it.
int kestaCommandCli(Interp* interp, int, char**, void*)
{
    // A shell exit number of 0 maps to Ok, any other number to Error.
    int exit_number = run_shell(interp, shell_host_name(), process().prompt_format);
    return exit_number == 0 ? Ok : Error;
}

void print_useful_commands()
{
    char banner[128];
    // The 128-byte buffer truncates an overlong banner; %-79s then pads it to 79 columns so the
    // coloured bar spans the line before the attribute is reset.
    std::snprintf(banner, sizeof banner, " Kesta v%s (released %s)", kVersion, kReleaseDate);
    set_text_attr(kBannerAttribute);
    console_printf("%-79s", banner);
    set_text_attr(15);
    console_write("\n\n");
    set_text_attr(7);
    static const char* const kLines[] = {
        " Useful Commands:",
        "",
        " help  topic          Show detailed help",
        " find  keyword        List topics containing keyword",
        " run   ?filename?     Run a script file",
        " option               Show the current option settings",
        " <command>            Run a Windows command if autoexec is on",
        " exit ?n?             Exit the Kesta shell with optional errorlevel",
        " kesta.exe /?         Detailed command-line help",
        "",
    };
    for (const char* line : kLines)
        console_printf("%s\n", line);
}

// help ?word ...?: the topic named by the words, or the list of useful commands.
int kestaCommandHelp(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 2) {
        print_useful_commands();
        return Ok;
    }
    std::string topic;
    // Each word is followed by a space, so "help string map" looks up "string map " with the
    // trailing space.
    for (int i = 1; i < argc; ++i) {
        topic += argv[i];
        topic += ' ';
    }
    int found = run_help_viewer(interp, help_file_path(), topic, HelpMode::Show, true, kHelpCodeColour);
    // A negative return means the help file is missing and zero that no topic matched; trailing
    // spaces are trimmed only for the message.
    if (found < 0) {
        console_printf("Help file '%s' not found\n", kHelpFileName);
    } else if (found == 0) {
        while (!topic.empty() && topic.back() == ' ')
            topic.pop_back();
        console_printf("Help topic '%s' not found\n", topic.c_str());
    }
    // Flushing makes the console output appear before the command returns.
    console_flush();
    return Ok;
}

// find ?keyword?: the topics whose text holds the keyword, each once.
int kestaCommandFind(Interp* interp, int argc, char** argv, void*)
{
    // With no keyword nothing is printed, not even the header.
    if (argc < 2)
        return Ok;
    char header[256];
    std::snprintf(header, sizeof header, " Help topics containing keyword '%s'", argv[1]);
    set_text_attr(kTitleAttribute);
    // %-79.79s both pads and cuts the header to exactly 79 columns, whatever the keyword's length.
    console_printf("%-79.79s", header);
    set_text_attr(7);
    console_write("\n\n");
    // The return is the number of matching topics, or negative when the help file cannot be found.
    int count = run_help_viewer(interp, help_file_path(), argv[1], HelpMode::Search, true, kHelpCodeColour);
    if (count < 0)
        console_printf("Help file '%s' not found\n", kHelpFileName);
    else
        console_printf("\nFound %i topic(s)\n", count);
    console_flush();
    return Ok;
}

const CommandEntry kEntries[] = {
    { "cli", kestaCommandCli },
    { "find", kestaCommandFind },
    { "help", kestaCommandHelp },
};

} // namespace

extern const CommandFamily kShellCommands { kEntries };

} // namespace kesta
