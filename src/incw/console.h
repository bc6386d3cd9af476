#pragma once
// The console layer: colours, cursor, clearing and scrolling, screen read-back, keys and the
// pager. Everything a script prints reaches standard output through here, so that the screen
// model behind cursor queries and read-back sees it. Coordinates are 1-based.
//
// The screen model is a grid of cells (character and attribute) the size of the terminal, or
// 80 x 24 when standard output is not a terminal; then only the text itself is written, and
// cursor moves, clears and colours change nothing but the model.

#include "platform/terminal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

struct TextInfo {
    std::uint8_t window_left, window_top, window_right, window_bottom;
    std::uint8_t attribute, zero, max;
    std::uint8_t height, width;
    std::uint8_t cursor_x, cursor_y;
};

// Initialisation and output. Text is tracked cell by cell: it wraps at the width and scrolls at
// the bottom; "\r", "\n" (a new line), "\t" (spaces to the next multiple of 8) and "\b" move
// the cursor; UTF-8 characters take one cell (two for wide ones); escape sequences in the text
// pass to the terminal without moving the model's cursor.
bool console_init();
bool console_initialised();
bool SafeWriteFile(std::string_view text);
int console_write(std::string_view text);
[[gnu::format(printf, 1, 2)]] int console_printf(const char* format, ...);
void console_close();
void console_flush(); // hands everything written so far to standard output
// Text something else has already shown on the terminal (a line editor's prompt and echo): the
// screen model takes it, nothing is written.
void console_follow(std::string_view text);

// While a DiagnosticScope lives, what the console writes is a diagnostic (an error report, a
// warning, a finding of the source checks) and goes to standard error: standard output is
// flushed first, so both keep their order when they go to one place; "\r\n" becomes "\n";
// the screen model follows the text only when both streams are the same terminal. Scopes nest.
class DiagnosticScope {
public:
    DiagnosticScope();
    ~DiagnosticScope();
    DiagnosticScope(const DiagnosticScope&) = delete;
    DiagnosticScope& operator=(const DiagnosticScope&) = delete;
};
// How many diagnostics have been written so far (a scope that wrote anything counts once).
unsigned console_diagnostic_count();

// Colours. The default attribute 7 is restored after every temporary change.
int colour_value(std::string_view text);
int background_value(std::string_view text);
void set_text_attr(int attribute);
void reset_colour();
int get_text_attr();
void set_foreground(int value);
void set_background(int value);

// Screen and cursor.
int screen_width();
int screen_height();
int get_text_info(TextInfo* info);
int cursor_x();
int cursor_y();
void gotoxy(int x, int y);
void clear_screen(int fill, int attribute);
void clear_to_eol(int fill);
void hide_cursor();
void show_cursor();
bool cursor_visible();
int cursor_size(); // as a percentage of the cell, 25 at start
void scroll_area(int x, int y, int w, int h, int n);
// First 4000 cells from the top-left, trailing spaces removed, "\r\n" before every 80th
// character; empty when nothing can be read.
std::string read_screen();

// Window operations; a terminal has no window handle, so they fail (0). window_visible is 1
// while the console draws on a terminal.
int window_maximize();
int window_minimize();
int window_restore();
int window_show();
int window_hide();
int window_visible();
int window_fullscreen();
int window_borders(int on);
int window_center();
void set_title(std::string_view title);
std::string get_title(); // the last title set; a terminal's own title cannot be read back
void reset_title(); // the title "Kesta"

// Keyboard. Codes as the runtime reads them: 224 (or 0 for F1..F10) introduces an extended key
// whose code the next read gives. When standard input is not a terminal, its bytes are the keys
// and the end of input reads as Escape (27), again and again.
int wait_key(std::string_view prompt, bool newline); // drops keys typed ahead first
int wait_key_prompt(std::string_view prompt);
bool key_waiting();
int read_key(); // waits
int poll_key(int timeout_ms); // the next key, or -1 when none comes in time
void flush_keys(); // drops keys typed ahead on a terminal

// Pager: shows the lines, clearing the screen first. With `title`, line 0 is a bar of 79
// columns in title_attribute | 15. With `paged`, it stops after every (screen height - 2) lines
// at "-- More (PgUp, PgDn, Home, End, Esc quits) --" and at the end at "-- End - ESC to Close --".
// With search terms, lines go through the highlighting line printer (terms in colour 11 on the
// background `highlight`). Returns 27 when ended with Escape, else 0.
int page_lines(const std::vector<std::string>& lines, int title_attribute,
    const std::vector<std::string>& terms, int highlight, bool paged, bool title);

// The highlighting line printer the pager uses, installed by the debugging layer: with `reset`
// it forgets its state and prints nothing; otherwise it prints the line and a line end.
using HighlightPrinter = void (*)(bool reset, const std::vector<std::string>& keywords, std::string_view text,
    bool mark_line_ends, int keyword_attribute, int background, int string_attribute);
void set_highlight_printer(HighlightPrinter printer);
HighlightPrinter highlight_printer(); // nullptr while none is installed

// Tests: the console on a screen model of its own. Output goes to `sink` (with escape
// sequences when `ansi`); keys come from `keys` (none: every read is the end of input).
struct ConsoleTarget {
    int width = 80;
    int height = 24;
    bool ansi = false;
    std::function<bool(std::string_view)> sink;
    std::function<bool(std::string_view)> diagnostics; // none: diagnostics go to `sink` with the rest
    std::unique_ptr<platform::KeyInput> keys;
};
void console_attach(ConsoleTarget target);
void console_detach(); // back to the process's own terminal
// What the model holds at column x, row y (1-based): the character's bytes ("" for the right
// half of a wide character) and its attribute.
std::string screen_cell(int x, int y);
int screen_cell_attribute(int x, int y);

} // namespace kesta
