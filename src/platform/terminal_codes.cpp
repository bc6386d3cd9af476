// Escape sequences and key decoding for ANSI terminals (xterm, tmux, the Linux console); the
// operating-system side is in posix/terminal.cpp.
#include "platform/terminal.h"

#include <cstdio>

namespace kesta::platform {

namespace {

    // Console colour bits are blue, green, red; ANSI numbers them red, green, blue.
    int ansi_colour(int console_colour)
    {
        // Swaps bits 0 and 2 and keeps bit 1, since the console and ANSI order red and blue the
        // other way round: console 1 gives ANSI 4, console 4 gives 1, and console 6 (bits 1 and 2)
        // gives 3.
        return ((console_colour & 1) ? 4 : 0) | (console_colour & 2) | ((console_colour & 4) ? 1 : 0);
    }

    // Encodes one code point in 1 to 4 UTF-8 bytes, chosen by its size: a lead byte marking the
    // length, then 6 bits in each continuation byte. For example, 0xE9 is below 0x800, so it
    // becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    void append_utf8(std::string& out, char32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Code page 437, bytes 128 to 255.
    constexpr char16_t kCp437High[128] = {
        0x00C7,
        0x00FC,
        0x00E9,
        0x00E2,
        0x00E4,
        0x00E0,
        0x00E5,
        0x00E7,
        0x00EA,
        0x00EB,
        0x00E8,
        0x00EF,
        0x00EE,
        0x00EC,
        0x00C4,
        0x00C5,
        0x00C9,
        0x00E6,
        0x00C6,
        0x00F4,
        0x00F6,
        0x00F2,
        0x00FB,
        0x00F9,
        0x00FF,
        0x00D6,
        0x00DC,
        0x00A2,
        0x00A3,
        0x00A5,
        0x20A7,
        0x0192,
        0x00E1,
        0x00ED,
        0x00F3,
        0x00FA,
        0x00F1,
        0x00D1,
        0x00AA,
        0x00BA,
        0x00BF,
        0x2310,
        0x00AC,
        0x00BD,
        0x00BC,
        0x00A1,
        0x00AB,
        0x00BB,
        0x2591,
        0x2592,
        0x2593,
        0x2502,
        0x2524,
        0x2561,
        0x2562,
        0x2556,
        0x2555,
        0x2563,
        0x2551,
        0x2557,
        0x255D,
        0x255C,
        0x255B,
        0x2510,
        0x2514,
        0x2534,
        0x252C,
        0x251C,
        0x2500,
        0x253C,
        0x255E,
        0x255F,
        0x255A,
        0x2554,
        0x2569,
        0x2566,
        0x2560,
        0x2550,
        0x256C,
        0x2567,
        0x2568,
        0x2564,
        0x2565,
        0x2559,
        0x2558,
        0x2552,
        0x2553,
        0x256B,
        0x256A,
        0x2518,
        0x250C,
        0x2588,
        0x2584,
        0x258C,
        0x2590,
        0x2580,
        0x03B1,
        0x00DF,
        0x0393,
        0x03C0,
        0x03A3,
        0x03C3,
        0x00B5,
        0x03C4,
        0x03A6,
        0x0398,
        0x03A9,
        0x03B4,
        0x221E,
        0x03C6,
        0x03B5,
        0x2229,
        0x2261,
        0x00B1,
        0x2265,
        0x2264,
        0x2320,
        0x2321,
        0x00F7,
        0x2248,
        0x00B0,
        0x2219,
        0x00B7,
        0x221A,
        0x207F,
        0x00B2,
        0x25A0,
        0x00A0,
    };

} // namespace

// ---------------------------------------------------------------------------------------------
// Output

TerminalOutput::TerminalOutput(OutputSink sink, bool ansi)
    : m_sink(std::move(sink))
    , m_ansi(ansi)
{
}

// Text is buffered in both modes; the other drawing calls return early in plain mode, so only
// these bytes reach the sink there.
void TerminalOutput::text(std::string_view bytes) { m_buffer.append(bytes.data(), bytes.size()); }

// The escape sequence counts from 1 and puts the row first, so column 0, row 0 becomes ESC [1;1H.
void TerminalOutput::move_cursor(int column, int row)
{
    if (!m_ansi)
        return;
    // 32 bytes hold the escape sequence with two full int values.
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
    m_buffer += sequence;
}

void TerminalOutput::set_attribute(int attribute)
{
    // m_attribute holds the last attribute sent, so repeating one sends nothing. It is -1 after
    // forget_attribute or restore_defaults, and no attribute passes as -1 here, so the next call
    // always sends.
    if (!m_ansi || attribute == m_attribute)
        return;
    m_attribute = attribute;
    m_buffer += attribute_sequence(attribute);
}

void TerminalOutput::clear_screen()
{
    // The cursor goes home first and then the whole display is erased, which the terminal fills
    // with the current background colour.
    if (m_ansi)
        m_buffer += "\x1b[H\x1b[2J";
}

void TerminalOutput::show_cursor(bool visible)
{
    if (m_ansi)
        m_buffer += visible ? "\x1b[?25h" : "\x1b[?25l";
}

void TerminalOutput::set_title(std::string_view title)
{
    if (!m_ansi)
        return;
    // An operating-system command sequence, ESC ]2; then the title, ended by BEL (0x07).
    m_buffer += "\x1b]2;";
    for (char c : title)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) // a control byte would end the sequence
            m_buffer += c;
    m_buffer += '\x07';
}

void TerminalOutput::restore_defaults()
{
    if (!m_ansi)
        return;
    // SGR 0 resets every colour and style, and ?25h shows the cursor again.
    m_buffer += "\x1b[0m\x1b[?25h";
    // Forgets the attribute, so the next set_attribute sends its sequence even when it matches the
    // last one sent.
    m_attribute = -1;
}

bool TerminalOutput::flush()
{
    if (m_buffer.empty())
        return true;
    // Without a sink the bytes are dropped and reported as written. The buffer is cleared even
    // when the sink fails, so those bytes are never sent again.
    bool ok = m_sink ? m_sink(m_buffer) : true;
    m_buffer.clear();
    return ok;
}

std::string attribute_sequence(int attribute)
{
    // Only the low 8 bits count: 4 for the foreground, 4 for the background.
    attribute &= 0xFF;
    // Attribute 7 (grey on black) is the terminal's own default, so a plain reset is enough.
    if (attribute == 7)
        return "\x1b[0m";
    int foreground = attribute & 15;
    int background = attribute >> 4;
    char sequence[32];
    // The bright bit picks the 90s instead of the 30s. For 0x1E, foreground 14 is bright plus 6,
    // which gives 90 + 3 = 93; background 1 gives 40 + 4 = 44, so the result is ESC [0;93;44m.
    int fg_code = (foreground & 8 ? 90 : 30) + ansi_colour(foreground & 7);
    // A black background uses 49, the terminal's default background, instead of 40. The leading 0
    // clears any earlier styles before the colours are set.
    if (background == 0)
        std::snprintf(sequence, sizeof sequence, "\x1b[0;%d;49m", fg_code);
    else
        std::snprintf(sequence, sizeof sequence, "\x1b[0;%d;%dm", fg_code,
            (background & 8 ? 100 : 40) + ansi_colour(background & 7));
    return sequence;
}

std::string cp437_to_utf8(unsigned char byte)
{
    std::string out;
    // Bytes below 128 are the same code point; the table gives the rest.
    append_utf8(out, byte < 128 ? char32_t(byte) : char32_t(kCp437High[byte - 128]));
    return out;
}

int character_columns(char32_t code)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kWide[] = {
        { 0x1100, 0x115F },
        { 0x2E80, 0x303E },
        { 0x3041, 0x33FF },
        { 0x3400, 0x4DBF },
        { 0x4E00, 0x9FFF },
        { 0xA000, 0xA4CF },
        { 0xAC00, 0xD7A3 },
        { 0xF900, 0xFAFF },
        { 0xFE30, 0xFE4F },
        { 0xFF00, 0xFF60 },
        { 0xFFE0, 0xFFE6 },
        { 0x1F300, 0x1F64F },
        { 0x1F900, 0x1F9FF },
        { 0x20000, 0x3FFFD },
    };
    // A linear scan of the ranges; every code point outside them, control and combining characters
    // included, counts as 1 column.
    for (const Range& range : kWide)
        if (code >= range.first && code <= range.last)
            return 2;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Keys

void KeyDecoder::feed(unsigned char byte, std::deque<int>& keys)
{
    // Ground passes bytes through as keys; ESC moves to Escape, which moves to Csi on '[' or Ss3
    // on 'O'. Each of these collects parameter bytes until a final byte ends the sequence.
    switch (m_state) {
    case State::Ground:
        if (byte == 0x1b) {
            m_state = State::Escape;
        } else if (byte == '\r') {
            keys.push_back(keys::Enter);
        } else if (byte == '\n') {
            if (!m_after_cr) // CR LF from a file is one Enter
                keys.push_back(keys::Enter);
        } else if (byte == 127) {
            keys.push_back(keys::Backspace);
        } else {
            keys.push_back(byte);
        }
        // This remembers whether the last Ground byte was CR, so that only an LF straight after a
        // CR is swallowed. A lone LF is still Enter.
        m_after_cr = byte == '\r';
        return;
    case State::Escape:
        // Any byte after an Escape breaks a CR LF pair.
        m_after_cr = false;
        if (byte == '[') {
            m_state = State::Csi;
            m_parameters.clear();
        } else if (byte == 'O') {
            m_state = State::Ss3;
            m_parameters.clear();
        } else if (byte == 0x1b) {
            // The state stays Escape, so the second ESC may still begin a sequence.
            keys.push_back(keys::Escape); // the first Escape stands alone
        } else {
            keys.push_back(keys::Escape); // Alt+key: Escape, then the key
            m_state = State::Ground;
            // Feeding the byte again in Ground turns ESC x into 27 and then 'x'. An ESC followed
            // by CR gives 27 and then Enter.
            feed(byte, keys);
        }
        return;
    case State::Csi:
    case State::Ss3:
        // Parameter and intermediate bytes (0x20 to 0x3F) are kept up to 32; a 33rd one reaches
        // the else branch and drops the sequence.
        if (byte >= 0x20 && byte <= 0x3F && m_parameters.size() < 32) {
            m_parameters += static_cast<char>(byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            sequence_end(byte, keys);
            m_state = State::Ground;
        } else {
            m_state = State::Ground; // a broken sequence is dropped
            // A control byte that cuts a sequence is still handled as input, so a CR still gives
            // Enter; other bytes are lost.
            if (byte < 0x20)
                feed(byte, keys);
        }
        return;
    }
}

void KeyDecoder::sequence_end(unsigned char final_byte, std::deque<int>& keys)
{
    auto extended = [&](int code) {
        keys.push_back(keys::Extended);
        keys.push_back(code);
    };
    // Numbers 1 to 10 give 0 followed by 58 + number; 11 and 12 give 224 followed by F11 or F12.
    auto function = [&](int number) { // F1..F10 come as 0 and 59..68
        if (number <= 10) {
            keys.push_back(keys::Function);
            keys.push_back(keys::F1 + number - 1);
        } else {
            extended(number == 11 ? keys::F11 : keys::F12);
        }
    };
    switch (final_byte) {
    case 'A':
        // ESC [A (or ESC O A) gives 224 followed by 72.
        return extended(keys::Up);
    case 'B':
        return extended(keys::Down);
    case 'C':
        return extended(keys::Right);
    case 'D':
        return extended(keys::Left);
    case 'H':
        return extended(keys::Home);
    case 'F':
        return extended(keys::End);
    case 'P':
    case 'Q':
    case 'S':
        // P gives F1, Q gives F2 and S gives F4 ('S' - 'P' + 1 = 4); R is handled below.
        return function(final_byte - 'P' + 1);
    case 'R': // in a CSI this is more likely a stray cursor report than F3
        if (m_state == State::Ss3)
            function(3);
        return;
    case 'Z': // Shift+Tab
        keys.push_back(keys::Function);
        keys.push_back(15);
        return;
    case '~': {
        // Only the leading digits are read, so a modifier after ';' is ignored: ESC [5;2~ gives 5,
        // which is PageUp.
        int number = 0;
        for (char c : m_parameters) {
            if (c < '0' || c > '9')
                break;
            number = number * 10 + (c - '0');
        }
        switch (number) {
        case 1:
        case 7:
            return extended(keys::Home);
        case 2:
            return extended(keys::Insert);
        case 3:
            return extended(keys::Delete);
        case 4:
        case 8:
            return extended(keys::End);
        case 5:
            return extended(keys::PageUp);
        case 6:
            return extended(keys::PageDown);
        // The numbers skip 16 and 22: 11 to 15 give F1 to F5, 17 to 21 give F6 to F10, and 23 and
        // 24 give F11 and F12. For example, 17 gives function(6), which is 0 followed by 64.
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return function(number - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return function(number - 11);
        case 23:
        case 24:
            return function(number - 12);
        default:
            return;
        }
    }
    default:
        return; // an unknown sequence is dropped
    }
}

void KeyDecoder::finish(std::deque<int>& keys)
{
    // A cut Csi or Ss3 sequence produces nothing. Its parameters are left behind, but are cleared
    // when the next sequence begins.
    if (m_state == State::Escape)
        keys.push_back(keys::Escape);
    m_state = State::Ground;
}

} // namespace kesta::platform
