// The help file docs/kesta.man: every command registered in a fresh interpreter has a topic,
// the file keeps to the viewer's line format, and every example in it runs under kesta.
#include "core/kesta.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One topic: the names of its header lines, its lines, and its example blocks.
struct Topic {
    std::vector<std::string> names;
    int line = 0; // of the first header
    std::vector<std::string> text; // shown lines, markers left out
    std::vector<std::string> examples;
    bool closed = false; // ended by "..end"
};

struct HelpFile {
    std::vector<Topic> topics;
    std::vector<std::string> problems; // format faults, each with its line number
};

std::string lower(std::string text)
{
    // Characters go through unsigned char before std::tolower, because passing a negative char
    // value is undefined behaviour. Both marker matching and the duplicate-name check rely on this
    // lower-casing.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool is_colour_marker(const std::string& marker)
{
    static const std::set<std::string> kColours
        = { "..red", "..yellow", "..orange", "..magenta", "..cyan", "..white", "..green", "..grey" };
    return kColours.count(marker) || marker.rfind("..url", 0) == 0;
}

bool is_link_marker(const std::string& marker)
{
    // Both markers are matched as prefixes so they can carry an argument, as in "..link x".
    return marker.rfind("..link", 0) == 0 || marker.rfind("..a", 0) == 0;
}

// Reads the file as the viewer does: a line of "." and a name starts a topic (several in a row
// name one topic; ".." alone names the command "."), "..end" closes a link, colour or code
// block, else the topic.
HelpFile read_help_file(const std::string& path)
{
    HelpFile help;
    std::ifstream in(path);
    if (!in) {
        help.problems.push_back("cannot open " + path);
        return help;
    }
    std::string line;
    int number = 0;
    bool previous_was_header = false;
    bool in_code = false, in_colour = false, in_link = false;
    std::string code;
    while (std::getline(in, line)) {
        ++number;
        std::string where = "line " + std::to_string(number) + ": ";
        // An overlong line is only reported; it is still read like any other line.
        if (line.size() > 250)
            help.problems.push_back(where + "longer than the viewer reads in one piece");
        if (line.find('\t') != std::string::npos || line.find('\r') != std::string::npos)
            help.problems.push_back(where + "tab or carriage return");
        // Trailing spaces are stripped before any test, so "..end  " still closes and header names
        // carry no spaces.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // A header starts with "." and has no second "."; the one exception is the exact line
        // "..", which names ".". For example ".puts" is a header, while "..end" and "..red" are
        // markers.
        bool header = !line.empty() && line[0] == '.' && (line.size() < 2 || line[1] != '.' || line == "..");
        if (header) {
            // Only the first header of a run opens a topic; the headers after it add names to that
            // same topic.
            if (!previous_was_header) {
                // Whether the previous topic was closed can only be checked here, when the next
                // topic starts.
                if (!help.topics.empty() && !help.topics.back().closed)
                    help.problems.push_back(where + "the topic before this one has no closing ..end");
                help.topics.push_back(Topic {});
                help.topics.back().line = number;
            }
            help.topics.back().names.push_back(line == ".." ? "." : line.substr(1));
            previous_was_header = true;
            continue;
        }
        previous_was_header = false;
        if (help.topics.empty()) {
            if (!line.empty())
                help.problems.push_back(where + "text before the first topic");
            continue;
        }
        Topic& topic = help.topics.back();
        // Once a topic's own "..end" has been seen, only blank lines may follow until the next
        // header.
        if (topic.closed) {
            if (!line.empty())
                help.problems.push_back(where + "text after the topic's closing ..end");
            continue;
        }
        if (line.rfind("..", 0) == 0) {
            std::string marker = lower(line);
            // The open-block flags form no stack: "..end" closes a link first, then a colour, then
            // code, and closes the topic only when none of them is open.
            if (marker == "..end") {
                if (in_link) {
                    in_link = false;
                } else if (in_colour) {
                    in_colour = false;
                } else if (in_code) {
                    in_code = false;
                    // An example is recorded only when its "..code" block is closed, so an
                    // unclosed block contributes no example.
                    topic.examples.push_back(code);
                    code.clear();
                } else {
                    topic.closed = true;
                }
            } else if (marker == "..code") {
                in_code = true;
            } else if (is_colour_marker(marker)) {
                in_colour = true;
            } else if (is_link_marker(marker)) {
                in_link = true;
            } else {
                help.problems.push_back(where + "unknown marker '" + line + "'");
            }
            continue;
        }
        // Code lines are collected only after the marker test above, so a line starting with ".."
        // inside a code block is still read as a marker.
        if (in_code) {
            code += line + "\n";
            continue;
        }
        if (!line.empty() && line[0] == '.')
            help.problems.push_back(where + "a text line starting with '.' is never shown");
        // Blank lines and the text of colour and link blocks are kept too, so text.front() is the
        // line right after the headers.
        topic.text.push_back(line);
    }
    // "..end" markers are counted rather than matched, so a missing block or topic "..end" shows
    // up here as the last topic being unclosed.
    if (!help.topics.empty() && !help.topics.back().closed)
        help.problems.push_back("the last topic has no closing ..end");
    return help;
}

std::vector<std::string> registered_commands()
{
    // A freshly initialised interpreter with only the core commands is used, so the list never
    // depends on what other tests registered.
    kesta::Interp interp;
    kesta::interp_init(&interp);
    kesta::register_core_commands(&interp, 0);
    std::vector<std::string> names;
    // Names are copied into std::string before teardown, so they outlive the interpreter.
    for (const kesta::CommandRecord* record : interp.commands.sorted())
        names.push_back(record->name);
    kesta::interp_teardown(&interp);
    return names;
}

const HelpFile& help_file()
{
    // As a function-local static, the file is parsed once and shared by every test.
    // KESTA_HELP_FILE is a macro path fixed at compile time.
    static const HelpFile help = read_help_file(KESTA_HELP_FILE);
    return help;
}

// Topics about commands are named by the commands; the other topics (option settings, directives,
// expression functions) have names with a space or a leading "#".
bool names_a_command(const std::string& name)
{
    // For example "set" names a command, whereas "#if" or a two-word name does not.
    return name.find(' ') == std::string::npos && name[0] != '#';
}

// An example runs when its topic names a command registered here, or no command at all.
bool runs_here(const Topic& topic, const std::set<std::string>& registered)
{
    // A topic is skipped only when none of its names is registered and at least one looks like a
    // command. For example {"foo"} with "foo" unregistered is skipped, while {"#if"} runs.
    bool about_commands = false;
    for (const std::string& name : topic.names) {
        if (registered.count(name))
            return true;
        about_commands |= names_a_command(name);
    }
    return !about_commands;
}

TEST(HelpFile, KeepsToTheViewersFormat)
{
    const HelpFile& help = help_file();
    // This is an ASSERT because an unopenable file yields no topics, and the loops below would
    // then pass vacuously.
    ASSERT_FALSE(help.topics.empty());
    for (const std::string& problem : help.problems)
        ADD_FAILURE() << problem;
    std::map<std::string, int> first_line;
    for (const Topic& topic : help.topics) {
        for (const std::string& name : topic.names) {
            // `help` matches a topic without regard to case: a second header of the same name
            // could never be shown.
            auto [it, fresh] = first_line.emplace(lower(name), topic.line);
            EXPECT_TRUE(fresh) << "topic '" << name << "' at line " << topic.line << " repeats line "
                               << it->second;
        }
        // The first shown line is the title. The check is an ASSERT because front() on an empty
        // vector would be undefined.
        ASSERT_FALSE(topic.text.empty()) << "topic at line " << topic.line << " has no title";
        EXPECT_LE(topic.text.front().size(), 79u) << "title of the topic at line " << topic.line;
    }
}

TEST(HelpFile, EveryRegisteredCommandHasATopic)
{
    // Unlike the format test, lookup here is case-sensitive, and emplace keeps the first topic
    // when a name repeats.
    std::map<std::string, const Topic*> by_name;
    for (const Topic& topic : help_file().topics)
        for (const std::string& name : topic.names)
            by_name.emplace(name, &topic);
    std::vector<std::string> commands = registered_commands();
    // The count guards against a registration that silently added nothing, which would make the
    // loop below pass vacuously.
    ASSERT_GT(commands.size(), 300u);
    for (const std::string& command : commands) {
        auto it = by_name.find(command);
        if (it == by_name.end()) {
            ADD_FAILURE() << "no help topic for the command '" << command << "'";
            continue;
        }
        const Topic& topic = *it->second;
        bool has_usage = std::any_of(topic.text.begin(), topic.text.end(),
            [](const std::string& line) { return line.rfind("Usage:", 0) == 0; });
        EXPECT_TRUE(has_usage) << "topic for '" << command << "' has no Usage line";
        EXPECT_FALSE(topic.examples.empty()) << "topic for '" << command << "' has no example";
    }
}

// Runs kesta on a script file in its own folder, input from /dev/null, for at most `limit`.
struct ExampleRun {
    std::string topic;
    fs::path folder;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point deadline;
};

pid_t start_example(const fs::path& folder)
{
    // The parent gets the child's pid, or -1 if fork fails, which the caller's ASSERT_GT catches.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Exit codes 120 to 122 mark setup failures inside the child and show up as the exit status in
    // the failure message.
    if (chdir(folder.c_str()) != 0)
        _exit(120);
    int in = open("/dev/null", O_RDONLY);
    int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0)
        _exit(121);
    // Standard input is /dev/null, so an example that reads input gets end-of-file instead of
    // blocking. Stdout and stderr share output.txt.
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    setpgid(0, 0); // so that a timed-out example and anything it started can be stopped together
    // Examples are checked for running, not for leaks (leakmem leaks on purpose).
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // execl returns only on failure.
    execl(KESTA_PROGRAM, KESTA_PROGRAM, "example.tcl", static_cast<char*>(nullptr));
    _exit(122);
}

std::string read_text(const fs::path& path)
{
    // If the file cannot be opened, nothing is copied and the result is empty.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpFile, EveryExampleOfARegisteredCommandRuns)
{
    std::vector<std::string> commands = registered_commands();
    std::set<std::string> registered(commands.begin(), commands.end());
    struct Pending {
        std::string topic;
        std::string script;
    };
    std::vector<Pending> pending;
    size_t skipped = 0;
    for (const Topic& topic : help_file().topics) {
        // Examples of commands not built into this program wait until they are.
        if (!runs_here(topic, registered)) {
            skipped += topic.examples.size();
            continue;
        }
        for (const std::string& example : topic.examples)
            pending.push_back({ topic.names.back(), example });
    }
    ASSERT_FALSE(pending.empty());

    // The pid in the folder name keeps concurrent test processes apart, and remove_all clears
    // leftovers from an earlier run with the same pid.
    fs::path root = fs::temp_directory_path() / ("kesta_help_examples_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // At most four examples run at once, each limited to twenty seconds of wall time.
    constexpr size_t kParallel = 4;
    constexpr auto kLimit = std::chrono::seconds(20);
    std::vector<ExampleRun> running;
    size_t next = 0, failures = 0;
    auto finish = [&](ExampleRun& run, int status, bool timed_out) {
        // Only a normal exit with status 0 counts as success. A death by signal is reported as
        // exit status -1.
        bool ok = !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) {
            ++failures;
            std::string how = timed_out
                ? "timed out"
                : "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            ADD_FAILURE() << "the example of '" << run.topic << "' failed (" << how << "):\n"
                          << read_text(run.folder / "example.tcl") << "--- output ---\n"
                          << read_text(run.folder / "output.txt");
        }
        std::error_code ignored;
        fs::remove_all(run.folder, ignored);
    };
    // Each pass first refills the running set up to kParallel, then polls every child without
    // blocking.
    while (next < pending.size() || !running.empty()) {
        while (next < pending.size() && running.size() < kParallel) {
            ExampleRun run;
            run.topic = pending[next].topic;
            run.folder = root / std::to_string(next);
            fs::create_directories(run.folder);
            // The temporary stream is flushed and closed at the end of this statement, before
            // fork, so the child finds the whole script.
            std::ofstream(run.folder / "example.tcl") << pending[next].script;
            run.pid = start_example(run.folder);
            ASSERT_GT(run.pid, 0);
            run.deadline = std::chrono::steady_clock::now() + kLimit;
            running.push_back(run);
            ++next;
        }
        bool progressed = false;
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // With WNOHANG, waitpid returns 0 while the child is still running, which is the only
            // case where the deadline matters.
            pid_t done = waitpid(it->pid, &status, WNOHANG);
            bool timed_out = done == 0 && std::chrono::steady_clock::now() > it->deadline;
            if (timed_out) {
                // The negative pid signals the process group the child made with setpgid, so
                // anything it started dies too. The second kill covers a child that has not
                // reached setpgid yet.
                kill(-it->pid, SIGKILL);
                kill(it->pid, SIGKILL);
                // This blocking wait reaps the killed child, so no zombie is left behind.
                waitpid(it->pid, &status, 0);
            }
            if (done == it->pid || timed_out) {
                finish(*it, status, timed_out);
                it = running.erase(it);
                progressed = true;
            } else {
                ++it;
            }
        }
        // The short sleep happens only when nothing finished, so the loop does not spin while
        // children run.
        if (!progressed)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    EXPECT_EQ(failures, 0u);
    std::cout << pending.size() << " examples run, " << skipped << " wait for commands not built in\n";
}

} // namespace
