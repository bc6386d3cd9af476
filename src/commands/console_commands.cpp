// Console commands: cursor, colours, clearing, boxes, keys, line input, message and input boxes,
// the clipboard, sounds, the logo and the shell prompt. On a terminal the Windows facilities
// are stood in for: a message box is drawn in text, an input box is a prompt, the clipboard is
// kept by the process (and offered to the terminal), a beep is the terminal bell.

#include "commands/message_box.h"
#include "incw/base64.h"
#include "incw/strings.h"
#include "commands/registry.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "platform/desktop.h"
#include "platform/terminal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kesta {

namespace {

    namespace keys = platform::keys;

    // Only the first prefix.size() characters are compared, so "-quiet" and "-Q" both match "-q";
    // a text shorter than the prefix never matches.
    bool starts_with_nocase(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
    }

    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // A foreground given as a number keeps its low 4 bits; a name goes through colour_value.
    int foreground_word(std::string_view word)
    {
        // A word counts as a number when it starts with a digit, or with a sign followed by more
        // characters, so "-" alone or "red" goes to the name lookup; "12" keeps 12 & 15 = 12, and
        // "20" wraps to 4.
        if (!word.empty() && (is_digit(word[0]) || ((word[0] == '-' || word[0] == '+') && word.size() > 1)))
            return atol32(word) & 15;
        return colour_value(word);
    }

    // A background given as a number n is (n AND 15) x 16; a name goes through background_value.
    int background_word(std::string_view word)
    {
        // Uses the same number test as foreground_word: "3" gives 48 and "17" gives (17 & 15) x 16
        // = 16, so the value sits in the high nibble and can be ORed with a foreground.
        if (!word.empty() && (is_digit(word[0]) || ((word[0] == '-' || word[0] == '+') && word.size() > 1)))
            return (atol32(word) & 15) * 16;
        return background_value(word);
    }

    // Box-drawing characters of the console's code page, as the terminal shows them.
    std::string glyph(unsigned char cp437) { return platform::cp437_to_utf8(cp437); }

    // A count of zero or below gives an empty string.
    std::string repeat(const std::string& piece, int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += piece;
        return out;
    }

    // The bell, only where a terminal can ring it: redirected output gets no stray byte.
    void ring_bell()
    {
        if (platform::stdout_is_ansi_terminal())
            console_write("\a");
    }

    // Keys are typed by a person (standard input is a terminal), not read from a file or pipe.
    bool keys_interactive() { return platform::stdin_is_terminal(); }

    // ---------------------------------------------------------------------------------------------
    // Cursor, colours, clearing

    constexpr long long kLargestCoordinate = 32767; // a console column or row is a 16-bit number

    // Reads a column or row word for `command`: below 1 counts as 1; past the largest coordinate
    // it is reported. Returns a code.
    int read_coordinate(Interp* interp, const char* command, std::string_view word, int& value)
    {
        // The lower bound is the smallest 64-bit value, so every negative number passes and is
        // raised to 1 below; only values above 32767, or words read_checked does not accept, are
        // reported. For example, "0" gives 1 and "40000" gives the error.
        CheckedInteger number = read_checked(word, INT64_MIN, kLargestCoordinate);
        if (!number.ok) {
            std::string w(word);
            return report_error(interp, "%s: Integer '%s' out of range\n", command, w.c_str());
        }
        // Clamping after the check keeps the value in 1..32767, so the cast to int loses nothing.
        value = static_cast<int>(std::max<long long>(number.value, 1));
        return Ok;
    }

    // gotoxy x y ('gotoxy 5, 3' works: the comma ends the number)
    int kestaCommandGotoXY(Interp* interp, int, char** argv, void*)
    {
        // The column is read before the row, so a bad column is reported first, and the cursor
        // does not move when either word fails.
        int x = 1, y = 1;
        if (int code = read_coordinate(interp, argv[0], argv[1], x); code != Ok)
            return code;
        if (int code = read_coordinate(interp, argv[0], argv[2], y); code != Ok)
            return code;
        gotoxy(x, y);
        return Ok;
    }

    // textcolor ?fg? ?bg?
    int kestaCommandTextColor(Interp*, int argc, char** argv, void*)
    {
        // No arguments restore attribute 7 and one word sets only the foreground. A "-" in either
        // place changes only the other half. Two words are combined: if background_value gives 16
        // and colour_value gives 14, the attribute is 30.
        if (argc == 1) {
            set_text_attr(7);
        } else if (argc == 2) {
            set_foreground(colour_value(argv[1]));
        } else if (std::string_view(argv[1]) == "-") {
            set_background(background_value(argv[2]));
        } else if (std::string_view(argv[2]) == "-") {
            set_foreground(colour_value(argv[1]));
        } else {
            set_text_attr((background_value(argv[2]) | colour_value(argv[1])) & 0xFF);
        }
        console_init();
        return Ok;
    }

    // cls ?fill? ?colour?
    int kestaCommandCls(Interp*, int argc, char** argv, void*)
    {
        int fill = ' ';
        // The fill is the first byte of a word that does not start with '-', so "cls #" fills with
        // '#' while "cls - blue" keeps spaces but still takes the colour.
        if (argc >= 2 && argv[1][0] != '\0' && argv[1][0] != '-')
            fill = static_cast<unsigned char>(argv[1][0]);
        // Without a colour the screen is cleared grey on black (7, which a terminal shows in its own
        // default colours) rather than black on black (0): the same on a dark screen, and a light one
        // is not blacked out.
        int attribute = argc >= 3 ? colour_value(argv[2]) : 7;
        clear_screen(fill, attribute);
        return Ok;
    }

    int kestaCommandClrEol(Interp*, int, char**, void*)
    {
        clear_to_eol(' ');
        return Ok;
    }

    // newline ?n?: |n| line breaks
    int kestaCommandNewline(Interp*, int argc, char** argv, void*)
    {
        // The atol32 result is widened before llabs, so the most negative 32-bit value cannot
        // overflow; a negative count writes as many breaks as its magnitude.
        long long count = argc >= 2 ? std::llabs(static_cast<long long>(atol32(argv[1]))) : 1;
        std::string chunk;
        while (count > 0) {
            // At most 512 breaks go to each console_write, so a large count never builds one huge
            // string; a count of 1300 goes out as 512, 512 and 276.
            long long now = std::min<long long>(count, 512);
            chunk.clear();
            for (long long i = 0; i < now; ++i)
                chunk += "\r\n";
            console_write(chunk);
            count -= now;
        }
        return Ok;
    }

    // box x y w h ?fg? ?bg? ?-solid? ?-nofill?
    int kestaCommandBox(Interp* interp, int argc, char** argv, void*)
    {
        int x = 1, y = 1;
        if (int code = read_coordinate(interp, argv[0], argv[1], x); code != Ok)
            return code;
        if (int code = read_coordinate(interp, argv[0], argv[2], y); code != Ok)
            return code;
        // Width and height are kept to 0..256: negatives become 0, and anything above 255 becomes
        // 256.
        auto size = [](const char* word) {
            long long value = read_checked(word).value;
            return value > 255 ? 256 : static_cast<int>(std::max(0LL, value));
        };
        int w = size(argv[3]);
        int h = size(argv[4]);
        bool solid = false, nofill = false;
        int foreground = 7, background = 0;
        // The options may come in any order after the four numbers. A colour word counts only at
        // position 5 (foreground) or 6 (background), and only if it does not start with '-'; other
        // words are ignored.
        for (int i = 5; i < argc; ++i) {
            std::string_view word = argv[i];
            if (equal_nocase(word, "-solid"))
                solid = true;
            else if (equal_nocase(word, "-nofill"))
                nofill = true;
            else if (i == 5 && !word.starts_with('-'))
                foreground = foreground_word(word);
            else if (i == 6 && !word.starts_with('-'))
                background = background_word(word);
        }
        const std::string block = glyph(219);
        // A zero width draws a vertical line h cells tall and a zero height a horizontal line w
        // cells wide, both in the current colours because set_text_attr has not run yet; when both
        // are zero, nothing is drawn.
        if (w == 0 || h == 0) { // a line, or nothing
            if (w == 0 && h > 0) {
                std::string cell = solid ? block : glyph(186);
                for (int i = 0; i < h; ++i) {
                    gotoxy(x, y + i);
                    console_write(cell);
                }
            } else if (h == 0 && w > 0) {
                gotoxy(x, y);
                console_write(repeat(solid ? block : glyph(205), w));
            }
            return Ok;
        }
        // Any other box is at least 3 x 3, so each edge row has two corners and at least one cell
        // between them; "box 1 1 1 5" draws a 3 x 5 box.
        w = std::max(w, 3);
        h = std::max(h, 3);
        // Numeric words give a foreground in 0..15 and a background that is a multiple of 16, so
        // the OR forms one attribute.
        set_text_attr(foreground | background);
        const std::string side = solid ? block : glyph(186);
        const std::string across = solid ? block : glyph(205);
        gotoxy(x, y);
        console_write((solid ? block : glyph(201)) + repeat(across, w - 2) + (solid ? block : glyph(187)));
        for (int row = 1; row < h - 1; ++row) {
            gotoxy(x, y + row);
            // With -nofill only the two side cells of each inner row are written and the inside
            // keeps what was there; otherwise the row is overwritten with spaces in the box
            // colours.
            if (nofill) {
                console_write(side);
                gotoxy(x + w - 1, y + row);
                console_write(side);
            } else {
                console_write(side + std::string(static_cast<size_t>(w - 2), ' ') + side);
            }
        }
        gotoxy(x, y + h - 1);
        console_write((solid ? block : glyph(200)) + repeat(across, w - 2) + (solid ? block : glyph(188)));
        // Restores the colours after drawing so later output does not inherit the box attribute.
        reset_colour();
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // console and screen

    // console subcommand ?args?
    int kestaCommandConsole(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view sub = argv[1];
        auto is = [&](std::string_view name) { return equal_nocase(sub, name); };
        if (is("hide")) {
            window_hide();
            set_result(interp, "1");
        } else if (is("show")) {
            window_show();
            set_result(interp, "1");
        } else if (is("hidden")) {
            set_result_int(interp, window_visible() ? 1 : 0); // 1 while visible, as it always was
        } else if (is("setfocus")) {
            window_hide();
            window_show();
            window_restore();
            set_result(interp, "1");
        } else if (is("move")) {
            if (argc < 3)
                return report_error(interp, "%s %s: Invalid command\n", argv[0], argv[1]);
            set_result(interp, "1"); // a terminal window is not ours to move
        } else if (is("maximize")) {
            window_maximize();
            set_result(interp, "1");
        } else if (is("minimize")) {
            window_minimize();
            set_result(interp, "1");
        } else if (is("fullscreen")) {
            set_result_int(interp, window_fullscreen());
        } else if (is("center")) {
            window_center();
            set_result(interp, "1");
        } else if (is("noborders")) {
            window_borders(0);
            set_result(interp, "1");
        } else if (is("borders")) {
            window_borders(1);
            set_result(interp, "1");
        } else if (is("scroll") && argc >= 6) {
            // Scroll needs the four area numbers in argv[2..5], and an optional sixth word gives
            // the count, which defaults to 1. With fewer words, and likewise set_title without
            // text, the chain falls through to the invalid-command error.
            int n = argc >= 7 ? atol32(argv[6]) : 1;
            scroll_area(atol32(argv[2]), atol32(argv[3]), atol32(argv[4]), atol32(argv[5]), n);
        } else if (is("get_title")) {
            // The title is cut to 256 characters.
            set_result(interp, get_title().substr(0, 256));
        } else if (is("set_title") && argc >= 3) {
            set_title(argv[2]);
            set_result(interp, "1");
        } else if (is("close")) {
            console_close();
            set_result(interp, "0");
        } else if (is("showcursor")) {
            show_cursor();
            set_result(interp, "0");
        } else if (is("hidecursor")) {
            hide_cursor();
            set_result(interp, "0");
        } else if (is("width")) {
            set_result_int(interp, screen_width());
        } else if (is("height")) {
            set_result_int(interp, screen_height());
        } else if (is("attribute") || is("curx") || is("cury")) {
            // A cursor column or row of 0 or below is reported as a failure with result 0, while
            // the attribute is returned whatever its value.
            int value = is("attribute") ? get_text_attr() : is("curx") ? cursor_x() : cursor_y();
            if (value <= 0 && !is("attribute")) {
                set_result(interp, "0");
                return report_error(interp, "%s %s: Failed\n", argv[0], argv[1]);
            }
            set_result_int(interp, value);
        } else {
            return report_error(interp, "%s: Invalid command '%s'\n", argv[0], argv[1]);
        }
        return Ok;
    }

    // screen width|height: pixels
    int kestaCommandScreen(Interp* interp, int, char** argv, void*)
    {
        std::string_view sub = argv[1];
        if (sub != "width" && sub != "height")
            return report_error(interp, "%s %s: Invalid subcommand\n", argv[0], argv[1]);
        platform::PixelSize size = platform::terminal_pixel_size();
        // For example, an 80 x 25 screen with no pixel size reported gives 640 x 400.
        if (size.width <= 0 || size.height <= 0) // not reported: cells of 8 x 16 pixels
            size = { screen_width() * 8, screen_height() * 16 };
        set_result_int(interp, sub == "width" ? size.width : size.height);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Keys

    // inkey ?-flush?
    int kestaCommandInkey(Interp* interp, int argc, char** argv, void*)
    {
        // -flush is recognised only as the sole argument and only in lower case; any other
        // argument is ignored.
        if (argc == 2 && std::string_view(argv[1]) == "-flush") {
            flush_keys();
            set_result(interp, "");
            return Ok;
        }
        // Never blocks: the result is 0 when no key is waiting.
        set_result_int(interp, key_waiting() ? read_key() : 0);
        return Ok;
    }

    // getkey ?-integer? ?-lower? ?-upper?
    int kestaCommandGetKey(Interp* interp, int argc, char** argv, void*)
    {
        bool integer = false, lower = false, upper = false;
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            integer |= equal_nocase(word, "-integer");
            lower |= equal_nocase(word, "-lower");
            upper |= equal_nocase(word, "-upper");
        }
        int key = read_key(); // the second code of an extended key stays for the next read
        bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
        // Case folding always applies to letters, and applies to any key when -integer is absent;
        // with -integer, a non-letter code passes unchanged. -lower wins when both are given, so
        // 'Q' with -lower gives "q", or 113 with -integer.
        if (lower && (letter || !integer))
            key = key >= 'A' && key <= 'Z' ? key + 32 : key;
        else if (upper && (letter || !integer))
            key = key >= 'a' && key <= 'z' ? key - 32 : key;
        if (integer)
            set_result_int(interp, key);
        else if (key == 0)
            set_result(interp, ""); // the prefix byte 0 ends the one-byte text at once
        else
            set_result(interp, std::string(1, static_cast<char>(key)));
        return Ok;
    }

    // waitkey ?ms? | waitkey -flush
    int kestaCommandWaitKey(Interp* interp, int argc, char** argv, void*)
    {
        if (argc >= 2 && std::string_view(argv[1]) == "-flush") {
            flush_keys();
            set_result(interp, "");
            return Ok;
        }
        // A negative timeout becomes 0, and without an argument the wait is 1000 ms; a negative
        // poll_key result, meaning no key, is reported as 0.
        int ms = argc >= 2 ? std::max(0, atol32(argv[1])) : 1000;
        int key = poll_key(ms);
        set_result_int(interp, key < 0 ? 0 : key);
        return Ok;
    }

    // pause ?prompt? ?-q?
    int kestaCommandPause(Interp* interp, int argc, char** argv, void*)
    {
        bool quiet = false;
        // Any word starting with -q, in any case and any position, selects quiet mode; in that
        // mode no prompt is shown, otherwise the first word is the prompt.
        for (int i = 1; i < argc; ++i)
            quiet |= starts_with_nocase(argv[i], "-q");
        if (quiet) {
            // Pending output is flushed first so it is on screen before the wait begins.
            console_flush();
            while (!key_waiting()) // the key stays for the next read
                platform::sleep_milliseconds(10);
        } else {
            wait_key_prompt(argc >= 2 ? std::string_view(argv[1]) : "Press a key...");
        }
        set_result(interp, "");
        return Ok;
    }

    // The one-line editor of `input` and `inputbox`, at the cursor.
    struct LineEdit {
        std::string text;
        int key = 0; // the key that ended the edit; 15104 for F1
    };

    // Reads keys until one ends the edit: F1, F10 (as Escape), Enter, Tab, Escape, 3 or 26.
    // Backspace and 127 delete the last character, or ring the bell when the text is empty. Bytes
    // 32..255 are appended up to capacity and echoed as '*' in password mode. The initial text is
    // echoed but not checked against capacity.
    LineEdit edit_line(size_t capacity, bool password, std::string initial = {})
    {
        LineEdit edit;
        edit.text = std::move(initial);
        if (!edit.text.empty())
            console_write(password ? std::string(edit.text.size(), '*') : edit.text);
        while (true) {
            int key = read_key();
            // A Function or Extended prefix is always followed by a second code, which is consumed
            // here so it is never taken as typed text.
            if (key == keys::Function || key == keys::Extended) {
                int code = read_key();
                if (key == keys::Function && code == keys::F1) {
                    edit.key = keys::F1 << 8;
                    return edit;
                }
                if (key == keys::Function && code == 68) { // F10 counts as Escape
                    edit.key = keys::Escape;
                    return edit;
                }
                continue; // other extended keys are ignored
            }
            if (key == keys::Enter || key == keys::Tab || key == keys::Escape || key == 3 || key == 26) {
                edit.key = key;
                return edit;
            }
            if (key == keys::Backspace || key == 127) {
                if (edit.text.empty()) {
                    ring_bell();
                } else {
                    edit.text.pop_back();
                    console_write("\b \b");
                }
                continue;
            }
            // Other control codes and values above 255 are dropped without a bell.
            if (key < 32 || key > 255)
                continue;
            if (edit.text.size() < capacity) {
                edit.text += static_cast<char>(key);
                console_write(password ? std::string("*") : std::string(1, static_cast<char>(key)));
            } else {
                ring_bell();
            }
        }
    }

    // input ?width? ?default? ?-f colour? ?-b colour? ?-var name? ?-password? ?-crlf?
    int kestaCommandInput(Interp* interp, int argc, char** argv, void*)
    {
        // Width and default are positional only while they do not start with '-'. The width is
        // clamped to 1..1024, so "input 5000" gives 1024 and "input 0" gives 1.
        auto dashed = [&](int i) { return i < argc && argv[i][0] == '-'; };
        int width = 30;
        std::string shown;
        if (argc >= 2 && !dashed(1)) {
            width = std::clamp(atol32(argv[1]), 1, 1024);
            if (argc >= 3 && !dashed(2))
                shown = argv[2];
        }
        int foreground = 7, background = 0;
        const char* variable = nullptr;
        bool password = false, crlf = false;
        // The option loop scans again from argv[1]; a positional width or default matches none of
        // the options and is skipped.
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            bool has_value = i + 1 < argc;
            if (equal_nocase(word, "-f") && has_value)
                foreground = foreground_word(argv[++i]);
            else if (equal_nocase(word, "-b") && has_value)
                background = background_word(argv[++i]);
            else if (equal_nocase(word, "-var") && has_value)
                variable = argv[++i];
            else if (equal_nocase(word, "-password"))
                password = true;
            else if (equal_nocase(word, "-crlf"))
                crlf = true;
        }
        int x = cursor_x(), y = cursor_y();
        set_text_attr(foreground | background);
        std::string field = shown.substr(0, static_cast<size_t>(width)); // shown only, not typed
        field.resize(static_cast<size_t>(width), ' ');
        console_write(field);
        gotoxy(x, y);
        // Typing is limited to the smaller of the field width and 255.
        LineEdit edit = edit_line(std::min<size_t>(static_cast<size_t>(width), 255), password);
        int key = edit.key;
        // An edit that ends empty with any key other than Escape or 3, such as Enter or F1 on an
        // empty field, is recorded as '\n', so -var receives 10.
        if (key != keys::Escape && key != 3 && edit.text.empty())
            key = '\n';
        // A non-empty edit ended by F1, Escape, 3 or 26 gives an empty result; -var still receives
        // the key code either way.
        bool taken = key == keys::Enter || key == '\n' || key == keys::Tab;
        reset_colour();
        if (crlf)
            console_write("\r\n");
        if (variable) {
            // The variable receives the key code as decimal text; a failure to set it turns the
            // whole command into an error.
            if (int code = set_var(interp, variable, std::to_string(key)); code != Ok)
                return Error;
        }
        set_result(interp, taken ? edit.text : std::string());
        return Ok;
    }

    // inputbox ?prompt? ?title? ?default? ?-x n? ?-y n? ?-w n? ?-h n? ?-password?: a prompt line
    int kestaCommandInputBox(Interp* interp, int argc, char** argv, void*)
    {
        std::vector<std::string_view> positional;
        bool password = false;
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            // These options take a value, which is skipped unread; if the option is the last word,
            // the loop condition ends the scan.
            if (word == "-x" || word == "-y" || word == "-w" || word == "-h") {
                ++i; // placement and size belong to a window; a prompt line has neither
            } else if (word == "-password") {
                password = true;
            } else if (word.starts_with('-')) {
                // Any other word starting with '-' is an error, so a prompt, title or default
                // cannot begin with '-'.
                return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[i]);
            } else {
                positional.push_back(word);
            }
        }
        std::string_view prompt = positional.size() > 0 ? positional[0] : "Enter input:";
        std::string_view title = positional.size() > 1 ? positional[1] : "Input";
        std::string_view initial = positional.size() > 2 ? positional[2] : "";
        // Starts on a fresh line when the cursor is not in column 1.
        if (cursor_x() > 1)
            console_write("\r\n");
        std::string line;
        if (!title.empty())
            line.append("[").append(title).append("] ");
        line.append(prompt).append(" ");
        console_write(line);
        // The default is cut to 255 characters and echoed, and editing continues from its end.
        LineEdit edit = edit_line(255, password, std::string(initial.substr(0, 255)));
        console_write("\r\n");
        // Only Escape and 3 cancel; Enter, Tab, 26 and F1 all return the typed text.
        bool cancelled = edit.key == keys::Escape || edit.key == 3;
        set_result(interp, cancelled ? std::string() : edit.text);
        return Ok;
    }

    // msgbox text ?title? ?flags?: a box drawn in text; the answer is the chosen button's code
    int kestaCommandMsgBox(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        // Empty text returns 0 without drawing anything or waiting for a key.
        if (text.empty()) {
            set_result(interp, "0");
            return Ok;
        }
        std::string_view title = argc >= 3 && std::string_view(argv[2]) != "-" ? argv[2] : "";
        title = title.substr(0, 64);
        // The flags word is read as a 64-bit number and then taken as unsigned long.
        unsigned long flags = argc >= 4 ? static_cast<unsigned long>(atol64(argv[3])) : 65600;
        MessageBox box = message_box_for(flags);
        // Lines are laid out for one column less than the screen width.
        std::vector<std::string> lines = message_box_lines(box, title, text, screen_width() - 1);
        if (cursor_x() > 1)
            console_write("\r\n");
        for (const std::string& line : lines)
            console_write(line + "\r\n");
        int code = 0;
        if (!keys_interactive()) {
            code = box.buttons[box.selected].code; // nobody to press a key: the default button
        } else {
            // After printing, the cursor is on the row below the box. The redraw puts the buttons
            // two rows above that, just over the bottom border. The inner width is the last line's
            // width minus the two border glyphs and two spaces written around the button row.
            int end_row = cursor_y();
            int button_row = end_row - 2;
            int inner = static_cast<int>(text_columns(lines.back())) - 4;
            // Loops until message_box_key returns a non-zero code; a key that only moves the
            // selection redraws the button row in place.
            while (code == 0) {
                int key = read_key();
                bool extended = key == keys::Function || key == keys::Extended;
                if (extended)
                    key = read_key();
                size_t before = box.selected;
                code = message_box_key(box, key, extended);
                if (box.selected != before) {
                    gotoxy(1, button_row);
                    console_write(glyph(186) + " " + message_box_button_row(box, inner) + " " + glyph(186));
                }
            }
            // Puts the cursor back below the box after any redraw.
            gotoxy(1, end_row);
        }
        set_result_int(interp, code);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Clipboard

    // The process keeps the clipboard; a terminal is handed a copy (OSC 52) where it takes one.
    void store_clipboard(std::string_view text, bool append)
    {
        // Appending joins the text onto the process copy. The whole resulting value, not just the
        // new text, goes into the OSC 52 sequence, base64-encoded and ended by BEL.
        std::string value = append ? platform::clipboard_text() + std::string(text) : std::string(text);
        platform::set_clipboard_text(value);
        if (platform::stdout_is_ansi_terminal())
            console_write("\x1b]52;c;" + base64_encode(value) + "\a");
    }

    // clipboard get | clear | isempty | printscreen | gettext ?-append? | set text ?-append?
    int kestaCommandClipboard(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view sub = argv[1];
        if (equal_nocase(sub, "get")) {
            set_result(interp, platform::clipboard_text());
        } else if (equal_nocase(sub, "clear")) {
            if (!platform::clipboard_text().empty())
                platform::set_clipboard_text("");
        } else if (equal_nocase(sub, "isempty")) {
            set_result(interp, platform::clipboard_text().empty() ? "1" : "0");
        } else if (equal_nocase(sub, "printscreen")) {
            store_clipboard(read_screen(), false); // the screen's text in place of its picture
        } else if (equal_nocase(sub, "gettext")) {
            std::string screen = read_screen();
            bool append = argc >= 3 && std::string_view(argv[2]) == "-append";
            // An empty screen leaves the clipboard unchanged, and the result is still set to it.
            if (!screen.empty())
                store_clipboard(screen, append);
            set_result(interp, screen);
        } else {
            // Any other subcommand word, "set" included, is treated as set: "clipboard foo bar"
            // stores "bar". -append is matched only in lower case.
            if (argc < 3)
                return wrong_args(interp, argc, argv);
            bool append = argc >= 4 && std::string_view(argv[3]) == "-append";
            store_clipboard(argv[2], append);
            set_result(interp, "1");
        }
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Sounds, events, logo, prompt

    // beep ?frequency? ?duration?: the terminal bell, lasting as long as the beep would
    int kestaCommandBeep(Interp* interp, int argc, char** argv, void*)
    {
        int duration = 200;
        // The frequency word is not used. The duration is the second word unless it is "-", and
        // negatives become 0.
        if (argc >= 3 && std::string_view(argv[2]) != "-")
            duration = std::max(0, atol32(argv[2]));
        ring_bell();
        // Flushed before sleeping so the bell goes out before the pause rather than after it.
        console_flush();
        platform::sleep_milliseconds(duration);
        set_result(interp, "");
        return Ok;
    }

    // play_wav file ?-loop? | play_wav -var name ?-loop?
    int kestaCommandPlayWav(Interp* interp, int argc, char** argv, void*)
    {
        bool loop = false;
        const char* variable = nullptr;
        // -loop and -var may appear anywhere; a -var with no following name is not taken as an
        // option.
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-loop")
                loop = true;
            else if (word == "-var" && i + 1 < argc)
                variable = argv[++i];
        }
        bool started = false;
        if (variable) {
            Var* var = kestaGetVar(interp, variable);
            // The variable must exist and, after links are followed, be of type VarAuto. Its value
            // is decoded with base64_decode_loose, and decoded data that comes out empty is an
            // error.
            if (!var || resolve_link(var)->type != VarAuto)
                return report_error(interp, "%s: Invalid variable '%s'\n", argv[0], variable);
            std::string data = base64_decode_loose(var_value(interp, var));
            if (data.empty())
                return report_error(interp, "%s: Invalid variable contents '%s'\n", argv[0], variable);
            started = platform::play_sound_data(data, loop);
        } else if (std::string_view(argv[1]) == "-var") {
            return wrong_args(interp, argc, argv);
        } else {
            started = platform::play_sound_file(argv[1], loop);
        }
        set_result(interp, started ? "1" : "0");
        return Ok;
    }

    int kestaCommandStopWav(Interp* interp, int, char**, void*)
    {
        platform::stop_sound();
        set_result(interp, "1");
        return Ok;
    }

    // doevents ?count? ?-sleep?: a terminal has no window messages; output is handed on
    int kestaCommandDoEvents(Interp*, int argc, char** argv, void*)
    {
        // A negative count becomes 0, which does nothing. -sleep is searched for only from the
        // second word on, so the count must come first.
        long count = argc >= 2 ? std::max(0, atol32(argv[1])) : 1;
        bool sleep = false;
        for (int i = 2; i < argc; ++i)
            sleep |= std::string_view(argv[i]) == "-sleep";
        for (long i = 0; i < count; ++i) {
            console_flush();
            if (sleep)
                platform::sleep_milliseconds(10);
        }
        return Ok;
    }

    // The logo's lines, with backslashes doubled for unescape_controls.
    constexpr std::string_view kLogo[] = {
        " _  __        _",
        "| |/ /___ ___| |_ __ _",
        "| ' </ -_|_-<  _/ _` |",
        "|_|\\\\_\\\\___/__/\\\\__\\\\__,_|",
    };

    // logo ?fg? ?bg? ?x? ?y? ?-shade colour?
    int kestaCommandLogo(Interp* interp, int argc, char** argv, void*)
    {
        std::vector<std::string_view> positional;
        int shade = -1;
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-shade") {
                if (i + 1 < argc)
                    shade = colour_value(argv[++i]);
            } else {
                positional.push_back(word);
            }
        }
        auto given = [&](size_t i) { return i < positional.size() && positional[i] != "-"; };
        // given treats a missing word or "-" as absent, so "logo - - 10 5" keeps colour 14 but
        // places the logo at 10, 5.
        int colour = given(0) ? colour_value(positional[0]) : 14; // the background word is accepted, unused
        // Without x and y the logo starts at the cursor. Each line is placed by gotoxy one row
        // lower, so no line endings are written.
        int x = cursor_x(), y = cursor_y();
        if (given(2))
            if (int code = read_coordinate(interp, argv[0], positional[2], x); code != Ok)
                return code;
        if (given(3))
            if (int code = read_coordinate(interp, argv[0], positional[3], y); code != Ok)
                return code;
        for (size_t i = 0; i < std::size(kLogo); ++i) {
            std::string line(kLogo[i]);
            // Turns the doubled backslashes in kLogo back into single ones before printing.
            unescape_controls(line);
            gotoxy(x, y + static_cast<int>(i));
            // -shade colours only the fourth line, index 3; the initial -1 means no shade, and
            // then all lines share the main colour.
            set_text_attr(i == 3 && shade >= 0 ? shade : colour);
            console_write(line);
        }
        reset_colour();
        return Ok;
    }

    // prompt ?format? ?-reset?
    int kestaCommandPrompt(Interp*, int argc, char** argv, void*)
    {
        // -reset in any position wins and restores the default format. Otherwise the first word,
        // cut to 255 characters, becomes the format even if it starts with '-'; with no words, the
        // format is unchanged.
        for (int i = 1; i < argc; ++i) {
            if (std::string_view(argv[i]) == "-reset") {
                process().prompt_format = "$u@$h$s$k$g";
                return Ok;
            }
        }
        if (argc >= 2)
            process().prompt_format = std::string(std::string_view(argv[1]).substr(0, 255));
        return Ok;
    }

    // The entries given numbers here are exactly the handlers that read argv without checking argc
    // first: box, clipboard, console, gotoxy, msgbox, play_wav and screen. For example, gotoxy has
    // 3, 3 and reads argv[1] and argv[2].
    const CommandEntry kEntries[] = {
        { "beep", kestaCommandBeep },
        { "box", kestaCommandBox, 5, -1 },
        { "clipboard", kestaCommandClipboard, 2, -1 },
        { "clreol", kestaCommandClrEol },
        { "cls", kestaCommandCls },
        { "console", kestaCommandConsole, 2, -1 },
        { "doevents", kestaCommandDoEvents },
        { "getkey", kestaCommandGetKey },
        { "gotoxy", kestaCommandGotoXY, 3, 3 },
        { "inkey", kestaCommandInkey },
        { "input", kestaCommandInput },
        { "inputbox", kestaCommandInputBox },
        { "logo", kestaCommandLogo },
        { "msgbox", kestaCommandMsgBox, 2, -1 },
        { "newline", kestaCommandNewline },
        { "pause", kestaCommandPause },
        { "play_wav", kestaCommandPlayWav, 2, -1 },
        { "prompt", kestaCommandPrompt },
        { "screen", kestaCommandScreen, 2, 2 },
        { "stop_wav", kestaCommandStopWav },
        { "textcolor", kestaCommandTextColor },
        { "waitkey", kestaCommandWaitKey },
    };

} // namespace

// The entry table has internal linkage and is reachable only through this family.
extern const CommandFamily kConsoleCommands { kEntries };

} // namespace kesta
