#pragma once
// Reading command lines for the interactive shell. On a terminal a line editor reads them, with
// history kept across sessions and completion of words; anything else is read plainly.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::platform {

// The words that complete `prefix` (the word before the cursor), in the order to offer them.
using LineCompleter = std::function<std::vector<std::string>(std::string_view prefix)>;

// True when standard input and standard output are both terminals, so lines can be edited.
bool line_editing_available();

// Where the history of edited lines is kept: $KESTA_HISTORY when set, else ~/.kesta_history;
// empty when neither can be found.
std::string history_file_path();

// Reads one line with the editor, after showing `prompt` (the editor draws it, so it can redraw
// it). The line comes without its line end. False at the end of input (Ctrl-D on an empty line).
// The history file is loaded on first use; `completer` serves the Tab key while this line is read.
bool edit_line(std::string_view prompt, std::string& line, const LineCompleter& completer);
// Adds a line to the history and saves the history file (kept to its last 1000 lines, readable
// by its owner only). Empty lines and a repeat of the line before are not added.
void remember_line(std::string_view line);

// Reads one whole line from standard input, however long, without its line end. False at the
// end of input, after clearing the stream's end-of-file and error state.
bool read_plain_line(std::string& line);

} // namespace kesta::platform
