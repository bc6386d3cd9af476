// The terminal on Windows: the console API. Output goes through write_console, which turns the
// terminal layer's escape sequences into console calls; keys come from ReadConsoleInputW and
// are given the codes the runtime library's getch reports.
#include "platform/terminal.h"
#include "platform/win32/console_writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kesta::platform {

namespace win32 {

    namespace {

        // Per-handle state that write_console keeps between calls. pending holds bytes that could
        // not be handled yet and are put in front of the next write. default_attribute is the
        // colour that SGR 0, 39 and 49 go back to. known marks that the console has already been
        // queried.
        struct ConsoleWriter {
            std::string pending; // an escape sequence or a character cut at the end of a write
            WORD default_attribute = 7;
            bool known = false;
            bool virtual_terminal = false; // the console reads other escape sequences itself
        };

        // A function-local static, so one ConsoleWriter per handle is created on first use by
        // writer_for. Entries are never removed, so each handle's state lasts as long as the
        // process.
        std::map<HANDLE, ConsoleWriter>& writers()
        {
            static std::map<HANDLE, ConsoleWriter> table;
            return table;
        }

        // On the first sight of a handle, records its current attribute as the default (7 stays if
        // the query fails) and tries to switch on the console's own sequence handling.
        // virtual_terminal is true only when that SetConsoleMode succeeded. known is set first, so
        // both queries happen once per handle even when they fail.
        ConsoleWriter& writer_for(HANDLE handle)
        {
            ConsoleWriter& w = writers()[handle];
            if (!w.known) {
                w.known = true;
                CONSOLE_SCREEN_BUFFER_INFO info;
                if (GetConsoleScreenBufferInfo(handle, &info))
                    w.default_attribute = info.wAttributes;
                DWORD mode = 0;
                if (GetConsoleMode(handle, &mode)) // 4: escape sequences read by the console itself
                    w.virtual_terminal = SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | 0x0004) != 0;
            }
            return w;
        }

        // Converts the UTF-8 text to UTF-16 in two passes (size, then fill) and writes it in
        // slices of at most 8192 units. It advances by whatever WriteConsoleW reports, and returns
        // false on a failed or zero-unit write so the loop cannot spin forever.
        bool write_text(HANDLE handle, std::string_view text)
        {
            if (text.empty())
                return true;
            // When the conversion yields 0 units, wide stays empty, the loop is skipped and true
            // is returned without writing.
            int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(length), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
            const wchar_t* data = wide.data();
            size_t left = wide.size();
            while (left > 0) {
                DWORD written = 0;
                DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
                if (!WriteConsoleW(handle, data, chunk, &written, nullptr) || written == 0)
                    return false;
                data += written;
                left -= written;
            }
            return true;
        }

        // Console colour bits from an ANSI colour number (red, green, blue order).
        WORD console_colour(int ansi) { return static_cast<WORD>(((ansi & 1) ? 4 : 0) | (ansi & 2) | ((ansi & 4) ? 1 : 0)); }

        // Starts from the console's current attribute, falling back to the default when the query
        // fails. It splits the parameters at ';' into numbers, with empty fields read as 0, and
        // applies them in order. The low nibble is the foreground, the high nibble the background,
        // and 8 is intensity. Example "1;97": 1 is ignored; 97 gives console_colour(7) = 4|2|1 =
        // 7, plus 8, so the foreground becomes 15.
        void select_graphic_rendition(HANDLE handle, ConsoleWriter& w, std::string_view parameters)
        {
            CONSOLE_SCREEN_BUFFER_INFO info;
            WORD attribute = GetConsoleScreenBufferInfo(handle, &info) ? info.wAttributes : w.default_attribute;
            std::vector<int> numbers;
            int number = 0;
            bool any = false;
            // Characters other than digits and ';' are skipped, so a '?' or a space does not split
            // a field.
            for (char c : parameters) {
                if (c >= '0' && c <= '9') {
                    number = number * 10 + (c - '0');
                    any = true;
                } else if (c == ';') {
                    numbers.push_back(any ? number : 0);
                    number = 0;
                    any = false;
                }
            }
            // The last field is pushed after the loop, so an empty parameter list becomes {0}, a
            // full reset.
            numbers.push_back(any ? number : 0);
            for (int n : numbers) {
                if (n == 0)
                    attribute = w.default_attribute;
                else if (n >= 30 && n <= 37)
                    attribute = static_cast<WORD>((attribute & ~0x0F) | console_colour(n - 30));
                else if (n >= 90 && n <= 97)
                    attribute = static_cast<WORD>((attribute & ~0x0F) | console_colour(n - 90) | 8);
                else if (n == 39)
                    attribute = static_cast<WORD>((attribute & ~0x0F) | (w.default_attribute & 0x0F));
                else if (n >= 40 && n <= 47)
                    attribute = static_cast<WORD>((attribute & ~0xF0) | (console_colour(n - 40) << 4));
                else if (n >= 100 && n <= 107)
                    attribute = static_cast<WORD>((attribute & ~0xF0) | ((console_colour(n - 100) | 8) << 4));
                else if (n == 49)
                    attribute = static_cast<WORD>((attribute & ~0xF0) | (w.default_attribute & 0xF0));
            }
            SetConsoleTextAttribute(handle, attribute);
        }

        // Fills every visible row with spaces in the current attribute. Scrollback outside the
        // window is untouched, and the cursor is not moved.
        void clear_window(HANDLE handle)
        {
            CONSOLE_SCREEN_BUFFER_INFO info;
            if (!GetConsoleScreenBufferInfo(handle, &info))
                return;
            SMALL_RECT window = info.srWindow;
            DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
            for (SHORT row = window.Top; row <= window.Bottom; ++row) {
                COORD start { window.Left, row };
                DWORD done = 0;
                FillConsoleOutputCharacterW(handle, L' ', width, start, &done);
                FillConsoleOutputAttribute(handle, info.wAttributes, width, start, &done);
            }
        }

        // Turns window-relative 1-based coordinates into buffer coordinates; values below 1 count
        // as 1, and results are clamped to the buffer. Example: window top 100, left 0, row 5,
        // column 10 gives Y = 104, X = 9.
        void move_cursor(HANDLE handle, int row, int column) // 1-based, within the window
        {
            CONSOLE_SCREEN_BUFFER_INFO info;
            if (!GetConsoleScreenBufferInfo(handle, &info))
                return;
            COORD at { static_cast<SHORT>(info.srWindow.Left + (column < 1 ? 0 : column - 1)),
                static_cast<SHORT>(info.srWindow.Top + (row < 1 ? 0 : row - 1)) };
            if (at.X >= info.dwSize.X)
                at.X = static_cast<SHORT>(info.dwSize.X - 1);
            if (at.Y >= info.dwSize.Y)
                at.Y = static_cast<SHORT>(info.dwSize.Y - 1);
            SetConsoleCursorPosition(handle, at);
        }

        // Keeps the cursor's size and changes only its visibility; if the query fails, nothing is
        // changed.
        void show_cursor(HANDLE handle, bool visible)
        {
            CONSOLE_CURSOR_INFO cursor;
            if (GetConsoleCursorInfo(handle, &cursor)) {
                cursor.bVisible = visible;
                SetConsoleCursorInfo(handle, &cursor);
            }
        }

        // Converts in two passes like write_text; c_str supplies the terminator SetConsoleTitleW
        // needs.
        void set_title(std::string_view title)
        {
            int length = MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(length), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), wide.data(), length);
            SetConsoleTitleW(wide.c_str());
        }

        // Carries out one control sequence (ESC [ parameters final). False when it is none of ours.
        bool control_sequence(HANDLE handle, ConsoleWriter& w, std::string_view parameters, char final_byte)
        {
            // Four cases are handled here: colours (m), cursor position (H or f), whole-window
            // clear (J with "2") and cursor visibility (h or l with "?25"). Every other sequence
            // returns false.
            switch (final_byte) {
            case 'm':
                select_graphic_rendition(handle, w, parameters);
                return true;
            case 'H':
            case 'f': {
                // Both coordinates default to 1. "5" sets only the row; ";7" fails at the first %d
                // and leaves both at 1; "12;40" gives row 12, column 40.
                int row = 1, column = 1;
                if (!parameters.empty())
                    std::sscanf(std::string(parameters).c_str(), "%d;%d", &row, &column);
                move_cursor(handle, row, column);
                return true;
            }
            case 'J':
                // Only the whole-window form is carried out. Other J forms return false so that
                // write_console can pass them on to a console that reads sequences itself.
                if (parameters == "2") {
                    clear_window(handle);
                    return true;
                }
                return false;
            case 'h':
            case 'l':
                if (parameters == "?25") {
                    show_cursor(handle, final_byte == 'h');
                    return true;
                }
                return false;
            default:
                return false;
            }
        }

        // The length of a whole UTF-8 character that starts `text`, 0 when it is cut short.
        size_t character_length(std::string_view text)
        {
            // The lead byte decides the length: 0xF0 and up means 4, 0xE0 means 3, 0xC0 means 2,
            // and anything else, continuation bytes included, means 1. Example: "\xE2\x82" needs 3
            // but has 2, so it returns 0. Callers always pass non-empty text.
            auto lead = static_cast<unsigned char>(text[0]);
            size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            return text.size() >= need ? need : 0;
        }

    } // namespace

    // GetConsoleMode succeeds only on a console handle, so pipes and files give false; a null or
    // invalid handle is refused before the call.
    bool is_console(HANDLE handle)
    {
        DWORD mode;
        return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
    }

    // Scans the bytes, collecting runs of plain text and flushing each run before an escape
    // sequence. Sequences it knows become console calls. Anything cut off at the end, whether a
    // sequence or a UTF-8 character, is kept in pending and completed by the next call.
    bool write_console(HANDLE handle, std::string_view bytes)
    {
        ConsoleWriter& w = writer_for(handle);
        std::string joined;
        // joined must live until the function returns, because bytes is re-pointed to view it.
        if (!w.pending.empty()) {
            joined = w.pending + std::string(bytes);
            w.pending.clear();
            bytes = joined;
        }
        bool ok = true;
        size_t text_start = 0;
        size_t i = 0;
        // Writes the text from text_start up to end. A failure clears ok, but later text is still
        // written.
        auto flush_text = [&](size_t end) {
            if (end > text_start)
                ok = write_text(handle, bytes.substr(text_start, end - text_start)) && ok;
        };
        while (i < bytes.size()) {
            auto byte = static_cast<unsigned char>(bytes[i]);
            // A multi-byte character is stepped over as a whole, so a text run never ends partway
            // through one.
            if (byte >= 0x80) {
                size_t length = character_length(bytes.substr(i));
                if (length == 0) { // the rest of the character comes with the next write
                    flush_text(i);
                    w.pending.assign(bytes.substr(i));
                    return ok;
                }
                i += length;
                continue;
            }
            if (byte != 0x1b) {
                ++i;
                continue;
            }
            flush_text(i);
            size_t start = i;
            // A lone ESC as the last byte is held, since the byte that says what kind of sequence
            // it starts has not arrived.
            if (i + 1 >= bytes.size()) {
                w.pending.assign(bytes.substr(start));
                return ok;
            }
            char kind = bytes[i + 1];
            size_t end = std::string_view::npos;
            // A control sequence ends at the first byte in 0x40 to 0x7E. Example: "\x1b[31m" stops
            // at 'm', and end = i + 5.
            if (kind == '[') {
                size_t j = i + 2;
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E))
                    ++j;
                if (j < bytes.size())
                    end = j + 1;
            } else if (kind == ']') {
                // An operating-system command ends at BEL or at ESC \, whichever comes first.
                size_t bell = bytes.find('\a', i + 2);
                size_t st = bytes.find("\x1b\\", i + 2);
                if (bell != std::string_view::npos && (st == std::string_view::npos || bell < st))
                    end = bell + 1;
                else if (st != std::string_view::npos)
                    end = st + 2;
            } else {
                // Any other ESC x pair is taken as two bytes. No case handles it, so it is
                // dropped.
                end = i + 2;
            }
            if (end == std::string_view::npos) { // cut: wait for the rest
                w.pending.assign(bytes.substr(start));
                return ok;
            }
            std::string_view sequence = bytes.substr(start, end - start);
            bool done = false;
            if (kind == '[') {
                // The parameters lie between '[' and the final byte. For "\x1b[2J" they are "2"
                // and the final byte is 'J'.
                done = control_sequence(handle, w, sequence.substr(2, sequence.size() - 3), sequence.back());
            } else if (kind == ']' && sequence.size() > 4 && (sequence.substr(2, 2) == "2;" || sequence.substr(2, 2) == "0;")) {
                std::string_view title = sequence.substr(4);
                title.remove_suffix(title.back() == '\a' ? 1 : 2);
                set_title(title);
                done = true;
            }
            // Other control sequences go to a console that reads them itself; other operating-system
            // commands (the terminal clipboard among them) mean nothing to a console and are dropped.
            if (!done && kind == '[' && w.virtual_terminal)
                ok = write_text(handle, sequence) && ok;
            // The next text run starts after the sequence, whether it was carried out, passed on
            // or dropped.
            i = end;
            text_start = end;
        }
        // Writes the text that follows the last sequence.
        flush_text(bytes.size());
        return ok;
    }

} // namespace win32

namespace {

    using Clock = std::chrono::steady_clock;

    HANDLE output_handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
    HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

    // Evaluated once on the first call; later calls return the same answer.
    bool stdout_console()
    {
        static const bool console = win32::is_console(output_handle());
        return console;
    }

    // The bytes restore_terminal_now writes, set by set_terminal_restore_sequence.
    std::string g_restore;
    TerminalSize g_last_size;
    // terminal_resized uses these two: the first call only records a baseline size.
    bool g_watching_size = false;

    // Keys from standard input.
    class StandardInputKeys final : public KeyInput {
    public:
        explicit StandardInputKeys(bool console)
            : m_console(console)
        {
        }

        // Returns a queued key, filling the queue first when it is empty. It gives -1 when the
        // timeout passes with nothing read. Once input has ended, every call with an empty queue
        // returns keys::Escape.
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

        // Only console input is discarded. Both the console's buffer and keys already queued here
        // are dropped.
        bool discard() override
        {
            if (!m_console)
                return false; // piped keys are the script's input, not type-ahead
            FlushConsoleInputBuffer(input_handle());
            m_keys.clear();
            return true;
        }

    private:
        void fill(int timeout_ms)
        {
            if (m_console)
                fill_from_console(timeout_ms);
            else
                fill_from_stream();
        }

        // Through the runtime's stream, so that other readers of standard input see the same bytes.
        void fill_from_stream()
        {
            // Reading goes on while the decoder holds part of a sequence, so a multi-byte key
            // comes out whole. There is no timeout here: getc blocks until a byte or end of input
            // arrives. At end of input, finish hands over whatever the decoder still holds.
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

        // Navigation keys become keys::Extended followed by their code. F1 to F10 become
        // keys::Function followed by F1 plus an offset, so F3 gives Function, F1 + 2. Anything
        // else is converted from UTF-16 to UTF-8, and each byte is queued as a separate key.
        void take_key(const KEY_EVENT_RECORD& key)
        {
            WORD code = key.wVirtualKeyCode;
            int extended = -1;
            switch (code) {
            case VK_HOME: extended = keys::Home; break;
            case VK_UP: extended = keys::Up; break;
            case VK_PRIOR: extended = keys::PageUp; break;
            case VK_LEFT: extended = keys::Left; break;
            case VK_RIGHT: extended = keys::Right; break;
            case VK_END: extended = keys::End; break;
            case VK_DOWN: extended = keys::Down; break;
            case VK_NEXT: extended = keys::PageDown; break;
            case VK_INSERT: extended = keys::Insert; break;
            case VK_DELETE: extended = keys::Delete; break;
            case VK_F11: extended = keys::F11; break;
            case VK_F12: extended = keys::F12; break;
            default: break;
            }
            if (extended >= 0) {
                m_keys.push_back(keys::Extended);
                m_keys.push_back(extended);
                return;
            }
            if (code >= VK_F1 && code <= VK_F10) {
                m_keys.push_back(keys::Function);
                m_keys.push_back(keys::F1 + (code - VK_F1));
                return;
            }
            wchar_t c = key.uChar.UnicodeChar;
            if (c == 0)
                return; // a shift key and the like
            // A high surrogate is held and produces nothing until its low half arrives.
            if (c >= 0xD800 && c <= 0xDBFF) { // the first half of a pair
                m_high_surrogate = c;
                return;
            }
            wchar_t pair[2] = { c, 0 };
            int units = 1;
            // A low surrogate with no held high half is converted on its own.
            if (c >= 0xDC00 && c <= 0xDFFF && m_high_surrogate) {
                pair[0] = m_high_surrogate;
                pair[1] = c;
                units = 2;
            }
            m_high_surrogate = 0;
            char bytes[8];
            // Eight bytes hold the up to four UTF-8 bytes of one pair. If the conversion fails,
            // count is 0 and nothing is queued.
            int count = WideCharToMultiByte(CP_UTF8, 0, pair, units, bytes, sizeof bytes, nullptr, nullptr);
            for (int i = 0; i < count; ++i)
                m_keys.push_back(static_cast<unsigned char>(bytes[i]));
        }

        // Switches the console to unbuffered, no-echo input for the read only, then puts the saved
        // mode back. It waits on the handle until the deadline and reads up to 32 records, keeping
        // only key-down events. The loop goes round again when the records gave no keys, as mouse
        // or key-up events do, with the remaining time recomputed each time.
        void fill_from_console(int timeout_ms)
        {
            HANDLE input = input_handle();
            DWORD saved = 0;
            GetConsoleMode(input, &saved);
            // No line input and no echo; Ctrl-C still interrupts.
            SetConsoleMode(input, (saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT);
            // With a negative timeout the deadline is never used and each wait is INFINITE; a
            // timeout of 0 polls once.
            Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
            while (m_keys.empty()) {
                DWORD wait = INFINITE;
                if (timeout_ms >= 0) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                    // Once the deadline has passed the wait becomes 0, so any ready input is still
                    // read before WAIT_TIMEOUT ends the loop.
                    wait = left < 0 ? 0 : static_cast<DWORD>(left);
                }
                DWORD ready = WaitForSingleObject(input, wait);
                if (ready == WAIT_TIMEOUT)
                    break;
                if (ready != WAIT_OBJECT_0) {
                    m_end = true;
                    break;
                }
                INPUT_RECORD records[32];
                DWORD count = 0;
                if (!ReadConsoleInputW(input, records, 32, &count)) {
                    m_end = true;
                    break;
                }
                for (DWORD i = 0; i < count; ++i)
                    if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown)
                        for (WORD r = 0; r < (records[i].Event.KeyEvent.wRepeatCount ? records[i].Event.KeyEvent.wRepeatCount : 1); ++r)
                            take_key(records[i].Event.KeyEvent);
            }
            SetConsoleMode(input, saved);
        }

        bool m_console;
        // Set at end of stream or when a console wait or read fails; from then on read reports
        // keys::Escape.
        bool m_end = false;
        // Zero when no high surrogate is waiting for its low half.
        wchar_t m_high_surrogate = 0;
        std::deque<int> m_keys;
        // Used only on the stream path; console keys are translated by take_key instead.
        KeyDecoder m_decoder;
    };

    // Runs on Ctrl-C and the other console events, so the screen is put back before the process
    // ends.
    BOOL WINAPI on_console_event(DWORD)
    {
        restore_terminal_now();
        return FALSE; // the default handling ends the process
    }

} // namespace

// Whether standard input is a console is decided once, when the object is made.
std::unique_ptr<KeyInput> make_standard_input_keys()
{
    return std::make_unique<StandardInputKeys>(win32::is_console(input_handle()));
}

bool stdout_is_terminal() { return stdout_console(); }
bool stdin_is_terminal() { return win32::is_console(input_handle()); }

// True when standard output is a console and standard error is one too; it does not check that
// both are the same console.
bool stderr_is_stdout_terminal() { return stdout_console() && win32::is_console(GetStdHandle(STD_ERROR_HANDLE)); }

bool stdout_is_ansi_terminal() { return stdout_console(); } // the sequences become console calls

// Measures the visible window of standard output, or of standard error if that fails. Example:
// Left 0, Right 119 gives 120 columns. When neither handle is a console, an empty TerminalSize is
// returned.
TerminalSize terminal_size()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    for (DWORD which : { STD_OUTPUT_HANDLE, STD_ERROR_HANDLE })
        if (GetConsoleScreenBufferInfo(GetStdHandle(which), &info))
            return { info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1 };
    return {};
}

// The first call records a baseline and returns false. Later calls return true only when the size
// differs, and then update the baseline, so each change is reported once.
bool terminal_resized()
{
    TerminalSize size = terminal_size();
    if (!g_watching_size) {
        g_watching_size = true;
        g_last_size = size;
        return false;
    }
    if (size.columns == g_last_size.columns && size.rows == g_last_size.rows)
        return false;
    g_last_size = size;
    return true;
}

// Gives the cursor's 0-based column and row relative to the window's top-left corner, not to the
// buffer.
bool query_cursor_position(int& column, int& row)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!stdout_console() || !GetConsoleScreenBufferInfo(output_handle(), &info))
        return false;
    std::fflush(stdout);
    column = info.dwCursorPosition.X - info.srWindow.Left;
    row = info.dwCursorPosition.Y - info.srWindow.Top;
    return true;
}

// On a console, what stdio has buffered is flushed first so that it appears before these bytes.
// Otherwise the bytes go out unchanged through fwrite, escape sequences included.
bool write_standard_output(std::string_view bytes)
{
    if (stdout_console()) {
        std::fflush(stdout); // what the runtime's stream holds comes first
        return win32::write_console(output_handle(), bytes);
    }
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

void flush_standard_output() { std::fflush(stdout); }

void sleep_milliseconds(int milliseconds)
{
    if (milliseconds > 0)
        Sleep(static_cast<DWORD>(milliseconds));
}

// Each call replaces the stored bytes, and an empty view clears them. The console event handler is
// installed once, on the first call with non-empty bytes.
void set_terminal_restore_sequence(std::string_view bytes)
{
    static bool installed = false;
    g_restore.assign(bytes.data(), bytes.size());
    if (!installed && !bytes.empty()) {
        installed = true;
        SetConsoleCtrlHandler(on_console_event, TRUE);
    }
}

// Goes through write_console, so the stored sequences become console calls; nothing is written
// unless standard output is a console.
void restore_terminal_now()
{
    if (!g_restore.empty() && stdout_console())
        win32::write_console(output_handle(), g_restore);
}

} // namespace kesta::platform
