// The console layer over a screen model. Every write updates the model cell by cell and, on a
// terminal, draws the same thing there, so that cursor queries and read-back agree with what
// the user sees. When standard output is not a terminal the text alone goes out, unchanged.
#include "incw/console.h"

#include "platform/streams.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

namespace kesta {

namespace {

    // Attribute bytes keep the foreground in the low nibble and the background in the high nibble,
    // so 7 is grey on black.
    constexpr int kDefaultAttribute = 7;
    constexpr int kScrolledInAttribute = 8; // rows uncovered by scroll_area
    // SafeWriteFile sends longer texts in pieces of this size, flushing after each piece.
    constexpr size_t kWriteChunk = 52224;
    // console_printf cuts its output to one byte less than this.
    constexpr size_t kPrintfBuffer = 10204;
    // read_screen returns at most this many cells, in rows of kReadScreenRow whatever the real
    // width.
    constexpr int kReadScreenCells = 4000;
    constexpr int kReadScreenRow = 80;

    // A cell holds one character of up to four UTF-8 bytes, or a single raw byte.
    struct Cell {
        char bytes[4] = { ' ', 0, 0, 0 };
        std::uint8_t length = 1; // 0: the right half of a wide character
        std::uint8_t attribute = kDefaultAttribute;
    };

    // Keys for a console with no input: the end of input, which reads as Escape.
    class NoKeys final : public platform::KeyInput {
    public:
        // Every read ends at once, so a wait for a key cannot block.
        int read(int) override { return platform::keys::Escape; }
    };

    // Where text in the middle of an escape sequence stands.
    enum class Escape { None, Start, Csi, Osc, OscEnd };

    // state() holds the only instance, and every function in this file reads and changes it.
    struct ConsoleState {
        bool initialised = false;
        bool attached = false; // a test target instead of the terminal
        bool exit_hook = false;
        int width = 80;
        int height = 24;
        std::vector<Cell> cells;
        int x = 0; // cursor, 0-based
        int y = 0;
        int attribute = kDefaultAttribute;
        bool cursor_visible = true;
        int cursor_size = 25;
        int saved_cursor_size = 0;
        std::string title;
        std::unique_ptr<platform::TerminalOutput> out;
        std::unique_ptr<platform::KeyInput> keys;
        // Keys here are returned by poll_key before anything new is read.
        std::deque<int> peeked_keys; // read by key_waiting, not yet taken
        std::string utf8; // a character whose bytes are still arriving
        // The number of continuation bytes still expected for the character in utf8.
        int utf8_missing = 0;
        Escape escape = Escape::None;
        HighlightPrinter highlighter = nullptr;
        // Diagnostics: while a scope is open `out` writes to standard error and the standard
        // output's writer waits in `waiting_out`.
        enum class Diagnostic { Off, Screen, Direct } diagnostic = Diagnostic::Off; // Direct: past the model
        int diagnostic_depth = 0;
        bool diagnostic_written = false;
        unsigned diagnostics = 0;
        std::unique_ptr<platform::TerminalOutput> waiting_out;
        std::function<bool(std::string_view)> diagnostic_sink; // a test target's

        // Cells are stored row by row, so (column, row) sits at row * width + column; callers keep
        // both inside the model.
        Cell& cell(int column, int row) { return cells[static_cast<size_t>(row) * width + column]; }
        bool ansi() const { return out && out->ansi(); }
    };

    // A function-local static, built on first use.
    ConsoleState& state()
    {
        static ConsoleState console;
        return console;
    }

    // The overlapping top-left rectangle is kept and any new cells are blank. Going from 80x24 to
    // 100x30 keeps the old 80x24 in the corner; the cursor is clamped into the new size.
    void resize_model(ConsoleState& c, int width, int height)
    {
        std::vector<Cell> cells(static_cast<size_t>(width) * height);
        // Before console_init the cell vector is empty, so nothing is copied.
        for (int row = 0; row < std::min(height, c.height) && !c.cells.empty(); ++row)
            for (int column = 0; column < std::min(width, c.width); ++column)
                cells[static_cast<size_t>(row) * width + column] = c.cell(column, row);
        c.cells = std::move(cells);
        c.width = width;
        c.height = height;
        c.x = std::min(c.x, width - 1);
        c.y = std::min(c.y, height - 1);
    }

    void blank_model(ConsoleState& c, int width, int height)
    {
        c.cells.assign(static_cast<size_t>(width) * height, Cell {});
        c.width = width;
        c.height = height;
        c.x = c.y = 0;
    }

    // Registered once with atexit by console_init. It resets the terminal only when colour or
    // cursor visibility differ from the defaults.
    void at_exit()
    {
        ConsoleState& c = state();
        if (!c.out)
            return;
        if (c.ansi() && (c.attribute != kDefaultAttribute || !c.cursor_visible))
            c.out->restore_defaults();
        c.out->flush();
        platform::flush_standard_output();
    }

    void follow_terminal_size(ConsoleState& c)
    {
        // A test target keeps the size it was attached with.
        if (c.attached || !platform::terminal_resized())
            return;
        platform::TerminalSize size = platform::terminal_size();
        if (size.columns > 0 && size.rows > 0)
            resize_model(c, size.columns, size.rows);
    }

    // Every public entry point goes through here; console_init returns at once after the first
    // call.
    ConsoleState& ready()
    {
        console_init();
        ConsoleState& c = state();
        follow_terminal_size(c);
        return c;
    }

    // What the terminal shows for a cell.
    std::string cell_glyph(const Cell& cell)
    {
        // The right half of a wide character draws nothing, because the left half already covers
        // both columns.
        if (cell.length == 0)
            return {};
        auto first = static_cast<unsigned char>(cell.bytes[0]);
        if (cell.length == 1 && first >= 0x80) // a byte that is no UTF-8: the console's code page
            return platform::cp437_to_utf8(first);
        if (cell.length == 1 && (first < 32 || first == 127))
            return " ";
        return std::string(cell.bytes, cell.length);
    }

    // Draws a rectangle of the model on the terminal, then puts cursor and colour back.
    void draw_area(ConsoleState& c, int left, int top, int columns, int rows)
    {
        if (!c.ansi())
            return;
        for (int row = top; row < top + rows; ++row) {
            c.out->move_cursor(left, row);
            for (int column = left; column < left + columns; ++column) {
                const Cell& cell = c.cell(column, row);
                c.out->set_attribute(cell.attribute);
                // When the area starts on a right half, its left half is not redrawn, so a space
                // keeps the columns aligned.
                c.out->text(cell.length == 0 && column == left ? std::string(" ") : cell_glyph(cell));
            }
        }
        // Drawing moved the cursor and changed the colour, so both are put back to the model's
        // values.
        c.out->move_cursor(c.x, c.y);
        c.out->set_attribute(c.attribute);
    }

    void scroll_model_up(ConsoleState& c)
    {
        // The top row is dropped and the new bottom row takes the current attribute.
        std::move(c.cells.begin() + c.width, c.cells.end(), c.cells.begin());
        Cell blank;
        blank.attribute = static_cast<std::uint8_t>(c.attribute);
        std::fill(c.cells.end() - c.width, c.cells.end(), blank);
    }

    // The cursor to the start of the next row, scrolling at the bottom.
    void next_line(ConsoleState& c, bool draw)
    {
        c.x = 0;
        if (c.y + 1 < c.height)
            ++c.y;
        else
            scroll_model_up(c);
        if (draw)
            c.out->text("\r\n");
    }

    void put_cell(ConsoleState& c, const char* bytes, int length, int columns, bool draw)
    {
        // With width 80 and the cursor at x = 79, a two-column character goes to the start of the
        // next row.
        if (columns == 2 && c.x + 1 >= c.width) // a wide character that does not fit wraps first
            next_line(c, draw);
        Cell& cell = c.cell(c.x, c.y);
        std::memcpy(cell.bytes, bytes, static_cast<size_t>(length));
        cell.length = static_cast<std::uint8_t>(length);
        cell.attribute = static_cast<std::uint8_t>(c.attribute);
        if (columns == 2 && c.x + 1 < c.width) {
            Cell& right = c.cell(c.x + 1, c.y);
            right.length = 0;
            right.attribute = cell.attribute;
        }
        if (draw)
            c.out->text(cell_glyph(cell));
        c.x += columns;
        // A one-column character at x = 79 on an 80-wide screen leaves the cursor at column 0 of
        // the next row, scrolling if it was the last.
        if (c.x >= c.width) // the console moves on at once, not at the next character
            next_line(c, draw);
    }

    // take_byte calls this with two to four bytes; the lead byte's mask depends on the length.
    char32_t decode_utf8(const std::string& bytes)
    {
        auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
        switch (bytes.size()) {
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        }
    }

    void take_byte(ConsoleState& c, unsigned char byte, bool draw);

    // A character cut short: each byte held stands alone.
    void drop_partial_character(ConsoleState& c, bool draw)
    {
        std::string held;
        // The held bytes are taken out first so the UTF-8 state is clear before any cell is
        // written. Each byte at or above 0x80 is then shown through cp437_to_utf8.
        held.swap(c.utf8);
        c.utf8_missing = 0;
        for (char byte : held)
            put_cell(c, &byte, 1, 1, draw);
    }

    // Escape bytes go to the terminal but never into the model, so they neither move the cursor
    // nor fill cells.
    void take_escape_byte(ConsoleState& c, unsigned char byte, bool draw)
    {
        if (draw)
            c.out->text(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        switch (c.escape) {
        case Escape::Start:
            // Any byte other than '[' or ']' ends a two-byte escape.
            c.escape = byte == '[' ? Escape::Csi : byte == ']' ? Escape::Osc : Escape::None;
            break;
        case Escape::Csi:
            // A CSI sequence ends at its final byte, 0x40..0x7E.
            if (byte >= 0x40 && byte <= 0x7E)
                c.escape = Escape::None;
            break;
        case Escape::Osc:
            if (byte == 0x07)
                c.escape = Escape::None;
            else if (byte == 0x1b)
                c.escape = Escape::OscEnd;
            break;
        case Escape::OscEnd:
            // ESC inside an OSC ends it only when followed by '\'; otherwise the sequence goes on.
            c.escape = byte == '\\' ? Escape::None : Escape::Osc;
            break;
        case Escape::None:
            break;
        }
    }

    // The order matters: an open escape sequence takes every byte, then a pending UTF-8 character,
    // then control bytes, then lead bytes.
    void take_byte(ConsoleState& c, unsigned char byte, bool draw)
    {
        if (c.escape != Escape::None) {
            take_escape_byte(c, byte, draw);
            return;
        }
        if (c.utf8_missing > 0) {
            if ((byte & 0xC0) == 0x80) {
                c.utf8 += static_cast<char>(byte);
                if (--c.utf8_missing == 0) {
                    int columns = platform::character_columns(decode_utf8(c.utf8));
                    put_cell(c, c.utf8.data(), static_cast<int>(c.utf8.size()), columns, draw);
                    c.utf8.clear();
                }
                return;
            }
            // A byte that is not a continuation first flushes the held bytes as single cells and
            // is then handled as usual.
            drop_partial_character(c, draw);
        }
        switch (byte) {
        case '\r':
            // Only the column changes, so nothing scrolls.
            c.x = 0;
            if (draw)
                c.out->text("\r");
            return;
        case '\n':
            next_line(c, draw);
            return;
        case '\t': // spaces to the next multiple of 8, or to the end of the row
            // The do loop always writes at least one space. From x = 5 it writes three; from x =
            // 76 on an 80-wide row it writes four, wraps to x = 0 and stops.
            do
                put_cell(c, " ", 1, 1, draw);
            while (c.x % 8 != 0);
            return;
        case '\b':
            // Backspace stops at column 0 and erases nothing.
            if (c.x > 0) {
                --c.x;
                if (draw)
                    c.out->text("\b");
            }
            return;
        case '\a':
            if (draw)
                c.out->text("\a");
            return;
        case 0x1b:
            c.escape = Escape::Start;
            if (draw) {
                c.out->text("\x1b");
                c.out->forget_attribute(); // the script may be setting colours of its own
            }
            return;
        default:
            break;
        }
        if (byte < 32 || byte == 127)
            return; // other control bytes show nothing and move nothing
        // Only 0xC2..0xF4 start a multi-byte character; other bytes at or above 0x80 stay single
        // cells.
        if (byte >= 0xC2 && byte <= 0xF4) {
            c.utf8.assign(1, static_cast<char>(byte));
            c.utf8_missing = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            return;
        }
        char single = static_cast<char>(byte);
        put_cell(c, &single, 1, 1, draw);
    }

    // Drops '\r' only when '\n' follows it, so "a\r\nb" becomes "a\nb" and a lone '\r' stays.
    std::string line_feeds_only(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n')
                out += text[i];
        return out;
    }

    // The model takes the text; a terminal is drawn on as it goes, plain output gets the text as is.
    void put_text(ConsoleState& c, std::string_view text)
    {
        std::string diagnostic;
        // Any write inside a diagnostic scope marks it written, even when the scope left the
        // output unchanged.
        if (c.diagnostic_depth > 0) {
            c.diagnostic_written = true;
            if (c.diagnostic != ConsoleState::Diagnostic::Off) {
                diagnostic = line_feeds_only(text);
                text = diagnostic;
            }
            // Direct output goes to standard error past the model, so the model and cursor stay as
            // standard output left them.
            if (c.diagnostic == ConsoleState::Diagnostic::Direct) {
                c.out->text(text);
                return;
            }
        }
        bool draw = c.ansi();
        // Plain output gets the text unchanged first; the model still follows it, undrawn, so
        // cursor queries stay right.
        if (!draw)
            c.out->text(text);
        for (char byte : text)
            take_byte(c, static_cast<unsigned char>(byte), draw);
    }

    // Goes straight to stderr, not through the console it reports on.
    void report_write_failure(const char* message)
    {
        std::fprintf(stderr, "%s\n", message);
        std::fflush(stderr);
    }

    // The pager's own printing of a search-hit line when no highlighting printer is installed.
    void print_with_terms(const std::vector<std::string>& terms, std::string_view line, int background)
    {
        size_t i = 0;
        std::string plain;
        while (i < line.size()) {
            const std::string* hit = nullptr;
            for (const std::string& term : terms)
                if (!term.empty() && line.substr(i, term.size()) == term) {
                    hit = &term;
                    break;
                }
            if (!hit) {
                plain += line[i++];
                continue;
            }
            console_write(plain);
            plain.clear();
            set_text_attr(11 | background);
            console_write(*hit);
            reset_colour();
            i += hit->size();
        }
        // The line end goes out with the last plain run.
        plain += '\n';
        console_write(plain);
    }

} // namespace

// ---------------------------------------------------------------------------------------------
// Initialisation and output

bool console_init()
{
    ConsoleState& c = state();
    // Repeated calls do nothing until console_close or console_detach clears the flag.
    if (c.initialised)
        return true;
    if (c.attached && c.out) { // a test target survives console_close
        c.initialised = true;
        return true;
    }
    bool ansi = platform::stdout_is_ansi_terminal();
    c.out = std::make_unique<platform::TerminalOutput>(platform::write_standard_output, ansi);
    // The key input is kept across console_close, so keys already read are not lost.
    if (!c.keys)
        c.keys = platform::make_standard_input_keys();
    // Used when standard output is not a terminal or its size is unknown.
    int width = 80, height = 24;
    if (platform::stdout_is_terminal()) {
        platform::terminal_resized(); // starts watching for changes
        platform::TerminalSize size = platform::terminal_size();
        if (size.columns > 0 && size.rows > 0) {
            width = size.columns;
            height = size.rows;
        }
    }
    blank_model(c, width, height);
    c.attribute = kDefaultAttribute;
    c.escape = Escape::None;
    c.utf8.clear();
    c.utf8_missing = 0;
    if (ansi) {
        int column = 0, row = 0;
        // The model starts where the terminal cursor already is, so cursor_x and cursor_y match
        // the screen from the first write.
        if (platform::query_cursor_position(column, row)) {
            c.x = std::clamp(column, 0, width - 1);
            c.y = std::clamp(row, 0, height - 1);
        }
        // Resets colours and shows the cursor.
        platform::set_terminal_restore_sequence("\x1b[0m\x1b[?25h");
    }
    // The exit hook is registered once, however often the console is closed and opened again.
    if (!c.exit_hook) {
        c.exit_hook = true;
        std::atexit(at_exit);
    }
    c.initialised = true;
    return true;
}

bool console_initialised() { return state().initialised; }

bool SafeWriteFile(std::string_view text)
{
    ConsoleState& c = ready();
    // Long texts go in pieces, the last one carrying the rest.
    const bool chunked = text.size() > kWriteChunk;
    // A 120000-byte text goes as 52224, 52224 and 15552 bytes. A failed flush stops at once, and
    // the rest is never written.
    while (true) {
        std::string_view piece = text.substr(0, chunked ? kWriteChunk : text.size());
        put_text(c, piece);
        if (!c.out->flush()) {
            report_write_failure(chunked ? "SafeWriteFile:Error 1" : "SafeWriteFile:Error 2");
            return false;
        }
        text.remove_prefix(piece.size());
        if (text.empty())
            return true;
    }
}

int console_write(std::string_view text)
{
    // Exceptions from writing are reported and swallowed. The return value is always 0, whatever
    // SafeWriteFile returned.
    if (text.empty())
        return 0;
    try {
        SafeWriteFile(text);
    } catch (...) {
        report_write_failure("Error: Exception in Writes");
    }
    return 0;
}

int console_printf(const char* format, ...)
{
    if (!format)
        return 0;
    char buffer[kPrintfBuffer] = {};
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0)
        return 0;
    // vsnprintf returns the length it would have written, so the length is cut to what the buffer
    // holds; the return value is that cut length.
    length = std::min(length, static_cast<int>(sizeof buffer) - 1); // longer output is cut
    SafeWriteFile(std::string_view(buffer, static_cast<size_t>(length)));
    return length;
}

void console_close()
{
    ConsoleState& c = state();
    if (c.out)
        c.out->flush();
    platform::flush_standard_output();
    // Only the flag is cleared: the next call to ready() re-initialises, blanking the model unless
    // a test target is attached.
    c.initialised = false;
}

void console_flush()
{
    ConsoleState& c = state();
    if (c.out)
        c.out->flush();
    platform::flush_standard_output();
}

void console_follow(std::string_view text)
{
    ConsoleState& c = ready();
    // Moves the model and cursor as if the text had been written, with nothing drawn or sent.
    for (char byte : text)
        take_byte(c, static_cast<unsigned char>(byte), false);
}

DiagnosticScope::DiagnosticScope()
{
    ConsoleState& c = ready();
    // In nested scopes only the outermost one switches the output.
    if (c.diagnostic_depth++ > 0)
        return;
    c.diagnostic_written = false;
    // The flag stays Off here, so the text goes through the usual path and is still counted.
    if (c.attached && !c.diagnostic_sink)
        return; // a test target that takes diagnostics with the rest
    // Standard output is flushed first, so its text comes before any diagnostic.
    c.out->flush();
    platform::flush_standard_output();
    // Screen mode is used only when standard error shows on the same terminal; diagnostics then
    // pass through the model as they appear on screen.
    bool screen = !c.attached && c.ansi() && platform::stderr_is_stdout_terminal();
    platform::OutputSink sink = c.attached ? c.diagnostic_sink : platform::OutputSink(platform::write_stderr);
    // waiting_out holds the standard output writer until the outermost scope closes.
    c.waiting_out = std::exchange(c.out, std::make_unique<platform::TerminalOutput>(sink, screen));
    c.diagnostic = screen ? ConsoleState::Diagnostic::Screen : ConsoleState::Diagnostic::Direct;
}

DiagnosticScope::~DiagnosticScope()
{
    ConsoleState& c = state();
    // Depth can already be 0 after console_attach, so a scope that outlives an attach does
    // nothing.
    if (c.diagnostic_depth == 0 || --c.diagnostic_depth > 0)
        return;
    // One count per outermost scope that wrote anything.
    if (c.diagnostic_written)
        ++c.diagnostics;
    if (c.diagnostic == ConsoleState::Diagnostic::Off)
        return;
    c.diagnostic = ConsoleState::Diagnostic::Off;
    c.out->flush();
    c.out = std::move(c.waiting_out);
    if (c.ansi()) { // the colour may have changed meanwhile
        c.out->forget_attribute();
        c.out->set_attribute(c.attribute);
        c.out->flush();
    }
}

unsigned console_diagnostic_count() { return state().diagnostics; }

// ---------------------------------------------------------------------------------------------
// Colours

int colour_value(std::string_view text)
{
    // Names match whatever their case. Numbers keep their low 8 bits, so "300" gives 44 and "-1"
    // gives 255; "1.5" gives 1 because strtoll stops at the point. Any other text gives 7.
    if (text.empty())
        return 0;
    struct Name {
        const char* name;
        int value;
    };
    static constexpr Name kNames[] = {
        { "black", 0 },
        { "darkblue", 1 },
        { "darkgreen", 2 },
        { "darkcyan", 3 },
        { "darkred", 4 },
        { "darkmagenta", 5 },
        { "darkyellow", 6 },
        { "grey", 7 },
        { "gray", 7 },
        { "darkgrey", 8 },
        { "darkgray", 8 },
        { "blue", 9 },
        { "green", 10 },
        { "cyan", 11 },
        { "red", 12 },
        { "magenta", 13 },
        { "yellow", 14 },
        { "white", 15 },
    };
    for (const Name& entry : kNames) {
        std::string_view name = entry.name;
        if (name.size() == text.size()
            && std::equal(name.begin(), name.end(), text.begin(),
                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
            return entry.value;
    }
    // Numeric: digits, signs and at most one point.
    int points = 0;
    for (char ch : text) {
        if (ch == '.')
            ++points;
        else if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-')
            return 7;
    }
    if (points > 1)
        return 7;
    return static_cast<int>(std::strtoll(std::string(text).c_str(), nullptr, 10) & 0xFF);
}

// Moves the colour into the background nibble: "blue" (9) gives 144, and 20 gives 320 & 0xFF = 64.
int background_value(std::string_view text) { return (colour_value(text) * 16) & 0xFF; }

void set_text_attr(int attribute)
{
    ConsoleState& c = ready();
    // The colour is sent and flushed at once, so text written by other means shows in it.
    c.attribute = attribute & 0xFF;
    c.out->set_attribute(c.attribute);
    c.out->flush();
}

void reset_colour() { set_text_attr(kDefaultAttribute); }

int get_text_attr() { return ready().attribute; }

void set_foreground(int value) { set_text_attr((get_text_attr() & 0xF0) | (value & 0x0F)); }

// value is taken already shifted, as background_value returns it; only its high nibble is used.
void set_background(int value) { set_text_attr((get_text_attr() & 0x0F) | (value & 0xF0)); }

// ---------------------------------------------------------------------------------------------
// Screen and cursor

int screen_width() { return ready().width; }

int screen_height() { return ready().height; }

int get_text_info(TextInfo* info)
{
    if (!info)
        return 0;
    ConsoleState& c = ready();
    // Values are clamped to 0..255, so a 300-column screen reports width 255.
    auto byte = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
    info->window_left = 0;
    info->window_top = 0;
    info->window_right = byte(c.width - 1);
    info->window_bottom = byte(c.height - 1);
    info->attribute = byte(c.attribute);
    info->zero = 0;
    info->max = 255;
    info->height = byte(c.height);
    info->width = byte(c.width);
    // The cursor is 1-based here, as in cursor_x and cursor_y.
    info->cursor_x = byte(c.x + 1);
    info->cursor_y = byte(c.y + 1);
    return 1;
}

int cursor_x() { return ready().x + 1; }

int cursor_y() { return ready().y + 1; }

void gotoxy(int x, int y)
{
    ConsoleState& c = ready();
    // The model is as large as the screen; positions beyond it go to its edge.
    c.x = std::clamp(x, 1, c.width) - 1;
    c.y = std::clamp(y, 1, c.height) - 1;
    c.out->move_cursor(c.x, c.y);
    c.out->flush();
}

void clear_screen(int fill, int attribute)
{
    ConsoleState& c = ready();
    if (attribute >= 0)
        set_text_attr(attribute);
    Cell blank;
    blank.bytes[0] = static_cast<char>(fill);
    // Control-byte fills become spaces.
    if (static_cast<unsigned char>(fill) < 32)
        blank.bytes[0] = ' ';
    blank.attribute = static_cast<std::uint8_t>(c.attribute);
    std::fill(c.cells.begin(), c.cells.end(), blank);
    c.x = c.y = 0;
    if (c.ansi()) {
        c.out->set_attribute(c.attribute);
        // A space fill can use the terminal's own clear; any other fill redraws every cell.
        if (blank.bytes[0] == ' ')
            c.out->clear_screen();
        else
            draw_area(c, 0, 0, c.width, c.height);
    }
    // The colour returns to the default 7, not to the colour in use before the call.
    if (attribute >= 0)
        reset_colour();
    c.out->flush();
}

void clear_to_eol(int fill)
{
    ConsoleState& c = ready();
    // Fills from the cursor up to, not including, the last column: width 80 at x = 0 writes 79
    // cells. The cursor is left after the fill.
    int count = c.width > 0 ? c.width - (c.x + 1) : 79 - (c.x + 1);
    if (count <= 0)
        return;
    char byte = fill == 0 ? ' ' : static_cast<char>(fill);
    bool draw = c.ansi(); // on plain output this only changes the model
    for (int i = 0; i < count; ++i)
        put_cell(c, &byte, 1, 1, draw);
    c.out->flush();
}

void hide_cursor()
{
    ConsoleState& c = ready();
    // The size is saved only while the cursor is visible, so hiding twice keeps it.
    if (c.cursor_visible)
        c.saved_cursor_size = c.cursor_size;
    c.cursor_visible = false;
    c.out->show_cursor(false);
    c.out->flush();
}

void show_cursor()
{
    ConsoleState& c = ready();
    // Gives 50 when no size was saved, even if the current size is 25.
    c.cursor_size = c.saved_cursor_size ? c.saved_cursor_size : 50;
    c.cursor_visible = true;
    c.out->show_cursor(true);
    c.out->flush();
}

bool cursor_visible() { return ready().cursor_visible; }

int cursor_size() { return ready().cursor_size; }

void scroll_area(int x, int y, int w, int h, int n)
{
    ConsoleState& c = ready();
    // x and y are 1-based and the area is clipped to the screen.
    int left = std::max(x, 1) - 1;
    int top = std::max(y, 1) - 1;
    if (left >= c.width || top >= c.height || w <= 0 || h <= 0 || n == 0)
        return;
    int columns = std::min(w, c.width - left);
    int rows = std::min(h, c.height - top);
    Cell blank;
    blank.attribute = kScrolledInAttribute;
    std::vector<Cell> area(static_cast<size_t>(columns) * rows, blank);
    for (int row = 0; row < rows; ++row) {
        // With 5 rows and n = 2, rows 0 and 1 come up blank and rows 2..4 take rows 0..2; when |n|
        // is 5 or more, every row is blank.
        int source = row - n; // n > 0 moves the content down
        if (source < 0 || source >= rows)
            continue;
        for (int column = 0; column < columns; ++column)
            area[static_cast<size_t>(row) * columns + column] = c.cell(left + column, top + source);
    }
    // Rows are copied out to area first, so overlapping source and destination rows are read
    // before being overwritten.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            c.cell(left + column, top + row) = area[static_cast<size_t>(row) * columns + column];
    draw_area(c, left, top, columns, rows);
    c.out->flush();
}

std::string read_screen()
{
    ConsoleState& c = ready();
    int count = std::min(kReadScreenCells, c.width * c.height);
    int last = count - 1; // trailing spaces are dropped
    // Only single-byte spaces count as trailing; a right half stops the trim.
    while (last >= 0 && c.cells[static_cast<size_t>(last)].length == 1
        && c.cells[static_cast<size_t>(last)].bytes[0] == ' ')
        --last;
    std::string text;
    for (int i = 0; i <= last; ++i) {
        if (i > 0 && i % kReadScreenRow == 0) // rows of 80, whatever the real width
            text += "\r\n";
        const Cell& cell = c.cells[static_cast<size_t>(i)];
        // A right half adds no bytes, since its length is 0.
        text.append(cell.bytes, cell.length);
    }
    return text;
}

std::string screen_cell(int x, int y)
{
    ConsoleState& c = ready();
    // Coordinates are 1-based; anything off the screen gives an empty string, as does a right
    // half.
    if (x < 1 || y < 1 || x > c.width || y > c.height)
        return {};
    const Cell& cell = c.cell(x - 1, y - 1);
    return std::string(cell.bytes, cell.length);
}

int screen_cell_attribute(int x, int y)
{
    ConsoleState& c = ready();
    if (x < 1 || y < 1 || x > c.width || y > c.height)
        return 0;
    return c.cell(x - 1, y - 1).attribute;
}

// ---------------------------------------------------------------------------------------------
// Window: a terminal gives no handle on its window.

int window_maximize() { return 0; }
int window_minimize() { return 0; }
int window_restore() { return 0; }
int window_show() { return 0; }
int window_hide() { return 0; }
// Reports a window only when output is an ANSI terminal.
int window_visible() { return ready().ansi() ? 1 : 0; }
int window_fullscreen() { return 0; }
int window_borders(int) { return 0; }
int window_center() { return 0; }

void set_title(std::string_view title)
{
    ConsoleState& c = ready();
    // The title is kept so get_title can return it, since the terminal is not asked.
    c.title.assign(title.data(), title.size());
    c.out->set_title(title);
    c.out->flush();
}

std::string get_title() { return ready().title; }

void reset_title() { set_title("Kesta"); }

// ---------------------------------------------------------------------------------------------
// Keyboard

int wait_key(std::string_view prompt, bool newline)
{
    ConsoleState& c = ready();
    // Peeked keys are dropped only when the input discards its own pending keys.
    if (c.keys->discard())
        c.peeked_keys.clear();
    if (!prompt.empty())
        console_write(prompt);
    // Pending output is flushed so the prompt shows before the wait.
    console_flush();
    int key = read_key();
    if (newline)
        console_write("\r\n");
    return key;
}

int wait_key_prompt(std::string_view prompt) { return wait_key(prompt, true); }

bool key_waiting()
{
    ConsoleState& c = ready();
    if (!c.peeked_keys.empty())
        return true;
    console_flush();
    // A zero timeout makes this a check. A key found is kept in peeked_keys so the next poll_key
    // returns it, and a negative result means none.
    int key = c.keys->read(0);
    if (key < 0)
        return false;
    c.peeked_keys.push_back(key);
    return true;
}

// Passes -1 as the timeout to the key input.
int read_key() { return poll_key(-1); }

int poll_key(int timeout_ms)
{
    ConsoleState& c = ready();
    // Peeked keys come out first, oldest first.
    if (!c.peeked_keys.empty()) {
        int key = c.peeked_keys.front();
        c.peeked_keys.pop_front();
        return key;
    }
    console_flush();
    return c.keys->read(timeout_ms);
}

void flush_keys()
{
    ConsoleState& c = ready();
    if (c.keys->discard())
        c.peeked_keys.clear();
}

// ---------------------------------------------------------------------------------------------
// Pager

void set_highlight_printer(HighlightPrinter printer) { state().highlighter = printer; }
HighlightPrinter highlight_printer() { return state().highlighter; }

int page_lines(const std::vector<std::string>& lines, int title_attribute,
    const std::vector<std::string>& terms, int highlight, bool paged, bool title)
{
    // An empty list or an empty first line shows nothing and returns 0.
    if (lines.empty() || lines[0].empty())
        return 0;
    namespace keys = platform::keys;
    const int count = static_cast<int>(lines.size());
    // A page is the screen height less two, at most the line count and at least 1.
    const int height = std::max(1, std::min(screen_height() - 2, count));
    HighlightPrinter highlighter = state().highlighter;

    auto print_line = [&](int i) {
        if (title && i == 0) {
            set_text_attr(title_attribute | 15);
            console_printf("%-79s", lines[0].c_str());
            reset_colour();
            console_write("\n");
        } else if (!terms.empty() && highlighter) {
            highlighter(false, terms, lines[static_cast<size_t>(i)], false, 11, highlight, 14);
        } else if (!terms.empty()) {
            print_with_terms(terms, lines[static_cast<size_t>(i)], highlight);
        } else {
            console_write(lines[static_cast<size_t>(i)] + "\n");
        }
        console_flush();
    };
    // A 0 or keys::Extended prefix is followed by a second code, so the cases below compare
    // against 1000 + key.
    auto read_full_key = [](int key) { // the second code of an extended key, as 1000 + code
        if (key == 0 || key == keys::Extended)
            return 1000 + read_key();
        return key;
    };
    auto erase_line = [] {
        console_write("\r");
        clear_to_eol(' ');
        console_write("\r");
    };

    int start = 0;
    while (true) {
        reset_colour();
        clear_screen(' ', -1);
        // At each redraw the highlighter is called with true and an empty line before any line is
        // printed.
        if (highlighter)
            highlighter(true, terms, {}, false, 11, highlight, 14);
        // The default key at the end prompt redraws from here.
        const int showing_start = start;
        int page_start = start;
        int next = -1; // where the next showing starts, once a key has chosen it
        for (int i = start; i < count && next < 0;) {
            print_line(i++);
            if (!paged || i == 1 || i % height != 0 || i >= count)
                continue;
            int key = read_full_key(wait_key_prompt("-- More (PgUp, PgDn, Home, End, Esc quits) --"));
            gotoxy(1, cursor_y() - 1); // the prompt's row; the line end moved the cursor below it
            clear_to_eol(' ');
            console_write("\r");
            switch (key) {
            case keys::Escape:
                erase_line();
                return 27;
            case 1000 + keys::Home:
                next = 0;
                break;
            case 1000 + keys::PageDown:
            case 1000 + keys::Down:
                // PageDown and Down continue from i on a cleared screen; other keys keep printing
                // below.
                clear_screen(' ', -1);
                page_start = i;
                break;
            case 1000 + keys::End:
                // For 50 lines and height 22 this gives 44; for 44 lines it gives 22.
                next = count % height ? count - count % height : count - height; // the last page
                break;
            case 1000 + keys::PageUp:
            case 1000 + keys::Up:
                next = std::max(0, page_start - height);
                break;
            default:
                page_start = i;
                break;
            }
        }
        // A chosen start redraws the whole showing from there.
        if (next >= 0) {
            start = next;
            continue;
        }
        if (!paged)
            return 0;
        // 112 is background 7 with foreground 0.
        set_text_attr(112);
        console_write("-- End - ESC to Close --");
        reset_colour();
        clear_to_eol(' ');
        int key = read_full_key(wait_key({}, false));
        switch (key) {
        case keys::Escape:
            erase_line();
            return 27;
        case 1000 + keys::PageUp:
        case 1000 + keys::Up:
            start = std::max(0, page_start - height);
            break;
        case 1000 + keys::Home:
            start = 0;
            break;
        default:
            // Any other key redraws the showing that just ended.
            start = showing_start;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tests

void console_attach(ConsoleTarget target)
{
    ConsoleState& c = state();
    // Pending output goes to the previous writer before it is replaced.
    console_flush();
    c.attached = true;
    // Marked as initialised so console_init keeps this target instead of opening standard output.
    c.initialised = true;
    c.out = std::make_unique<platform::TerminalOutput>(std::move(target.sink), target.ansi);
    c.diagnostic_sink = std::move(target.diagnostics);
    c.diagnostic = ConsoleState::Diagnostic::Off;
    c.diagnostic_depth = 0;
    // Any standard output writer held by an open scope is dropped, and those scopes return early
    // because the depth is 0. Without keys the console reads Escape at once.
    c.waiting_out.reset();    c.keys = target.keys ? std::move(target.keys) : std::make_unique<NoKeys>();
    c.peeked_keys.clear();
    // The model is at least 1x1.
    blank_model(c, std::max(1, target.width), std::max(1, target.height));
    c.attribute = kDefaultAttribute;
    c.cursor_visible = true;
    c.cursor_size = 25;
    c.saved_cursor_size = 0;
    c.title.clear();
    c.escape = Escape::None;
    c.utf8.clear();
    c.utf8_missing = 0;
}

void console_detach()
{
    ConsoleState& c = state();
    if (c.out)
        c.out->flush();
    c.attached = false;
    // The next call to ready() initialises from standard output and standard input again.
    c.initialised = false;
    c.out.reset();
    c.diagnostic_sink = nullptr;
    c.keys.reset();
    c.peeked_keys.clear();
}

} // namespace kesta
