/*
 * Builds, drives and draws a text-mode message box. message_box_for turns the flags into a
 * MessageBox that holds the buttons, the selected index and the code Escape returns.
 * message_box_key then moves that selection or returns a chosen code for each key.
 * message_box_lines draws the frame around the wrapped text and the row from
 * message_box_button_row, so a redraw after a key shows the moved selection. Every width counts
 * one column per UTF-8 character.
 */
#include "commands/message_box.h"

#include "platform/terminal.h"

#include <algorithm>

namespace kesta {

namespace {

    // Hotkey 0 marks a button with no letter, so Cancel is chosen only by selecting it or through
    // escape_code.
    constexpr MessageButton kOk { "OK", 1, 'o' };
    constexpr MessageButton kCancel { "Cancel", 2, 0 };
    constexpr MessageButton kAbort { "Abort", 3, 'a' };
    constexpr MessageButton kRetry { "Retry", 4, 'r' };
    constexpr MessageButton kIgnore { "Ignore", 5, 'i' };
    constexpr MessageButton kYes { "Yes", 6, 'y' };
    constexpr MessageButton kNo { "No", 7, 'n' };
    constexpr MessageButton kTryAgain { "Try Again", 10, 't' };
    constexpr MessageButton kContinue { "Continue", 11, 'c' };

    std::string glyph(unsigned char cp437) { return platform::cp437_to_utf8(cp437); }

    std::string repeat(const std::string& piece, size_t count)
    {
        std::string out;
        for (size_t i = 0; i < count; ++i)
            out += piece;
        return out;
    }

    // The first `columns` characters of a UTF-8 text.
    std::string_view cut_columns(std::string_view text, size_t columns)
    {
        size_t seen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // Continuation bytes (10xxxxxx) never start a column, so the cut falls before a lead
            // byte and never splits a character: cutting "héllo" at 2 columns gives the three
            // bytes of "hé".
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;
            if (seen == columns)
                return text.substr(0, i);
            ++seen;
        }
        return text;
    }

    std::string pad(std::string_view text, size_t columns)
    {
        std::string out(text);
        size_t used = text_columns(text);
        if (used < columns)
            out.append(columns - used, ' ');
        return out;
    }

} // namespace

size_t text_columns(std::string_view text)
{
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

MessageBox message_box_for(unsigned long flags)
{
    MessageBox box;
    // Only the low four bits choose the set; 0 and 7 to 15 give a lone OK.
    switch (flags & 0xF) {
    case 1:
        box.buttons = { kOk, kCancel };
        break;
    case 2:
        box.buttons = { kAbort, kRetry, kIgnore };
        break;
    case 3:
        box.buttons = { kYes, kNo, kCancel };
        break;
    case 4:
        box.buttons = { kYes, kNo };
        break;
    case 5:
        box.buttons = { kRetry, kCancel };
        break;
    case 6:
        box.buttons = { kCancel, kTryAgain, kContinue };
        break;
    default:
        box.buttons = { kOk };
        break;
    }
    // A default index past the last button falls back to the first: flags 0x104 give Yes and No
    // with No selected, while 0x304 selects Yes.
    size_t default_button = (flags >> 8) & 0xF;
    box.selected = default_button < box.buttons.size() ? default_button : 0;
    // A box holding Cancel lets Escape answer Cancel; the Abort/Retry/Ignore and Yes/No sets keep
    // 0, so Escape does nothing there.
    for (const MessageButton& button : box.buttons)
        if (button.code == kCancel.code)
            box.escape_code = kCancel.code;
    if (box.buttons.size() == 1)
        box.escape_code = box.buttons[0].code; // a lone OK is also what Escape gives
    return box;
}

int message_box_key(MessageBox& box, int key, bool extended)
{
    namespace keys = platform::keys;
    size_t count = box.buttons.size();
    if (extended) {
        // Arrows wrap, so Right from the last button goes to the first; other extended keys are
        // ignored. Every box from message_box_for has a button, which the modulo needs.
        if (key == keys::Right)
            box.selected = (box.selected + 1) % count;
        else if (key == keys::Left)
            box.selected = (box.selected + count - 1) % count;
        return 0;
    }
    if (key == keys::Enter || key == ' ')
        return box.buttons[box.selected].code;
    // Key 3 is Ctrl-C; both give 0, meaning go on, when escape_code is 0.
    if (key == keys::Escape || key == 3)
        return box.escape_code;
    if (key == keys::Tab) {
        box.selected = (box.selected + 1) % count;
        return 0;
    }
    // Upper-case ASCII folds to lower, so Y and y both answer Yes; the nonzero test keeps a key of
    // 0 from matching a button that has no hotkey.
    char letter = static_cast<char>(key >= 'A' && key <= 'Z' ? key + 32 : key);
    for (const MessageButton& button : box.buttons)
        if (button.hotkey && button.hotkey == letter)
            return button.code;
    return 0;
}

std::string message_box_button_row(const MessageBox& box, int inner_width)
{
    std::string row;
    // Each label gets two columns on each side, brackets when selected and spaces otherwise, so
    // the row keeps its width as the selection moves: OK and Cancel give 6 + 2 + 10 = 18 columns.
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        if (i)
            row += "  ";
        bool selected = i == box.selected;
        row += selected ? "[ " : "  ";
        row += box.buttons[i].label;
        row += selected ? " ]" : "  ";
    }
    size_t width = static_cast<size_t>(std::max(inner_width, 0));
    size_t used = text_columns(row);
    // Any odd spare column goes to the right; a width of 0 or less, or one narrower than the row,
    // leaves the row uncentred and uncut.
    size_t left = used < width ? (width - used) / 2 : 0;
    return pad(std::string(left, ' ') + row, width);
}

std::vector<std::string> message_box_lines(
    const MessageBox& box, std::string_view title, std::string_view text, int max_width)
{
    // Two borders and two spaces take four columns; the limit never drops below 10, so max_width
    // 40 gives 36.
    const size_t inner_limit = static_cast<size_t>(std::max(max_width - 4, 10));
    std::vector<std::string> body;
    // The do-while gives an empty line one body row, and dropping a trailing '\r' makes CRLF text
    // wrap like LF text.
    while (true) { // the text's own lines, each wrapped at the limit
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        do {
            std::string_view part = cut_columns(line, inner_limit);
            body.emplace_back(part);
            line.remove_prefix(part.size());
        } while (!line.empty());
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    std::string_view shown_title = cut_columns(title, inner_limit - 2);
    // Widest of the button row, the title plus its two spaces and the body rows, raised to 12, and
    // capped at the limit unless the buttons alone are wider: "Hi" with OK gives 6, raised to 12.
    size_t inner = text_columns(message_box_button_row(box, 0));
    inner = std::max(inner, shown_title.empty() ? 0 : text_columns(shown_title) + 2);
    for (const std::string& line : body)
        inner = std::max(inner, text_columns(line));
    inner = std::min(
        std::max<size_t>(inner, 12), std::max(inner_limit, text_columns(message_box_button_row(box, 0))));

    const std::string horizontal = glyph(205), vertical = glyph(186);
    std::vector<std::string> lines;
    std::string top = glyph(201) + horizontal;
    // top_used counts columns after the corner; the title is at most inner - 2 columns, so the
    // fill is at least one glyph.
    size_t top_used = 1;
    if (!shown_title.empty()) {
        top += " " + std::string(shown_title) + " ";
        top_used += text_columns(shown_title) + 2;
    }
    top += repeat(horizontal, inner + 2 - top_used) + glyph(187);
    lines.push_back(top);
    for (const std::string& line : body)
        lines.push_back(vertical + " " + pad(line, inner) + " " + vertical);
    // Every row is inner + 4 columns wide; this blank row parts the text from the buttons.
    lines.push_back(vertical + " " + std::string(inner, ' ') + " " + vertical);
    lines.push_back(vertical + " " + message_box_button_row(box, static_cast<int>(inner)) + " " + vertical);
    lines.push_back(glyph(200) + repeat(horizontal, inner + 2) + glyph(188));
    return lines;
}

} // namespace kesta
