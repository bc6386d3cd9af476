#pragma once
// The message box of `msgbox`, drawn on the terminal: the buttons its flags ask for, the keys
// that choose one, and the text lines that draw it. Button codes are those scripts test for:
// 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 10 Try Again, 11 Continue.

#include <string>
#include <string_view>
#include <vector>

namespace kesta {

struct MessageButton {
    std::string_view label;
    int code;
    char hotkey; // 0: none
};

struct MessageBox {
    std::vector<MessageButton> buttons;
    size_t selected = 0; // starts at the default button
    int escape_code = 0; // what Escape chooses; 0: Escape does nothing
};

// Buttons from the low four bits of the flags, the default button from bits 8 to 11.
MessageBox message_box_for(unsigned long flags);
// One key: Enter or space choose the selected button, Tab and the arrows move, a button's
// letter chooses it, Escape and Ctrl-C cancel where the box can be cancelled. `extended` marks
// the second code of an extended key. Returns the chosen code, or 0 to go on.
int message_box_key(MessageBox& box, int key, bool extended);
// The box's rows, no wider than max_width columns; the button row is the third from last.
std::vector<std::string> message_box_lines(
    const MessageBox& box, std::string_view title, std::string_view text, int max_width);
// The button row alone, as the lines above hold it.
std::string message_box_button_row(const MessageBox& box, int inner_width);
// Columns a UTF-8 text takes (one for each character).
size_t text_columns(std::string_view text);

} // namespace kesta
