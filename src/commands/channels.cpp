/*
 * Maps a stream word from a script to a writer function. The three standard-stream words are
 * matched first, in any letter case; any other word is read as a handle number and resolved
 * through a lookup that the file commands install.
 */
#include "commands/channels.h"
#include "incw/strings.h"

#include "core/numbers.h"
#include "incw/console.h"
#include "platform/streams.h"

namespace kesta {

namespace {

    // Null until set_handle_lookup runs; until then every numeric word gets an empty writer.
    HandleLookup g_handle_lookup = nullptr;

} // namespace

StandardStream standard_stream(std::string_view word)
{
    if (equal_nocase(word, "stdout"))
        return StandardStream::Output;
    if (equal_nocase(word, "stderr"))
        return StandardStream::Error;
    if (equal_nocase(word, "stdin"))
        return StandardStream::Input;
    return StandardStream::None;
}

bool write_stdout(std::string_view text)
{
    console_write(text);
    return true;
}

bool write_stderr(std::string_view text)
{
    console_flush();
    return platform::write_stderr(text);
}

ChannelWriter output_channel(std::string_view word, long& number)
{
    number = 0;
    switch (standard_stream(word)) {
    case StandardStream::Output:
        return write_stdout;
    case StandardStream::Error:
        return write_stderr;
    case StandardStream::Input:
        return {}; // standard input takes no output
    case StandardStream::None:
        break;
    }
    // A word that is no standard name, such as "3", is passed to the lookup as 3; "0", a negative
    // number or text read as 0 gives an empty writer.
    number = atol32(word);
    if (number < 1 || !g_handle_lookup)
        return {};
    return g_handle_lookup(number);
}

void set_handle_lookup(HandleLookup lookup) { g_handle_lookup = lookup; }

} // namespace kesta
