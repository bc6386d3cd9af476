/*
 * Plays sounds by spawning an external player as the leader of its own process group, and keeps a
 * clipboard that lives only in the process. All state sits in one function-local DesktopState.
 * Each new sound first stops the previous one: the group gets SIGTERM and is reaped, and any
 * temporary file written for in-memory data is unlinked. play_sound_data writes its bytes to a
 * mkstemp file and then plays that file. The first successful start registers an atexit hook, so a
 * player is stopped when the program exits.
 */
#include "platform/desktop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kesta::platform {

namespace {

    struct DesktopState {
        pid_t player = 0; // the process group playing, 0 when none
        std::string data_file; // a temporary file holding played data
        bool exit_hook = false;
        std::string clipboard;
    };

    DesktopState& desktop()
    {
        static DesktopState state;
        return state;
    }

    // Tries each player name in order against every PATH entry, so a player found in any folder
    // beats the next name. An empty entry stands for the current folder.
    std::string find_player()
    {
        const char* path = std::getenv("PATH");
        if (!path)
            return {};
        static const char* const kPlayers[] = { "aplay", "paplay", "pw-play", "afplay" };
        for (const char* player : kPlayers) {
            std::string_view rest = path;
            while (true) {
                size_t colon = rest.find(':');
                std::string dir(rest.substr(0, colon));
                std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + player;
                if (access(candidate.c_str(), X_OK) == 0)
                    return candidate;
                if (colon == std::string_view::npos)
                    break;
                rest.remove_prefix(colon + 1);
            }
        }
        return {};
    }

    // With `wait` set, polls up to 50 times 10 ms apart (about half a second) before killing the
    // group outright. With `wait` clear, it returns after a single poll.
    void reap(pid_t pid, bool wait)
    {
        for (int tries = 0; tries < 50; ++tries) {
            pid_t done = waitpid(pid, nullptr, WNOHANG);
            // An error other than EINTR, such as no such child, also ends the wait.
            if (done == pid || (done < 0 && errno != EINTR))
                return;
            if (!wait)
                return;
            timespec pause { 0, 10 * 1000000L };
            nanosleep(&pause, nullptr);
        }
        kill(-pid, SIGKILL); // did not end on SIGTERM
        waitpid(pid, nullptr, 0);
    }

    void stop_at_exit() { stop_sound(); }

    bool start_player(const std::string& file, bool loop)
    {
        stop_sound();
        std::string player = find_player();
        struct stat info;
        // Checked before spawning, so a missing or non-regular file gives false instead of a
        // player that fails unseen.
        if (player.empty() || stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        // A loop is a small shell loop, so that stopping the process group stops both.
        std::vector<std::string> words;
        if (loop)
            words = { "/bin/sh", "-c", "while \"$0\" \"$1\"; do :; done", player, file };
        else
            words = { player, file };
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The player's standard streams go to /dev/null, so it neither reads from the terminal nor
        // writes over it.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child lead a new group whose id is its pid, which the kill(-pid) calls
        // in stop_sound and reap rely on.
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = 0;
        // posix_spawn does no PATH search, so argv[0] must be the full path built by find_player,
        // or /bin/sh.
        int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0)
            return false;
        DesktopState& s = desktop();
        s.player = pid;
        if (!s.exit_hook) {
            s.exit_hook = true;
            std::atexit(stop_at_exit); // a looping sound must not outlive the program
        }
        return true;
    }

} // namespace

bool play_sound_file(const std::string& path, bool loop) { return start_player(path, loop); }

bool play_sound_data(std::string_view bytes, bool loop)
{
    stop_sound();
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/kesta-sound-XXXXXX";
    // mkstemp replaces the six X's in place, which is why the string's own buffer is passed to it.
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    bool written = true;
    // Short writes continue from where they stopped and EINTR retries; a zero or failed write
    // stops the loop with `written` false.
    while (!bytes.empty() && written) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            bytes.remove_prefix(static_cast<size_t>(n));
    }
    close(fd);
    if (!written || !start_player(name, loop)) {
        unlink(name.c_str());
        return false;
    }
    // Set only after start_player returns, because its own stop_sound call would otherwise unlink
    // the file just written.
    desktop().data_file = name;
    return true;
}

void stop_sound()
{
    DesktopState& s = desktop();
    if (s.player > 0) {
        // SIGTERM to the negative pid reaches the whole group, so the looping shell and its player
        // stop together.
        kill(-s.player, SIGTERM);
        reap(s.player, true);
        s.player = 0;
    }
    if (!s.data_file.empty()) {
        unlink(s.data_file.c_str());
        s.data_file.clear();
    }
}

const std::string& clipboard_text() { return desktop().clipboard; }

void set_clipboard_text(std::string_view text) { desktop().clipboard.assign(text.data(), text.size()); }

PixelSize terminal_pixel_size()
{
    winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return {};
    // Both values are 0 when the terminal reports only rows and columns.
    return { size.ws_xpixel, size.ws_ypixel };
}

} // namespace kesta::platform
