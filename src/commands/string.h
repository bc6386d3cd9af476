#pragma once
// The string family's own shared parts: the commands that the `string` ensemble runs as its
// subcommands (word 0 is then the subcommand), and the wide-text form of a variable.

#include "core/kesta.h"

#include <string>
#include <string_view>

namespace kesta {

int kestaCommandString(Interp* interp, int argc, char** argv, void* data);
// `string` with a literal subcommand, compiled where it stands (see CompiledCommand).
std::unique_ptr<const CompiledCommand> compile_string(std::span<const SiteWord> words);

int kestaCommandSlice(Interp* interp, int argc, char** argv, void* data);
int kestaCommandLeft(Interp* interp, int argc, char** argv, void* data);
int kestaCommandRight(Interp* interp, int argc, char** argv, void* data);
int kestaCommandMids(Interp* interp, int argc, char** argv, void* data);
int kestaCommandMatch(Interp* interp, int argc, char** argv, void* data);

// In string_codec.cpp.
int kestaCommandMd5(Interp* interp, int argc, char** argv, void* data);
int kestaCommandMd5File(Interp* interp, int argc, char** argv, void* data);
int kestaCommandBase64(Interp* interp, int argc, char** argv, void* data);
int kestaCommandUrlEncode(Interp* interp, int argc, char** argv, void* data);
int kestaCommandUrlDecode(Interp* interp, int argc, char** argv, void* data);
int kestaCommandWcharToString(Interp* interp, int argc, char** argv, void* data);
int kestaCommandWcharLength(Interp* interp, int argc, char** argv, void* data);

// The -var convention: a plain variable of that name gives its value; a missing or non-plain
// one leaves the word itself. The view lives as long as the variable is left alone.
std::string_view value_or_word(Interp* interp, std::string_view word);
// Whether one of the words from `from` on is `word` (exactly, or ignoring ASCII case).
bool has_word(int argc, char** argv, int from, std::string_view word);
bool has_word_nocase(int argc, char** argv, int from, std::string_view word);
// "%s: Variable '%s' not found\n" with the command name; returns Error.
int report_not_found(Interp* interp, char** argv, std::string_view name);
// The value of the variable a "-var" option names (a non-plain one gives its name); false,
// after the report above, when it is missing.
bool required_value(Interp* interp, char** argv, std::string_view name, std::string_view& out);

// Makes room in `out` for `count` bytes; false when the memory for that cannot be had, or
// `count` is past INT_MAX, the longest text a variable can hold.
bool reserve_text(std::string& out, long long count);
// Makes `out` `count` copies of `fill`; false, with `out` empty, when reserve_text fails.
bool fill_text(std::string& out, long long count, char fill);
// "%s: Can't allocate %lli bytes\n" with the command name; returns Error.
int report_no_memory(Interp* interp, char** argv, long long count);

// Wide text: a variable holding UTF-16 code units (two bytes each, low byte first). Its size
// field counts wide characters, half its bytes; that is the mark, and any later assignment,
// which sets the size to the byte count, clears it.
int store_wide_text(Interp* interp, std::string_view name, std::string_view text);
bool is_wide_text(const Var* var);
std::string wide_to_text(std::string_view units);
std::string text_to_wide(std::string_view text);

} // namespace kesta
