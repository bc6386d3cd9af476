// The terminal on POSIX systems: termios raw mode for keys, the window size, the cursor report,
// and putting the terminal back when the process is ended by a signal.
#include "platform/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kesta::platform {

namespace {

    // Shared with signal handlers.
    struct termios g_saved_termios;
    // Set while raw mode is on, so restore_terminal_now knows g_saved_termios holds the mode to
    // put back.
    volatile std::sig_atomic_t g_raw_active = 0;
    // Bytes written to standard output when the process ends by a signal or restore_terminal_now
    // runs; g_restore_length counts the valid ones.
    char g_restore[64];
    volatile std::sig_atomic_t g_restore_length = 0;
    // Set by the SIGWINCH handler and cleared by terminal_resized.
    volatile std::sig_atomic_t g_resized = 0;

    // Bytes that arrived while we waited for a cursor report; keys read them first.
    std::string g_typed_ahead;

    // Puts the terminal back, then resets the signal to its default action and raises it again, so
    // the process still ends as that signal would end it.
    void on_ending_signal(int signal)
    {
        restore_terminal_now();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }

    void on_resize(int) { g_resized = 1; }

    // Handlers are installed only where nobody else has one.
    void install_handler(int signal, void (*handler)(int), int flags)
    {
        struct sigaction old;
        // The signal is left alone when its handler cannot be read or is anything but the default,
        // an ignored signal included.
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            return;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = flags;
        sigaction(signal, &action, nullptr);
    }

    void install_ending_handlers()
    {
        // The set is installed once per process, by the first raw mode or restore sequence.
        static bool installed = false;
        if (installed)
            return;
        installed = true;
        for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
            install_handler(signal, on_ending_signal, 0);
    }

    // Changing terminal modes from a background process would stop it.
    bool foreground_terminal() { return isatty(0) && tcgetpgrp(0) == getpgrp(); }

    // False when already raw, not in the foreground, or when reading or setting the mode fails;
    // the old mode is saved before it changes so leave_raw_mode and the signal path can restore
    // it.
    bool enter_raw_mode()
    {
        if (g_raw_active || !foreground_terminal())
            return false;
        struct termios mode;
        if (tcgetattr(0, &mode) != 0)
            return false;
        g_saved_termios = mode;
        install_ending_handlers();
        // No line editing and no echo; Ctrl-C still interrupts.
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        // No flow-control keys and no carriage-return translation, so Enter arrives as the byte
        // the terminal sends.
        mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
        // A read returns as soon as one byte is there, with no timer.
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        if (tcsetattr(0, TCSANOW, &mode) != 0)
            return false;
        g_raw_active = 1;
        return true;
    }

    void leave_raw_mode()
    {
        if (!g_raw_active)
            return;
        tcsetattr(0, TCSANOW, &g_saved_termios);
        g_raw_active = 0;
    }

    using Clock = std::chrono::steady_clock;

    // Milliseconds until the deadline, never negative, in the form poll takes.
    int remaining_ms(Clock::time_point deadline)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left < 0 ? 0 : static_cast<int>(left);
    }

    // Keys from standard input.
    class StandardInputKeys final : public KeyInput {
    public:
        explicit StandardInputKeys(bool terminal)
            : m_terminal(terminal)
        {
        }

        // Returns the next decoded key, waiting up to timeout_ms when none is queued (a negative
        // timeout waits without limit on a terminal); -1 when time runs out, Escape on every call
        // once input has ended and the queue is empty.
        int read(int timeout_ms) override
        {
            if (m_keys.empty())
                fill(timeout_ms);
            if (!m_keys.empty()) {
                int key = m_keys.front();
                m_keys.pop_front();
                return key;
            }
            return m_end ? keys::Escape : -1;
        }

        // Throws away pending terminal input, queued keys, a half-decoded sequence and bytes kept
        // from a cursor report.
        bool discard() override
        {
            if (!m_terminal)
                return false; // piped keys are the script's input, not type-ahead
            if (foreground_terminal())
                tcflush(0, TCIFLUSH);
            m_keys.clear();
            m_decoder = KeyDecoder {};
            g_typed_ahead.clear();
            return true;
        }

    private:
        void fill(int timeout_ms)
        {
            // Bytes kept from a cursor query are decoded first, one at a time, until a key is
            // ready and no sequence is half read.
            while (!g_typed_ahead.empty() && (m_keys.empty() || m_decoder.pending())) {
                m_decoder.feed(static_cast<unsigned char>(g_typed_ahead.front()), m_keys);
                g_typed_ahead.erase(0, 1);
            }
            if (!m_keys.empty() && !m_decoder.pending())
                return;
            if (m_terminal)
                fill_from_terminal(timeout_ms);
            else
                fill_from_stream();
        }

        // Through the runtime's stream, so that other readers of standard input see the same bytes.
        // A pipe is always ready: a key comes, or the end of input, which reads as Escape.
        void fill_from_stream()
        {
            // At the end of input finish turns a half-read sequence into keys, and later calls
            // read nothing more.
            while ((m_keys.empty() || m_decoder.pending()) && !m_end) {
                int c = std::getc(stdin);
                if (c == EOF) {
                    m_end = true;
                    m_decoder.finish(m_keys);
                    break;
                }
                m_decoder.feed(static_cast<unsigned char>(c), m_keys);
            }
        }

        void fill_from_terminal(int timeout_ms)
        {
            // Raw mode lasts only for this read; when it cannot be entered, bytes are read in the
            // terminal's current mode.
            bool raw = enter_raw_mode();
            Clock::time_point deadline
                = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
            while (m_keys.empty() || m_decoder.pending()) {
                // The rest of an escape sequence follows at once; a lone Escape is the key.
                int wait = m_decoder.pending() ? 50 : timeout_ms < 0 ? -1 : remaining_ms(deadline);
                struct pollfd poll_fd {
                    0, POLLIN, 0
                };
                int ready = poll(&poll_fd, 1, wait);
                if (ready < 0) {
                    if (errno == EINTR)
                        continue;
                    m_end = true;
                    break;
                }
                if (ready == 0) {
                    // After a lone ESC byte, 50 ms with nothing more makes finish emit it as the
                    // Escape key.
                    if (m_decoder.pending()) {
                        m_decoder.finish(m_keys);
                        continue;
                    }
                    break; // timed out
                }
                unsigned char bytes[64];
                // Up to 64 bytes at a time, all fed to the decoder, which may queue several keys
                // from them.
                ssize_t count = ::read(0, bytes, sizeof bytes);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0) { // hung up
                    m_end = true;
                    m_decoder.finish(m_keys);
                    break;
                }
                for (ssize_t i = 0; i < count; ++i)
                    m_decoder.feed(bytes[i], m_keys);
            }
            if (raw)
                leave_raw_mode();
        }

        // Whether standard input is a terminal, fixed at construction.
        bool m_terminal;
        // Set once input has ended or poll failed; from then on an empty queue reads as Escape.
        bool m_end = false;
        std::deque<int> m_keys;
        KeyDecoder m_decoder;
    };

    bool stdout_tty()
    {
        // isatty(1) is asked once and cached for the process.
        static const bool tty = isatty(1);
        return tty;
    }

} // namespace

std::unique_ptr<KeyInput> make_standard_input_keys()
{
    return std::make_unique<StandardInputKeys>(isatty(0) != 0);
}

bool stdout_is_terminal() { return stdout_tty(); }
bool stdin_is_terminal() { return isatty(0) != 0; }

bool stderr_is_stdout_terminal()
{
    struct stat out_info, err_info;
    if (!stdout_tty() || !isatty(2) || fstat(1, &out_info) != 0 || fstat(2, &err_info) != 0)
        return false;
    // Both streams must be terminals on the same device; equal st_rdev means one terminal.
    return out_info.st_rdev == err_info.st_rdev;
}

bool stdout_is_ansi_terminal()
{
    if (!stdout_tty())
        return false;
    const char* term = std::getenv("TERM");
    // Only TERM=dumb counts as not ANSI; an unset TERM counts as ANSI.
    return !term || std::strcmp(term, "dumb") != 0;
}

TerminalSize terminal_size()
{
    struct winsize size;
    // Asks output, then input, then error, and returns the first non-zero size; a zero
    // TerminalSize when none gives one.
    for (int fd : { 1, 0, 2 })
        if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
            return { size.ws_col, size.ws_row };
    return {};
}

bool terminal_resized()
{
    static bool installed = false;
    // The SIGWINCH handler is installed on the first call, only when output is a terminal;
    // SA_RESTART lets interrupted calls resume.
    if (!installed) {
        installed = true;
        if (stdout_tty())
            install_handler(SIGWINCH, on_resize, SA_RESTART);
    }
    if (!g_resized)
        return false;
    g_resized = 0;
    return true;
}

// Sends the cursor-position request and waits up to 250 ms in all for the reply, in raw mode so
// the reply is not echoed; positions come back zero-based, and other bytes read meanwhile go to
// g_typed_ahead for the key reader.
bool query_cursor_position(int& column, int& row)
{
    if (!stdout_tty() || !foreground_terminal())
        return false;
    // Buffered output must reach the terminal first, or the position reported would be from before
    // it was written.
    std::fflush(stdout);
    if (!enter_raw_mode())
        return false;
    bool found = false;
    if (::write(1, "\x1b[6n", 4) == 4) {
        std::string reply;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(250);
        while (!found) {
            struct pollfd poll_fd {
                0, POLLIN, 0
            };
            int ready = poll(&poll_fd, 1, remaining_ms(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char bytes[64];
            ssize_t count = ::read(0, bytes, sizeof bytes);
            if (count <= 0)
                break;
            reply.append(bytes, static_cast<size_t>(count));
            // The report is ESC [ row ; column R; anything around it was typed.
            for (size_t start = reply.find("\x1b["); start != std::string::npos && !found;
                 start = reply.find("\x1b[", start + 1)) {
                int r = 0, c = 0, used = 0;
                // %n is set only when the closing R matched, so used > 0 confirms a whole report;
                // "a\x1b[12;40Rb" gives row 11, column 39 and keeps "ab" as typed.
                if (std::sscanf(reply.c_str() + start, "\x1b[%d;%dR%n", &r, &c, &used) == 2 && used > 0) {
                    row = r - 1;
                    column = c - 1;
                    found = true;
                    g_typed_ahead += reply.substr(0, start);
                    g_typed_ahead += reply.substr(start + static_cast<size_t>(used));
                }
            }
        }
        // Without a report every byte read is kept as typed.
        if (!found)
            g_typed_ahead += reply;
    }
    leave_raw_mode();
    return found;
}

bool write_standard_output(std::string_view bytes)
{
    // Output goes through stdio and is flushed at once only on a terminal, so piped output keeps
    // its buffering.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        return false;
    if (stdout_tty())
        return std::fflush(stdout) == 0;
    return true;
}

void flush_standard_output() { std::fflush(stdout); }

void sleep_milliseconds(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void set_terminal_restore_sequence(std::string_view bytes)
{
    // At most 63 bytes are kept; a longer sequence is cut.
    size_t length = bytes.size() < sizeof g_restore ? bytes.size() : sizeof g_restore - 1;
    // The length is zero during the copy, so a signal arriving then writes nothing rather than a
    // half-copied sequence.
    g_restore_length = 0;
    std::memcpy(g_restore, bytes.data(), length);
    g_restore_length = static_cast<std::sig_atomic_t>(length);
    if (length)
        install_ending_handlers();
}

// Runs from signal handlers, so it uses only tcsetattr and write: it restores the saved mode when
// raw mode is on, then writes the restore sequence.
void restore_terminal_now()
{
    if (g_raw_active) {
        tcsetattr(0, TCSANOW, &g_saved_termios);
        g_raw_active = 0;
    }
    if (g_restore_length > 0) {
        ssize_t written = ::write(1, g_restore, static_cast<size_t>(g_restore_length));
        (void)written;
    }
}

} // namespace kesta::platform
