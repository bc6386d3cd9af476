#pragma once
// The console layer: colours, cursor, clearing and scrolling, screen read-back, keys and the
// pager. Everything a script prints reaches standard output through here, so that the screen
// model behind cursor queries and read-back sees it. Coordinates are 1-based.

#include <cstdint>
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

// Initialisation and output.
bool console_init();
bool console_initialised();
bool SafeWriteFile(std::string_view text);
int console_write(std::string_view text);
[[gnu::format(printf, 1, 2)]] int console_printf(const char* format, ...);
void console_close();
void console_flush();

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
void scroll_area(int x, int y, int w, int h, int n);
// First 4000 cells from the top-left, trailing spaces removed, "\r\n" before every 80th
// character; empty when nothing can be read.
std::string read_screen();

// Window operations; a terminal can do few of them (0 = failed).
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
std::string get_title();
void reset_title();

// Keyboard. Codes as the runtime reads them: 224 introduces an extended key code.
int wait_key(std::string_view prompt, bool newline);
int wait_key_prompt(std::string_view prompt);
bool key_waiting();
int read_key();

// Pager: returns 27 when ended with Escape, else 0.
int page_lines(const std::vector<std::string>& lines, int title_attribute,
               const std::vector<std::string>& terms, int highlight, bool paged, bool title);

} // namespace kesta
