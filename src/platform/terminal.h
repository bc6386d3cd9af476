#pragma once
// The terminal beneath the console layer. Output: console attributes, cursor moves, clears and
// the title become ANSI escape sequences; when standard output is not a terminal only text is
// written. Input: keys read in raw mode and decoded into the codes the runtime library reports
// (224 or 0 introduces an extended key whose code follows).

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kesta::platform {

// Receives the bytes for standard output; false when they could not be written.
using OutputSink = std::function<bool(std::string_view)>;

// Draws on the terminal. In plain mode everything but text() is ignored, so what reaches the
// sink is exactly the text written, in order. Output is buffered until flush().
class TerminalOutput {
public:
    TerminalOutput(OutputSink sink, bool ansi);
    bool ansi() const { return m_ansi; }

    void text(std::string_view bytes);
    void move_cursor(int column, int row); // 0-based
    void set_attribute(int attribute); // sends nothing when the terminal already shows it
    void forget_attribute() { m_attribute = -1; } // the next set_attribute always sends
    void clear_screen(); // in the current attribute; cursor to the top left
    void show_cursor(bool visible);
    void set_title(std::string_view title);
    // Default colours and a visible cursor, as the terminal had them before we drew.
    void restore_defaults();
    bool flush();
    bool buffered() const { return !m_buffer.empty(); }

private:
    OutputSink m_sink;
    bool m_ansi;
    std::string m_buffer;
    int m_attribute = -1; // what the terminal shows; -1 unknown
};

// The select-graphic-rendition sequence for a console attribute (low 4 bits foreground, high 4
// bits background; bit 0 blue, 1 green, 2 red, 3 bright). Grey on black is the terminal's own
// default colours.
std::string attribute_sequence(int attribute);
// A byte of the console's code page 437 (box drawing and the like) as UTF-8.
std::string cp437_to_utf8(unsigned char byte);
// The number of terminal columns a Unicode character takes: 2 for wide East Asian characters
// and emoji, else 1.
int character_columns(char32_t code);

// Key codes as the runtime library's getch reports them.
namespace keys {
    inline constexpr int Backspace = 8;
    inline constexpr int Tab = 9;
    inline constexpr int Enter = 13;
    inline constexpr int Escape = 27;
    inline constexpr int Function = 0; // prefix of F1..F10
    inline constexpr int Extended = 224; // prefix of the cursor block and F11, F12
    inline constexpr int F1 = 59;
    inline constexpr int Home = 71;
    inline constexpr int Up = 72;
    inline constexpr int PageUp = 73;
    inline constexpr int Left = 75;
    inline constexpr int Right = 77;
    inline constexpr int End = 79;
    inline constexpr int Down = 80;
    inline constexpr int PageDown = 81;
    inline constexpr int Insert = 82;
    inline constexpr int Delete = 83;
    inline constexpr int F11 = 133;
    inline constexpr int F12 = 134;
} // namespace keys

// Turns terminal input bytes into key codes. An extended key becomes two codes.
class KeyDecoder {
public:
    void feed(unsigned char byte, std::deque<int>& keys);
    // True while an escape sequence has begun and not ended.
    bool pending() const { return m_state != State::Ground; }
    // No more bytes are coming soon: a held Escape is the Escape key, a cut sequence is dropped.
    void finish(std::deque<int>& keys);

private:
    void sequence_end(unsigned char final_byte, std::deque<int>& keys);
    enum class State { Ground, Escape, Csi, Ss3 };
    State m_state = State::Ground;
    std::string m_parameters;
    bool m_after_cr = false;
};

// Where keys come from.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    // The next key code, waiting up to timeout_ms (-1: as long as it takes); -1 when none came.
    // At the end of input every read gives Escape, so nothing waits forever.
    virtual int read(int timeout_ms) = 0;
    // Drops keys typed ahead; true when it did (a terminal; piped input is kept).
    virtual bool discard() { return false; }
};

// Standard input: a terminal is read in raw mode (no echo, no line editing; Ctrl-C still
// interrupts), anything else byte by byte.
std::unique_ptr<KeyInput> make_standard_input_keys();

// Terminal facts.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};
bool stdout_is_terminal();
bool stdin_is_terminal();
// Standard error and standard output are the same terminal, so text on either moves one cursor.
bool stderr_is_stdout_terminal();
// Standard output is a terminal that understands escape sequences (TERM is not "dumb").
bool stdout_is_ansi_terminal();
TerminalSize terminal_size(); // 0 x 0 when unknown
// True once after the terminal changed size.
bool terminal_resized();
// Asks the terminal where its cursor is (0-based); false when it does not answer in time.
bool query_cursor_position(int& column, int& row);
// Standard output through the runtime's stream (flushed at once on a terminal).
bool write_standard_output(std::string_view bytes);
void flush_standard_output();
void sleep_milliseconds(int milliseconds);
// The bytes that put the terminal's colours and cursor back; sent when the process is ended by
// a signal (interrupt, termination, hang-up) or a fault.
void set_terminal_restore_sequence(std::string_view bytes);
// For fatal paths: leaves raw mode and sends the restore sequence. Async-signal-safe.
void restore_terminal_now();

} // namespace kesta::platform
