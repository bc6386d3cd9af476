#pragma once
// The streams a script names by word: "stdout" and "stderr", or the number of a file handle.
// Handle numbers belong to the file commands, which install the lookup for them.

#include <functional>
#include <string_view>

namespace kesta {

using ChannelWriter = std::function<bool(std::string_view text)>;

enum class StandardStream { None, Input, Output, Error };
// "stdin", "stdout", "stderr" in any letter case.
StandardStream standard_stream(std::string_view word);

// The writer for a stream word; empty when the word names no writable open stream. `number`
// receives the handle the word was read as (atol rules), 0 for standard input.
ChannelWriter output_channel(std::string_view word, long& number);

// Returns the writer of an open handle, or an empty one.
using HandleLookup = ChannelWriter (*)(long handle);
void set_handle_lookup(HandleLookup lookup);

// Standard output goes through the console layer; standard error is written after it is flushed,
// so the two keep their order.
bool write_stdout(std::string_view text);
bool write_stderr(std::string_view text);

} // namespace kesta
