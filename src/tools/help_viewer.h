#pragma once
// The help viewer: shows one topic of the help file "kesta.man", or lists the topics whose text
// holds a keyword.
//
// The file is plain text. A line "." plus a name starts a topic (several such lines in a row
// name the same text); the topic's first shown line is its title, and "..end" ends it. Lines
// beginning with "." are never shown. Markers, each a whole line in any case: "..red",
// "..yellow", "..orange", "..magenta", "..cyan", "..white", "..green", "..grey" and lines
// beginning with "..url" colour the lines after them until "..end"; "..code" shows them as
// highlighted code until "..end"; a line beginning with "..link" or "..a" opens a link whose
// "..end" closes only the link.

#include "core/kesta.h"

#include <string>
#include <string_view>

namespace kesta {

inline constexpr const char* kHelpFileName = "kesta.man";

enum class HelpMode { Show, Search };

// Show mode: 1 when the topic was found and shown, 0 when not. Search mode: the number of topics
// listed. -1 when the file cannot be opened. Lines holding "see also" are passed over by a search
// when `skip_see_also` is set; code blocks are drawn in `code_colour`.
int run_help_viewer(Interp* interp, const std::string& file, std::string_view topic, HelpMode mode,
    bool skip_see_also, int code_colour);

// Where the help file is: "kesta.man" in the current folder, else beside the program, else in
// ../share/kesta from the program's folder (an installed program). "kesta.man" when none exists.
std::string help_file_path();

} // namespace kesta
