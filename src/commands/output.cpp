// Output commands: puts and echo write text, format and printf build it from a template, scan
// reads values back out of a text.

#include "commands/channels.h"
#include "incw/strings.h"
#include "commands/format_engine.h"
#include "commands/registry.h"

#include <string>
#include <vector>

namespace kesta {

namespace {

    // puts ?-nonewline? ?stream? string ?-nonewline?
    int kestaCommandPuts(Interp* interp, int argc, char** argv, void*)
    {
        // With only the command word there is nothing to write, so Ok is returned with the result
        // untouched.
        if (argc < 2)
            return Ok; // nothing to write; the result stays as it was
        bool newline = true;
        int first = 1;
        int count = argc;
        // The last word is checked for -nonewline first; argv[1] is checked only when the last
        // word does not start with '-'. For "puts -nonewline hi" the last word is "hi", so argv[1]
        // matches, first becomes 2 and count drops from 3 to 2.
        std::string_view last = argv[argc - 1];
        if (!last.empty() && last[0] == '-') {
            if (equal_nocase(last, "-nonewline")) {
                newline = false;
                --count;
            }
        } else if (equal_nocase(argv[1], "-nonewline")) {
            newline = false;
            first = 2;
            --count;
        }
        // count leaves out the -nonewline word, so up to four counted words are accepted: command,
        // stream, text and one more that is ignored.
        if (count > 4)
            return report_error(
                interp, "%s: Too many arguments (%li)\n", argv[0], static_cast<long>(count - 1));
        // Only "puts -nonewline" alone gets here: the result is emptied and nothing is written.
        if (count < 2) {
            set_result(interp, "");
            return Ok;
        }
        ChannelWriter writer = write_stdout;
        long number = 0;
        const char* text = argv[first];
        // With three or more counted words the first is a stream handle; output_channel resolves
        // it and reports its number through `number` for the error text.
        if (count >= 3) {
            writer = output_channel(argv[first], number);
            text = argv[first + 1]; // a fourth word is ignored
        }
        if (!writer)
            return report_error(interp, "%s: Invalid stream handle '%li'\n", argv[0], number);
        // The text is unescaped before the newline is added, so the newline is never subject to
        // unescaping.
        std::string output = maybe_unescape(text);
        if (newline)
            output += '\n';
        // A failed write is an error only when a positive handle number was resolved; with number
        // 0, as for the default stdout writer, the failure is passed over and the result is
        // emptied.
        if (!writer(output) && number > 0)
            return report_error(interp, "%s: Invalid stream handle '%li'\n", argv[0], number);
        set_result(interp, "");
        return Ok;
    }

    // echo string ?-var? ?-hex?
    int kestaCommandEcho(Interp* interp, int argc, char** argv, void*)
    {
        if (argc < 2)
            return Ok;
        bool from_variable = false;
        bool hex = false;
        // Flags are read from the third word on, matched exactly and case-sensitively; any other
        // word there is skipped.
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-var")
                from_variable = true;
            else if (word == "-hex")
                hex = true;
        }
        std::string text = argv[1];
        // With -var the first argument names a variable; get_set_var with a null value reads it
        // into the result, which then replaces the text.
        if (from_variable) {
            if (int code = get_set_var(interp, argv[1], nullptr, true, argv[0]); code != Ok)
                return code;
            text = interp->result;
        }
        // Each byte becomes two lowercase hex digits, high nibble first: byte 0x4B prints as "4b".
        // Reading bytes as unsigned char keeps values above 127 in range for the table.
        if (hex) {
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string dump;
            dump.reserve(text.size() * 2 + 1);
            for (unsigned char byte : text) {
                dump += kDigits[byte >> 4];
                dump += kDigits[byte & 15];
            }
            dump += '\n';
            write_stdout(dump);
        } else {
            write_stdout(text + '\n');
        }
        // The result is the plain text or variable value, not the hex dump, and carries no
        // newline.
        set_result(interp, text);
        return Ok;
    }

    // The formatting step of format and printf. Leaves the text, or on failure the message, as the
    // result.
    int format_step(Interp* interp, int argc, char** argv)
    {
        // format_words gets every word including the command name; escape handling follows the
        // global escape option.
        std::vector<std::string_view> words(argv, argv + argc);
        FormatOutcome out = format_words(words, options().escape != 0);
        switch (out.status) {
        case FormatOutcome::Status::Ok:
            interp->result = std::move(out.text);
            return Ok;
        case FormatOutcome::Status::MissingArgument:
            // "$li" is printed as it stands: the message has always read so
            set_result_format(
                interp, "%s: More format specifiers than arguments (%li > $li)", argv[0], out.wanted);
            break;
        case FormatOutcome::Status::WidthTooLarge:
            set_result_format(interp, "%s: Field width too large (%li)", argv[0], out.wanted);
            break;
        }
        // Both failure cases leave their message in the result; it is copied out and passed on as
        // the error text.
        return report_error_text(interp, std::string(interp->result));
    }

    // format template ?arg ...?
    int kestaCommandFormat(Interp* interp, int argc, char** argv, void*)
    {
        return format_step(interp, argc, argv);
    }

    // printf template ?arg ...?: writes what format makes (or its message) and counts it.
    int kestaCommandPrintf(Interp* interp, int argc, char** argv, void*)
    {
        // The code from format_step is dropped: on failure the message sits in the result, so
        // printf writes the message itself and still returns Ok.
        format_step(interp, argc, argv);
        std::string text = std::move(interp->result);
        write_stdout(text);
        // The result is the number of bytes written, e.g. 5 for "hello".
        set_result_int(interp, static_cast<long long>(text.size()));
        return Ok;
    }

    // scan string template ?varName ...?
    int kestaCommandScan(Interp* interp, int argc, char** argv, void*)
    {
        // argc - 3 is the number of variable names given, so scan_text knows how many values may
        // be handed out; the table's minimum of three words means argv[1] and argv[2] always exist
        // here.
        ScanOutcome out = scan_text(argv[1], argv[2], argc - 3);
        // Values go to the names from argv[3] on, in order; the first failing assignment returns
        // its code at once, and variables set before it stay set.
        for (size_t i = 0; i < out.values.size(); ++i) {
            Value value(out.values[i]);
            if (int code = get_set_var(interp, argv[3 + i], &value, true, argv[0]); code != Ok)
                return code;
        }
        interp->result.clear(); // not the last value assigned
        // Values already assigned stay in their variables even when the status below is an error.
        switch (out.status) {
        case ScanOutcome::Status::Ok:
            set_result(interp, out.result);
            return Ok;
        case ScanOutcome::Status::InvalidSpecifier:
            return report_error(
                interp, "%s: Invalid format specifier '%s'\n", argv[0], out.specifier.c_str());
        case ScanOutcome::Status::Exhausted:
            return report_error(interp, "%s: String exhausted at '%s'\n", argv[0], out.specifier.c_str());
        case ScanOutcome::Status::Unhandled:
            // The doubled percent prints a literal '%', so for letter q the message reads "%q".
            return report_error(interp, "scan: Unhandled specifier %%%c \n", out.letter);
        }
        return Error;
    }

    // The two numbers after a handler are the least and most word counts including the command
    // name, -1 meaning no upper limit; puts and echo give none and check argc themselves.
    const CommandEntry kEntries[] = {
        { "puts", kestaCommandPuts },
        { "echo", kestaCommandEcho },
        { "format", kestaCommandFormat, 2, -1 },
        { "printf", kestaCommandPrintf, 2, -1 },
        { "scan", kestaCommandScan, 3, -1 },
    };

} // namespace

// The span over kEntries is what register_core_commands walks through registry.h.
extern const CommandFamily kOutputCommands { kEntries };

} // namespace kesta
