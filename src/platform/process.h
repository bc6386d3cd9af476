#pragma once
// Child processes: run a program and wait for it, with its output inherited or collected
// through pipes, or start one that runs on alone.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::platform {

// Where a waited-for child's standard output and error go. Its standard input is always this
// process's.
enum class ChildStreams {
    Inherit, // this process's own standard output and error
    Merged, // one pipe for both, so the order the child wrote in is kept
    Separate, // a pipe each
};

enum class ChildStream { Output, Error };
// Receives the child's bytes as they arrive, chunk by chunk.
using ChildSink = std::function<void(ChildStream stream, std::string_view bytes)>;

struct ChildOutcome {
    bool started = false;
    int error = 0; // the system's error number when the program could not be started
    int exit_code = 0; // 128 + the signal's number for a child ended by a signal
};

// Runs argv (argv[0] found on PATH unless it holds a path separator) and waits for it to end. Both pipes
// are read as data comes, so a child that writes much on both streams never blocks.
ChildOutcome run_child(
    const std::vector<std::string>& argv, ChildStreams streams, const ChildSink& sink = {});

// Starts argv without waiting: its output and error are thrown away, and it is reaped when it
// ends, so no finished child is left behind. Returns the started flag and error as run_child.
ChildOutcome start_detached_child(const std::vector<std::string>& argv);

// Runs `line` through the command interpreter ("/bin/sh -c"; on Windows the program COMSPEC
// names, else the system's cmd.exe, with "/C") and waits for it, as run_child.
ChildOutcome run_shell_line(std::string_view line, ChildStreams streams, const ChildSink& sink = {});
// Starts the command interpreter for the user to type into, after it has run `line` when that
// is not empty, and waits until the user leaves it.
ChildOutcome run_interactive_shell(std::string_view line);
// How a script makes a program run through the command interpreter, for messages: "/bin/sh -c".
const char* shell_prefix_hint();
// Whether the shell can run `name` as a command: one of its own commands or keywords, an
// executable file given by a path, or one found on PATH.
bool shell_can_run(std::string_view name);

} // namespace kesta::platform
