// Child processes on POSIX systems: posix_spawn with pipes read through poll, and a reaper
// thread for each child that runs on alone.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp so every child inherits this process's environment.
extern char** environ;

namespace kesta::platform {

namespace {

// Owns one descriptor, where -1 means none. It closes the descriptor on destruction or reset and
// cannot be copied.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

bool make_pipe(Fd& read_end, Fd& write_end)
{
    int ends[2];
    // Both ends are close-on-exec so other children never inherit them. The dup2 spawn actions
    // give a child copies without that flag.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    return true;
}

// The spawn settings every child shares: signals this process ignores or blocks are given
// back to the child in their default state.
class SpawnSettings {
public:
    // The listed signals are reset to their default action in the child. The empty mask unblocks
    // every signal there.
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : { SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2,
                 SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH })
            sigaddset(&defaults, signal);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Starts argv; 0 or the error number.
int spawn(pid_t& pid, const std::vector<std::string>& argv, SpawnSettings& settings)
{
    // An empty argv or program name returns ENOENT without trying to spawn.
    if (argv.empty() || argv[0].empty())
        return ENOENT;
    std::vector<char*> words;
    words.reserve(argv.size() + 1);
    for (const std::string& word : argv)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    // posix_spawnp searches PATH when argv[0] has no slash. It returns the error number rather
    // than setting errno.
    return posix_spawnp(&pid, words[0], &settings.actions, &settings.attributes, words.data(), environ);
}

// Returns the exit status, or 128 plus the signal number for a killed child (SIGKILL, 9, gives
// 137). The result is -1 if waitpid fails or the status is neither.
int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Reads every open end until each reports its end, handing the bytes to sink.
void drain(Fd& output, Fd& error, const ChildSink& sink)
{
    char chunk[65536];
    // An end that was never opened counts as closed, so with inherited streams this returns at
    // once.
    while (output.get() >= 0 || error.get() >= 0) {
        pollfd watched[2];
        Fd* owners[2];
        int count = 0;
        for (Fd* fd : { &output, &error }) {
            if (fd->get() < 0)
                continue;
            watched[count] = { fd->get(), POLLIN, 0 };
            owners[count++] = fd;
        }
        // A timeout of -1 blocks until some end has data or hangs up. Any poll failure other than
        // EINTR stops the reading.
        if (poll(watched, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            // Hang-ups and errors are handled by reading: the read then returns 0 or fails, and
            // that end is closed.
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
                continue;
            ssize_t got = read(owners[i]->get(), chunk, sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0) {
                owners[i]->reset();
                continue;
            }
            if (sink)
                sink(owners[i] == &output ? ChildStream::Output : ChildStream::Error,
                    std::string_view(chunk, static_cast<size_t>(got)));
        }
    }
    output.reset();
    error.reset();
}

bool is_executable_file(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

ChildOutcome run_child(const std::vector<std::string>& argv, ChildStreams streams, const ChildSink& sink)
{
    ChildOutcome outcome;
    SpawnSettings settings;
    Fd output_read, output_write, error_read, error_write;
    if (streams != ChildStreams::Inherit) {
        if (!make_pipe(output_read, output_write)) {
            outcome.error = errno;
            return outcome;
        }
        posix_spawn_file_actions_adddup2(&settings.actions, output_write.get(), 1);
        if (streams == ChildStreams::Merged) {
            posix_spawn_file_actions_adddup2(&settings.actions, output_write.get(), 2);
        } else {
            if (!make_pipe(error_read, error_write)) {
                outcome.error = errno;
                return outcome;
            }
            posix_spawn_file_actions_adddup2(&settings.actions, error_write.get(), 2);
        }
    }
    pid_t pid = 0;
    outcome.error = spawn(pid, argv, settings);
    // The parent must drop its write ends, or reads would never see end of file.
    output_write.reset(); // only the child writes now, so its end is the pipe's end
    error_write.reset();
    if (outcome.error != 0)
        return outcome;
    outcome.started = true;
    // The pipes are drained before waiting, because a child with more output than a pipe holds
    // would block forever if waited on first.
    drain(output_read, error_read, sink);
    outcome.exit_code = wait_for(pid);
    return outcome;
}

ChildOutcome start_detached_child(const std::vector<std::string>& argv)
{
    ChildOutcome outcome;
    SpawnSettings settings;
    // stdout goes to /dev/null and stderr is made a copy of it. stdin is inherited.
    posix_spawn_file_actions_addopen(&settings.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&settings.actions, 1, 2);
    pid_t pid = 0;
    outcome.error = spawn(pid, argv, settings);
    if (outcome.error != 0)
        return outcome;
    outcome.started = true;
    try {
        // The detached thread reaps the child so it does not linger as a zombie.
        std::thread([pid] { wait_for(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is reaped by whoever inherits it when this process ends.
    }
    return outcome;
}

ChildOutcome run_shell_line(std::string_view line, ChildStreams streams, const ChildSink& sink)
{
    // The whole line goes to the shell as a single argument.
    return run_child({ "/bin/sh", "-c", std::string(line) }, streams, sink);
}

ChildOutcome run_interactive_shell(std::string_view line)
{
    // Runs the line first, then replaces that shell with an interactive one; an empty line starts
    // the interactive shell directly.
    std::string script = line.empty() ? std::string() : std::string(line) + "\n";
    script += "exec /bin/sh -i";
    return run_child({ "/bin/sh", "-c", script }, ChildStreams::Inherit);
}

const char* shell_prefix_hint() { return "/bin/sh -c"; }

bool shell_can_run(std::string_view name)
{
    // The POSIX shell's own commands and reserved words.
    static constexpr std::string_view kShellWords[] = { ".", ":", "!", "{", "}", "alias", "bg", "break",
        "case", "cd", "command", "continue", "do", "done", "elif", "else", "esac", "eval", "exec", "exit",
        "export", "false", "fc", "fg", "fi", "for", "getopts", "hash", "if", "in", "jobs", "kill", "pwd",
        "read", "readonly", "return", "set", "shift", "test", "then", "times", "trap", "true", "type",
        "ulimit", "umask", "unalias", "unset", "until", "wait", "while", "echo", "printf", "[" };
    // Built-in words match exactly, and names with a slash are checked as paths. Other names are
    // looked up in each PATH folder, using /bin:/usr/bin when PATH is unset. An empty PATH entry,
    // as in "a::b", means the current directory.
    if (name.empty())
        return false;
    for (std::string_view word : kShellWords)
        if (word == name)
            return true;
    std::string text(name);
    if (text.find('/') != std::string::npos)
        return is_executable_file(text);
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/bin:/usr/bin";
    while (true) {
        size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        std::string candidate = folder.empty() ? text : std::string(folder) + "/" + text;
        if (is_executable_file(candidate))
            return true;
        if (colon == std::string_view::npos)
            return false;
        folders.remove_prefix(colon + 1);
    }
}

} // namespace kesta::platform
