// File commands: streams named by handle numbers (open, gets, read, seek, close), whole-file
// reading and writing, copying, moving and deleting, folders, paths, disks, CSV input, the
// pipe and the file and folder prompts.
//
// Paths are read and split by the platform's rules for separators and roots. Writes that
// replace a file go through a temporary file in the target's folder, so a failure leaves the old file whole.

#include "commands/channels.h"
#include "commands/registry.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/strings.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/read_file.h"
#include "platform/system.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kesta {

namespace {

    using platform::PathKind;
    using platform::Stream;

    // Longest line read when no maximum is given: the default for `gets` and the cap on each line
    // of `readfile -array`.
    constexpr size_t kDefaultLineMax = 4096;

    // Open streams by handle number. Numbers are never reused, so a stale handle stays invalid.
    struct HandleTable {
        // Owns each open stream, keyed by its handle number; erasing an entry removes the handle
        // from every later lookup.
        std::map<long, std::unique_ptr<Stream>> streams;
        // Raised by each successful open and never lowered, so the first handle given out is 3,
        // the next 4, and so on.
        long next = 3; // 0, 1 and 2 are the standard streams' numbers
    };

    // One table for the process, built on the first call, so it exists whenever it is first
    // reached, whatever the order of static initialisation.
    HandleTable& handle_table()
    {
        static HandleTable table;
        return table;
    }

    // Null for any number not open now: never given out, already closed, or one of 0 to 2, which
    // the table never holds.
    Stream* stream_by_number(long number)
    {
        auto& streams = handle_table().streams;
        auto found = streams.find(number);
        return found == streams.end() ? nullptr : found->second.get();
    }

    // The stream a word names: "stdin" (when allowed) or an open handle number.
    Stream* find_stream(std::string_view word, bool allow_stdin = true)
    {
        // Standard input is the only standard stream a word can name here; any other word goes on
        // to the number lookup.
        if (allow_stdin && standard_stream(word) == StandardStream::Input)
            return &Stream::standard_input();
        // A word read as zero or a negative number yields null without a lookup.
        long number = atol32(word);
        return number > 0 ? stream_by_number(number) : nullptr;
    }

    // Whether `open` ever gave out this number (it may have been closed since).
    bool given_out(long number) { return number >= 3 && number < handle_table().next; }

    // Returns report_error's own code, so callers can return it directly.
    int invalid_handle(Interp* interp, const char* command)
    {
        return report_error(interp, "%s: %s handle\n", command, "Invalid");
    }

    // Gives the channel layer a writer for a handle number, or an empty writer when that number is
    // not open at this moment.
    ChannelWriter handle_writer(long number)
    {
        if (!stream_by_number(number))
            return {};
        // Captures the number, not the Stream pointer.
        return [number](std::string_view text) {
            Stream* stream = stream_by_number(number); // looked up again: the handle may have been closed
            // A write after `close` gets false back instead of reaching a destroyed stream.
            return stream && stream->write(text);
        };
    }

    // Runs during this file's static initialisation: the comma expression calls set_handle_lookup
    // with handle_writer and then yields true, so the channel layer can resolve handles opened by
    // these commands without a separate setup call.
    [[maybe_unused]] const bool kHandleLookupInstalled = (set_handle_lookup(handle_writer), true);

    // Every path word a command reads goes through platform::path_from_script before use, so all
    // commands here read paths the same way.
    std::string path_word(std::string_view word) { return platform::path_from_script(word); }

    // Only '*' and '?' make a word a pattern; any other text is taken as one exact path.
    bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

    // Splits "dir/pattern" into its folder ("" for the current one) and its last part.
    void split_last(const std::string& path, std::string& folder, std::string& name)
    {
        // The folder comes back empty for a bare name; callers turn that into "." before listing.
        platform::split_path(path, folder, name);
    }

    std::string join_path(const std::string& folder, const std::string& name) { return platform::join_path(folder, name); }

    // An empty path never ends in a separator.
    bool ends_in_separator(const std::string& path) { return !path.empty() && platform::is_separator(path.back()); }

    // The empty word is excluded first, so "" is never taken as a number.
    bool is_number_word(std::string_view word) { return !word.empty() && is_plain_decimal(word); }

    // Gives the script "1" or "0" and always returns Ok, so a false answer does not stop the
    // script.
    int result_flag(Interp* interp, bool flag)
    {
        set_result(interp, flag ? "1" : "0");
        return Ok;
    }

    // Reports a failure that the command answers with "0".
    template<typename... Args>
    int fail_with_zero(Interp* interp, const char* format, Args... args)
    {
        // The message is reported but the command still returns Ok; setting "0" after report_error
        // leaves "0" as the result, so a script can test it instead of catching an error.
        report_error(interp, format, args...);
        set_result(interp, "0");
        return Ok;
    }

    // ---- streams ---------------------------------------------------------------------------

    // open fileName ?mode?
    int kestaCommandOpen(Interp* interp, int argc, char** argv, void*)
    {
        // The converted path is used for the open, while messages quote the word as given in
        // argv[1].
        std::string path = path_word(argv[1]);
        // Mode defaults to "rb"; any other text goes straight to Stream::open.
        const char* mode = argc > 2 ? argv[2] : "rb";
        bool denied = false;
        // open sets denied so the message can tell a refused permission from any other failure.
        std::unique_ptr<Stream> stream = Stream::open(path, mode, denied);
        if (!stream) {
            if (denied)
                return fail_with_zero(interp, "%s: Access denied opening '%s' for mode %s access\n", argv[0], argv[1], mode);
            return fail_with_zero(interp, "%s: Failed to open file '%s' for mode %s access\n", argv[0], argv[1], mode);
        }
        HandleTable& table = handle_table();
        // The number is taken only after a successful open, so a failed open never uses one up.
        long number = table.next++;
        table.streams.emplace(number, std::move(stream));
        // The handle number becomes the result, e.g. 3 for the first open of a run.
        set_result_int(interp, number);
        return Ok;
    }

    // close handle
    int kestaCommandClose(Interp* interp, int, char** argv, void*)
    {
        long number = atol32(argv[1]);
        auto& streams = handle_table().streams;
        // Numbers at or below zero skip the lookup and are invalid, like an unknown number.
        auto found = number > 0 ? streams.find(number) : streams.end();
        if (found == streams.end())
            return invalid_handle(interp, argv[0]);
        // Read before erasing: the erase destroys the stream whether close succeeded or not, and
        // the flag reports close's own answer.
        bool closed = found->second->close();
        streams.erase(found);
        return result_flag(interp, closed);
    }

    // eof handle
    int kestaCommandEof(Interp* interp, int, char** argv, void*)
    {
        // Standard names answer without a lookup: stdin by its real end state, stdout and stderr
        // never at the end.
        switch (standard_stream(argv[1])) {
        case StandardStream::Input:
            return result_flag(interp, Stream::standard_input().at_end());
        case StandardStream::Output:
        case StandardStream::Error:
            return result_flag(interp, false);
        case StandardStream::None:
            break;
        }
        // Any other word that does not read as a positive number answers 1 (at the end) rather
        // than an invalid-handle error.
        if (atol32(argv[1]) <= 0)
            return result_flag(interp, true);
        Stream* stream = find_stream(argv[1]);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        return result_flag(interp, stream->at_end());
    }

    // flush ?handle?
    int kestaCommandFlush(Interp* interp, int argc, char** argv, void*)
    {
        // With no operand the console is flushed, as for `flush stdout`.
        StandardStream standard = argc > 1 ? standard_stream(argv[1]) : StandardStream::Output;
        if (standard == StandardStream::Output || standard == StandardStream::Error) {
            // stdout and stderr both go to the console, so one console_flush serves either name.
            console_flush();
            return result_flag(interp, true);
        }
        // stdin is refused here (allow_stdin is false), so only an open handle number passes.
        Stream* stream = find_stream(argv[1], false);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        return result_flag(interp, stream->flush());
    }

    // gets ?handle? ?varName? ?max?: see the word rules below.
    int kestaCommandGets(Interp* interp, int argc, char** argv, void*)
    {
        // Defaults: read standard input, make the line the result, stop at kDefaultLineMax bytes.
        std::string_view handle_word = "stdin";
        const char* variable = nullptr;
        long long max = static_cast<long long>(kDefaultLineMax);
        auto is_stdin = [](std::string_view word) { return standard_stream(word) == StandardStream::Input; };
        // One operand, e.g. with handles 3 and 4 given out: "gets 4" reads handle 4, "gets 80"
        // reads stdin up to 80 bytes, "gets line" reads stdin into variable line.
        if (argc == 2) {
            std::string_view word = argv[1];
            // given_out checks only that the number was issued, so a closed handle's number is
            // still taken as a handle and then fails as invalid.
            if (is_number_word(word) && !given_out(atol32(word)))
                max = atol64(word); // a number that was never a handle is the maximum
            else if (is_number_word(word) || is_stdin(word))
                handle_word = word;
            else
                variable = argv[1];
        } else if (argc == 3) {
            std::string_view second = argv[2];
            // "gets stdin 80" sets a maximum only for a positive number; "gets stdin 0" names a
            // variable called 0.
            if (is_stdin(argv[1])) {
                if (is_number_word(second) && atol64(second) > 0)
                    max = atol64(second);
                else
                    variable = argv[2];
            } else if (!is_number_word(second)) {
                // "gets 3 line" reads handle 3 into line.
                handle_word = argv[1];
                variable = argv[2];
            } else {
                variable = argv[1];
                max = atol64(second);
            }
        } else if (argc == 4) {
            // Three operands are always handle, variable and maximum, in that order.
            handle_word = argv[1];
            variable = argv[2];
            max = atol64(argv[3]);
        }
        // A zero or negative maximum becomes one byte, so read_line always gets a positive limit.
        if (max < 1)
            max = 1;
        Stream* stream = find_stream(handle_word);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        if (stream->is_standard_input())
            console_flush(); // a prompt written before reading is shown first
        std::string line;
        // The status tells a line, even an empty one, from the end of the stream and from a fault;
        // only a fault is an error.
        Stream::Line status = stream->read_line(line, static_cast<size_t>(max));
        if (status == Stream::Line::Fault)
            return report_error(interp, "%s: Exception. Check file handle\n", argv[0]);
        // Without a variable the line is the result, so the end of the stream reads as an empty
        // string.
        if (!variable) {
            set_result(interp, line);
            return Ok;
        }
        if (set_var(interp, variable, line) != Ok)
            return report_error(interp, "%s: Failed to set variable %s\n", argv[0], variable);
        // With a variable the result is the line's length, or "" at the end, so a loop can stop on
        // an empty result while an empty line still gives 0.
        if (status == Stream::Line::End)
            set_result(interp, "");
        else
            set_result_int(interp, static_cast<long long>(line.size()));
        return Ok;
    }

    // read handle ?count?
    int kestaCommandRead(Interp* interp, int argc, char** argv, void*)
    {
        // stdin is accepted as well as handle numbers.
        Stream* stream = find_stream(argv[1]);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        // An absent or negative count is passed to Stream::read as -1.
        long long count = argc > 2 ? atol64(argv[2]) : -1;
        std::string bytes;
        if (!stream->read(bytes, count < 0 ? -1 : count)) {
            set_result(interp, "");
            return Error; // nothing could be read; no message
        }
        set_result(interp, Value(std::move(bytes)));
        return Ok;
    }

    // rewind handle
    int kestaCommandRewind(Interp* interp, int, char** argv, void*)
    {
        Stream* stream = find_stream(argv[1]);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        // Answers 1 only when seek succeeded and tell confirms position 0.
        return result_flag(interp, stream->seek(0, 0) && stream->tell() == 0);
    }

    // seek handle offset ?origin?
    int kestaCommandSeek(Interp* interp, int argc, char** argv, void*)
    {
        Stream* stream = find_stream(argv[1]);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        // The origin is held to 0, 1 or 2: e.g. 5 becomes 2, -3 becomes 0, and an absent origin is
        // 0.
        long long origin = argc > 3 ? atol64(argv[3]) : 0;
        origin = origin < 0 ? 0 : origin > 2 ? 2 : origin;
        // The offset is passed as read; the flag is seek's own answer.
        return result_flag(interp, stream->seek(atol64(argv[2]), static_cast<int>(origin)));
    }

    // tell handle
    int kestaCommandTell(Interp* interp, int, char** argv, void*)
    {
        Stream* stream = find_stream(argv[1]);
        if (!stream)
            return invalid_handle(interp, argv[0]);
        set_result_int(interp, stream->tell());
        return Ok;
    }

    // ---- whole files -----------------------------------------------------------------------

    // readfile fileName ?varName? ?-array? ?-noblank? ?-max n?
    int kestaCommandReadFile(Interp* interp, int argc, char** argv, void*)
    {
        bool as_array = false;
        bool no_blank = false;
        long long max = -1;
        const char* name = nullptr;
        // Options start after the file name; the first word not starting with '-' is the target
        // name and later such words are ignored.
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-array")
                as_array = true;
            else if (word == "-noblank")
                no_blank = true;
            else if (word == "-max" && i + 1 < argc)
                max = atol64(argv[++i]);
            else if (!name && !word.empty() && word[0] != '-')
                name = argv[i];
        }
        std::string path = path_word(argv[1]);
        // Checked before opening, so a missing file gets its own message instead of the general
        // read failure.
        if (platform::path_kind(path) == PathKind::Missing)
            return report_error(interp, "%s: File '%s' not found\n", argv[0], argv[1]);
        bool denied = false;
        std::unique_ptr<Stream> stream = Stream::open(path, "rb", denied);
        if (!stream)
            return report_error(interp, "%s: Failed to read file '%s'\n", argv[0], argv[1]);
        if (as_array) {
            // -array without a name is an error, not a read into the result.
            if (!name)
                return report_error(interp, "%s: No array name given\n", argv[0]);
            std::string line;
            long long stored = 0;
            for (;;) {
                // Here max counts stored lines, not bytes: -max 2 stores keys 0 and 1 and stops.
                if (max >= 0 && stored >= max)
                    break;
                // Each line read is capped at kDefaultLineMax bytes.
                Stream::Line status = stream->read_line(line, kDefaultLineMax);
                if (status == Stream::Line::Fault)
                    return report_error(interp, "%s: Failed to read file '%s'\n", argv[0], argv[1]);
                if (status == Stream::Line::End)
                    break;
                // A skipped blank line takes no key, so keys run 0, 1, 2 with no gaps.
                if (no_blank && line.empty())
                    continue;
                // Keys are the decimal text of the running count.
                if (array_store(interp, name, std::to_string(stored), line) != Ok)
                    return report_error(interp, "%s: Failed to set array %s\n", argv[0], name);
                ++stored;
            }
            // The result is the number of elements stored.
            set_result_int(interp, stored);
            return Ok;
        }
        std::string bytes;
        // Outside -array, max is a byte count; absent or negative is passed as -1.
        if (!stream->read(bytes, max < 0 ? -1 : max))
            return report_error(interp, "%s: Failed to read file '%s'\n", argv[0], argv[1]);
        // Without a name the file's bytes become the result.
        if (!name) {
            set_result(interp, Value(std::move(bytes)));
            return Ok;
        }
        // Taken before the move, since bytes is moved into the variable on the next line.
        long long count = static_cast<long long>(bytes.size());
        if (set_var_value(interp, name, Value(std::move(bytes))) != Ok)
            return report_error(interp, "%s: Failed to set variable %s\n", argv[0], name);
        // With a name the result is the byte count stored.
        set_result_int(interp, count);
        return Ok;
    }

    // writefile fileName text ?-append? ?-unescape? ?-var? ?length?
    int kestaCommandWriteFile(Interp* interp, int argc, char** argv, void*)
    {
        // The table lets two words through, so a missing text is answered here with an error
        // report and "0".
        if (argc < 3) {
            report_error_code(interp, 1, argv[0]);
            set_result(interp, "0");
            return Ok;
        }
        bool append = false;
        bool unescape_text = false;
        bool from_variable = false;
        long long length = -1;
        // Options follow the text; the first word not starting with '-' is the length, and later
        // such words are ignored.
        for (int i = 3; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-append")
                append = true;
            else if (word == "-unescape")
                unescape_text = true;
            else if (word == "-var")
                from_variable = true;
            else if (length < 0 && !word.empty() && word[0] != '-')
                length = atol64(word);
        }
        // The text word (index 2) is fetched first; with -var it is replaced below.
        Value text = word_value(interp, argc, argv, 2);
        if (from_variable) {
            // With -var the third word is a variable name: get_set_var leaves its value in the
            // result, which becomes the text, or its failing code is returned.
            if (int code = get_set_var(interp, argv[2], nullptr, true, argv[0]); code != Ok)
                return code;
            text = interp->result;
        }
        std::string unescaped;
        std::string_view bytes = text.text();
        // Unescaping comes before the length cut, so the length counts the bytes written, not the
        // escape sequences typed.
        if (unescape_text) {
            unescaped = unescape(bytes);
            bytes = unescaped;
        }
        // The length only shortens; a length at or past the text's size writes it whole.
        if (length >= 0 && static_cast<unsigned long long>(length) < bytes.size())
            bytes = bytes.substr(0, static_cast<size_t>(length));
        std::string path = path_word(argv[1]);
        std::string reason;
        // reason is filled by the platform call and quoted in the failure message.
        bool written = append ? platform::append_file(path, bytes, reason) : platform::replace_file(path, bytes, reason);
        if (!written)
            return fail_with_zero(interp, "%s: Failed to write file '%s' (%s)\n", argv[0], argv[1], reason.c_str());
        return result_flag(interp, true);
    }

    // The plain files a source word names: one file, every file of a folder, or the files of a
    // folder matching a wildcard pattern.
    std::vector<std::string> source_files(const std::string& source)
    {
        std::vector<std::string> files;
        std::string folder = source;
        std::string pattern = "*";
        // A folder source means all of its files; any other source is split into folder and last
        // part.
        if (platform::path_kind(source) != PathKind::Directory) {
            split_last(source, folder, pattern);
            // Without a wildcard, e.g. "logs/a.txt", the one file is included only when it exists
            // as a plain file; otherwise the list is empty.
            if (!has_wildcard(pattern)) {
                if (platform::path_kind(source) == PathKind::File)
                    files.push_back(source);
                return files;
            }
        }
        std::vector<platform::DirEntry> entries;
        // An empty folder part, as in "*.log", lists the current folder.
        platform::list_directory(folder.empty() ? "." : folder, entries);
        // "*.*" is widened to "*" so names without a dot match too; folders are never included and
        // matching is case-sensitive.
        for (const auto& entry : entries)
            if (!entry.is_directory && wildcard_match(entry.name, pattern == "*.*" ? "*" : pattern, false))
                files.push_back(join_path(folder, entry.name));
        return files;
    }

    // copyfile source target ?-y?
    int kestaCommandCopyFile(Interp* interp, int, char** argv, void*)
    {
        std::string source = path_word(argv[1]);
        std::string target = path_word(argv[2]);
        // A wildcard target is refused before anything is copied.
        if (has_wildcard(target))
            return fail_with_zero(interp, "%s: %s target filespec '%s'\n", argv[0], "Invalid", argv[2]);
        std::string reason;
        // A target ending in a separator names a folder, created by platform::make_directories
        // before any copy.
        if (ends_in_separator(target) && !platform::make_directories(target, reason))
            return fail_with_zero(interp, "%s: Failed to create folder '%s' (%s)\n", argv[0], argv[2], reason.c_str());
        // Decided once, after that folder may have been made, so every source file's destination
        // is chosen the same way.
        bool into_folder = platform::path_kind(target) == PathKind::Directory;
        long long copied = 0;
        for (const std::string& file : source_files(source)) {
            std::string folder, name;
            split_last(file, folder, name);
            // Into a folder each file keeps its own name; otherwise every file goes to the one
            // target path.
            std::string to = into_folder ? join_path(target, name) : target;
            // A failed copy is reported and the loop goes on; the result counts only successful
            // copies and the command still returns Ok.
            if (platform::copy_file(file, to, reason))
                ++copied;
            else
                report_error(interp, "%s: Failed to copy '%s' to '%s' (%s)\n", argv[0], file.c_str(), to.c_str(), reason.c_str());
        }
        set_result_int(interp, copied);
        return Ok;
    }

    // movefile source target ?-overwrite?
    int kestaCommandMoveFile(Interp* interp, int argc, char** argv, void*)
    {
        std::string source = path_word(argv[1]);
        std::string target = path_word(argv[2]);
        // Only the exact word -overwrite in the third operand place counts.
        bool overwrite = argc > 3 && std::string_view(argv[3]) == "-overwrite";
        if (platform::path_kind(source) == PathKind::Missing)
            return report_error(interp, "%s: Source file %s not found\n", argv[0], argv[1]);
        // Moving into a folder keeps the source's last part, e.g. "a/b.txt" into folder "out"
        // becomes "out" joined with "b.txt".
        if (platform::path_kind(target) == PathKind::Directory) {
            std::string folder, name;
            split_last(source, folder, name);
            target = join_path(target, name);
        }
        // The existence check uses the final target, after any folder join.
        if (!overwrite && platform::path_kind(target) != PathKind::Missing)
            return report_error(interp, "%s: %s already exists. User -overwrite\n", argv[0], target.c_str()); // wording kept
        std::string reason;
        if (!platform::move_file(source, target, reason))
            return fail_with_zero(interp, "%s: Failed to move '%s' to '%s' (%s)\n", argv[0], argv[1], target.c_str(), reason.c_str());
        return result_flag(interp, true);
    }

    // ren oldName newName: never replaces an existing file.
    int kestaCommandRen(Interp* interp, int, char** argv, void*)
    {
        std::string from = path_word(argv[1]);
        std::string to = path_word(argv[2]);
        std::string reason;
        // Either refusal gives "0" with no message.
        if (platform::path_kind(to) != PathKind::Missing || platform::path_kind(from) == PathKind::Missing)
            return result_flag(interp, false);
        return result_flag(interp, platform::rename_path(from, to, reason));
    }

    // unlink fileSpec ?-verbose? ?-nocomplain?
    int kestaCommandUnlink(Interp* interp, int argc, char** argv, void*)
    {
        bool verbose = false;
        bool quiet = false;
        // Flags come after the file spec; other words are ignored.
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-verbose")
                verbose = true;
            else if (word == "-nocomplain")
                quiet = true;
        }
        std::string given_path = path_word(argv[1]);
        std::string folder, pattern;
        split_last(given_path, folder, pattern);
        // Bare "*" and "*.*" are refused, while narrower patterns such as "*.tmp" are allowed.
        if (pattern == "*.*" || pattern == "*")
            return report_error(interp, "%s: Wildcard *.* or * is not allowed\n", argv[0]);
        std::vector<std::string> targets;
        // Only plain files matching the pattern are collected; folders never are.
        if (has_wildcard(pattern)) {
            std::vector<platform::DirEntry> entries;
            platform::list_directory(folder.empty() ? "." : folder, entries);
            for (const auto& entry : entries)
                if (!entry.is_directory && wildcard_match(entry.name, pattern, false))
                    targets.push_back(join_path(folder, entry.name));
        } else {
            PathKind kind = platform::path_kind(given_path);
            // A path that path_kind reports missing is still taken when it is a symbolic link.
            if (kind == PathKind::Missing && !platform::is_symlink(given_path)) {
                if (!quiet)
                    report_error(interp, "%s: %s not found\n", argv[0], argv[1]);
                set_result(interp, "0");
                return Ok;
            }
            // Folders are never removed here; rmdir is the command for them.
            if (kind == PathKind::Directory) {
                if (!quiet)
                    report_error(interp, "%s: %s is a directory (0x%x)\n", argv[0], argv[1], 0x10u);
                set_result(interp, "0");
                return Ok;
            }
            targets.push_back(given_path);
        }
        long long deleted = 0;
        for (const std::string& target : targets) {
            std::string reason;
            // Each target is tried in turn; with -nocomplain failures stay silent, and the result
            // is the count removed.
            if (platform::remove_file(target, reason)) {
                ++deleted;
                // -verbose writes one line per removed file to standard output.
                if (verbose)
                    write_stdout("Deleted " + target + "\n");
            } else if (!quiet) {
                report_error(interp, "%s: Unlink '%s' failed (%s)\n", argv[0], target.c_str(), reason.c_str());
            }
        }
        set_result_int(interp, deleted);
        return Ok;
    }

    // ---- sizes and disks -------------------------------------------------------------------

    // filesize fileName
    int kestaCommandFileSize(Interp* interp, int, char** argv, void*)
    {
        platform::FileStatus status;
        std::string reason;
        // The platform's reason is not used; the message names only the file.
        if (!platform::file_status(path_word(argv[1]), status, reason))
            return fail_with_zero(interp, "%s: %s accessing file '%s'\n", argv[0], "Error", argv[1]);
        set_result_int(interp, static_cast<long long>(status.size));
        return Ok;
    }

    // diskfree path
    int kestaCommandDiskFree(Interp* interp, int, char** argv, void*)
    {
        std::uint64_t bytes = 0;
        // Any failure gives 0 with no message, the same answer as a full disk.
        if (!platform::disk_free(path_word(argv[1]), bytes))
            bytes = 0;
        set_result_int(interp, static_cast<long long>(bytes));
        return Ok;
    }

    // disktype path
    int kestaCommandDiskType(Interp* interp, int, char** argv, void*)
    {
        std::string path = path_word(argv[1]);
        // An empty path gives 0 without calling the platform.
        set_result_int(interp, path.empty() ? 0 : platform::disk_type(path));
        return Ok;
    }

    // ---- folders ---------------------------------------------------------------------------

    int kestaCommandMkdir(Interp* interp, int, char** argv, void*)
    {
        std::string reason;
        // The platform's reason is dropped; only the 1 or 0 reaches the script.
        return result_flag(interp, platform::make_directory(path_word(argv[1]), reason));
    }

    int kestaCommandMkdirs(Interp* interp, int, char** argv, void*)
    {
        std::string reason;
        return result_flag(interp, platform::make_directories(path_word(argv[1]), reason));
    }

    int kestaCommandRmdir(Interp* interp, int, char** argv, void*)
    {
        std::string reason;
        return result_flag(interp, platform::remove_directory(path_word(argv[1]), reason));
    }

    // mktemp ?prefix? ?folder?: the new (empty) file is made, so no one else can take its name.
    int kestaCommandMkTemp(Interp* interp, int argc, char** argv, void*)
    {
        // Default prefix "tmp"; default folder the platform's temporary folder.
        std::string prefix = argc > 1 ? path_word(argv[1]) : "tmp";
        std::string folder = argc > 2 ? path_word(argv[2]) : platform::temp_directory();
        // A folder starting with two separators is refused, as is a prefix holding any separator,
        // so the file is made directly in the folder named.
        bool share = folder.size() >= 2 && platform::is_separator(folder[0]) && platform::is_separator(folder[1]);
        if (std::any_of(prefix.begin(), prefix.end(), platform::is_separator) || share)
            return report_error(interp, "%s: Failed to create temp file or folder\n", argv[0]);
        // make_temp_file creates the file, so the name is already taken when it is returned; an
        // empty path means it failed.
        std::string path = platform::make_temp_file(folder, prefix);
        if (path.empty())
            return report_error(interp, "%s: Failed to create temp file or folder\n", argv[0]);
        set_result(interp, path);
        return Ok;
    }

    // cd ?dir?
    int kestaCommandCd(Interp* interp, int argc, char** argv, void*)
    {
        // With no folder named nothing changes and the result is left as it was.
        if (argc < 2)
            return Ok;
        return result_flag(interp, platform::change_directory(path_word(argv[1])));
    }

    int kestaCommandCdUp(Interp* interp, int, char**, void*)
    {
        return result_flag(interp, platform::change_directory(".."));
    }

    // getcwd ?-unix?
    int kestaCommandGetCwd(Interp* interp, int argc, char** argv, void*)
    {
        std::string path = platform::current_directory();
        // -unix may stand anywhere among the operands.
        if (std::any_of(argv + 1, argv + argc, [](const char* word) { return std::string_view(word) == "-unix"; }))
            path = platform::unix_form(path);
        set_result(interp, path);
        return Ok;
    }

    int kestaCommandIsFile(Interp* interp, int, char** argv, void*)
    {
        return result_flag(interp, platform::path_kind(path_word(argv[1])) == PathKind::File);
    }

    // is_dir path: only a folder counts.
    int kestaCommandIsDir(Interp* interp, int, char** argv, void*)
    {
        return result_flag(interp, platform::path_kind(path_word(argv[1])) == PathKind::Directory);
    }

    int kestaCommandNormalPath(Interp* interp, int, char** argv, void*)
    {
        set_result(interp, platform::absolute_path(path_word(argv[1])));
        return Ok;
    }

    // link_to_path link: the target a symbolic link names.
    int kestaCommandLinkToPath(Interp* interp, int, char** argv, void*)
    {
        // Filled by read_link only on success.
        std::string target;
        if (!platform::read_link(path_word(argv[1]), target)) {
            set_result(interp, "");
            return Error; // no message: the link could not be resolved
        }
        set_result(interp, target);
        return Ok;
    }

    // One match from collect: the path joined from the searched folder and the name, and the
    // directory entry with its kind, size and time.
    struct Listed {
        std::string path;
        platform::DirEntry entry;
    };

    // Appends every entry of folder whose name matches pattern; when recursive it also descends
    // into subfolders whether or not their names match.
    void collect(const std::string& folder, const std::string& pattern, bool recursive, bool nocase,
                 std::vector<Listed>& out, int depth = 0)
    {
        std::vector<platform::DirEntry> entries;
        // A folder that cannot be listed adds nothing and is not an error.
        if (!platform::list_directory(folder.empty() ? "." : folder, entries))
            return;
        for (auto& entry : entries) {
            // Paths are built from the folder as given, not made absolute.
            std::string path = join_path(folder, entry.name);
            if (wildcard_match(entry.name, pattern, nocase))
                out.push_back({ path, entry });
            // Descent stops 64 levels below the start and never follows a symbolic link, so a link
            // back up the tree cannot recurse without end.
            if (recursive && entry.is_directory && depth < 64 && !platform::is_symlink(path))
                collect(path, pattern, recursive, nocase, out, depth + 1);
        }
    }

    // ls ?pattern? ?-af? ?-ad? ?-all? ?-la? ?-r? ?-list? ?-array name?
    int kestaCommandLs(Interp* interp, int argc, char** argv, void*)
    {
        // Files and folders are both listed by default; -af keeps files only, -ad folders only,
        // -all restores both, and "-af -ad" lists nothing.
        bool files = true, folders = true, long_form = false, recursive = false, as_list = false;
        const char* array = nullptr;
        std::string given_path;
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-af")
                folders = false;
            else if (word == "-ad")
                files = false;
            else if (word == "-all")
                files = folders = true;
            else if (word == "-la")
                long_form = true;
            else if (word == "-r")
                recursive = true;
            else if (word == "-list")
                as_list = true;
            else if (word == "-array" && i + 1 < argc)
                array = argv[++i];
            else if (given_path.empty() && !word.empty() && word[0] != '-')
                given_path = path_word(word);
        }
        // An -array name already in use is refused, so a listing never merges into an existing
        // variable.
        if (array && var_exists(interp, array))
            return report_error(interp, "%s: Variable '%s' exists\n", argv[0], array);
        std::string folder, pattern = "*";
        if (!given_path.empty()) {
            if (platform::path_kind(given_path) == PathKind::Directory)
                folder = given_path;
            else
                split_last(given_path, folder, pattern);
        }
        // "*.*" is widened to "*" so names without a dot match.
        if (pattern == "*.*")
            pattern = "*";
        std::vector<Listed> found;
        // Matching here is case-sensitive; -r lists matches in every subfolder too.
        collect(folder, pattern, recursive, false, found);
        std::vector<std::string> items;
        for (const Listed& item : found) {
            // Recursion still enters folders under -af; this filter only drops them from the
            // output.
            if (item.entry.is_directory ? !folders : !files)
                continue;
            std::string text;
            // -la puts before each path the modification time as zero-padded month/day/year
            // hours:minutes:seconds, then the size, right-aligned in 15 columns except under
            // -list.
            if (long_form) {
                platform::LocalTime local;
                platform::local_time(item.entry.mtime, local);
                char stamp[64];
                std::snprintf(stamp, sizeof stamp, "%2.2i/%2.2i/%4.4i %2.2i:%2.2i:%2.2i ", local.month,
                              local.day, local.year, local.hour, local.minute, local.second);
                char size[40];
                std::snprintf(size, sizeof size, as_list ? "%lli " : "%15lli ", static_cast<long long>(item.entry.size));
                text = std::string(stamp) + size;
            }
            text += item.path;
            items.push_back(std::move(text));
        }
        // -array wins over -list: keys 0, 1, 2 and so on, with the count as result.
        if (array) {
            for (size_t i = 0; i < items.size(); ++i)
                if (array_store(interp, array, std::to_string(i), items[i]) != Ok)
                    return report_error(interp, "%s: Failed to set array %s\n", argv[0], array);
            set_result_int(interp, static_cast<long long>(items.size()));
            return Ok;
        }
        if (as_list) {
            set_result(interp, list_join(items));
            return Ok;
        }
        // Default form: one item per line, each ended by "\r\n", the last included.
        std::string text;
        for (const std::string& item : items)
            text += item + "\r\n";
        set_result(interp, text);
        return Ok;
    }

    // glob ?-directory dir? ?-type f|d? ?-nocase? pattern
    int kestaCommandGlob(Interp* interp, int argc, char** argv, void*)
    {
        // An empty folder means the current folder.
        std::string folder;
        bool files = true, folders = true, nocase = false;
        std::string pattern = "*";
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-directory" && i + 1 < argc) {
                folder = path_word(argv[++i]);
            } else if (word == "-type" && i + 1 < argc) {
                // -type reads letters: "f" files, "d" folders, "fd" both; a word with neither
                // letter lists nothing.
                std::string_view types = argv[++i];
                files = types.find('f') != std::string_view::npos;
                folders = types.find('d') != std::string_view::npos;
            } else if (word == "-nocase") {
                nocase = true;
            } else if (i == argc - 1) {
                pattern = path_word(word);
            }
        }
        std::string sub_folder;
        split_last(pattern, sub_folder, pattern);
        std::string search = sub_folder.empty() ? folder : join_path(folder, sub_folder);
        std::vector<Listed> found;
        // Never recursive; -nocase is passed to the match.
        collect(search, pattern, false, nocase, found);
        std::vector<std::string> names;
        for (const Listed& item : found)
            if (item.entry.is_directory ? folders : files)
                names.push_back(item.path);
        // The result is one list of paths.
        set_result(interp, list_join(names));
        return Ok;
    }

    // ---- prompts ---------------------------------------------------------------------------

    // A line typed at the terminal after `prompt`; empty when input is not a terminal.
    std::string prompt_line(const std::string& prompt)
    {
        // Off a terminal nothing is written and nothing is read.
        if (!platform::input_is_terminal())
            return {};
        console_write(prompt);
        // Flushed so the prompt shows before the read waits.
        console_flush();
        std::string line;
        // At most 4096 bytes are taken.
        Stream::standard_input().read_line(line, 4096);
        return line;
    }

    // Case-insensitive lookup giving the word after the first match, else fallback; a name as the
    // last word has no value and is ignored.
    std::string option_after(int argc, char** argv, std::string_view name, std::string fallback)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (equal_nocase(argv[i], name))
                return argv[i + 1];
        return fallback;
    }

    // get_folder ?-title text? ?-initdir dir? ?-flags n?
    int kestaCommandGetFolder(Interp* interp, int argc, char** argv, void*)
    {
        std::string title = option_after(argc, argv, "-title", "Select a folder");
        std::string start = option_after(argc, argv, "-initdir", "");
        // The start folder, when given, is shown in brackets after the title.
        std::string answer = prompt_line(title + (start.empty() ? "" : " [" + start + "]") + ": ");
        // An empty reply means the start folder at a terminal and "" otherwise.
        if (answer.empty())
            answer = platform::input_is_terminal() ? start : "";
        set_result(interp, path_word(answer));
        return Ok;
    }

    // get_fileopen ?filter? ..., get_filesave ?filter? ...
    int kestaCommandGetFileOpen(Interp* interp, int, char**, void*)
    {
        // Filters and other operands are not read; the reply is taken as the path.
        set_result(interp, path_word(prompt_line("Open File: ")));
        return Ok;
    }

    int kestaCommandGetFileSave(Interp* interp, int, char**, void*)
    {
        set_result(interp, path_word(prompt_line("Save File: ")));
        return Ok;
    }

    // ---- CSV -------------------------------------------------------------------------------

    // The fields of one CSV line: a field in double quotes may hold the separator, and "" is a
    // quote inside it.
    std::vector<std::string> csv_fields(std::string_view line, char separator)
    {
        // e.g. the line x,"y,z","say ""hi""" gives three fields: x, then y,z, then say "hi".
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        // One pass with one flag: a quote switches quoting on or off anywhere, so ab"c,d"e is the
        // single field abc,de.
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted) {
                // Inside quotes a doubled quote is one literal quote and uses up both characters.
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == separator) {
                fields.push_back(std::move(field));
                field.clear();
            } else {
                field += c;
            }
        }
        // Only the last field loses trailing spaces: for "a ,b  " the fields are "a " and "b".
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        // Always pushed, so even an empty line gives one field and fields[0] always exists.
        fields.push_back(std::move(field));
        return fields;
    }

    // input_csv fileName ?varName? ?separator? ?-crlf? ?-array name? ?-r?
    int kestaCommandInputCsv(Interp* interp, int argc, char** argv, void*)
    {
        const char* variable = nullptr;
        const char* array = nullptr;
        char separator = ',';
        bool keyed = false;
        int positional = 0;
        // Operands after the file name: -array takes a name, -r keys records by their first field,
        // the first other word is the variable and the second the separator.
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-array" && i + 1 < argc)
                array = argv[++i];
            else if (word == "-r")
                keyed = true;
            else if (word == "-crlf" || is_number_word(word))
                continue; // lines end at a line feed either way; a field count changes nothing
            else if (positional++ == 0)
                variable = argv[i];
            else
                separator = word == "\\t" ? '\t' : word.empty() ? ',' : word[0];
        }
        bool denied = false;
        std::unique_ptr<Stream> stream = Stream::open(path_word(argv[1]), "rb", denied);
        if (!stream)
            return report_error(interp, "%s: Failed to read file '%s'\n", argv[0], argv[1]);
        std::vector<std::string> records;
        std::string line;
        long long count = 0;
        for (;;) {
            // No length limit: static_cast<size_t>(-1) is the largest size.
            Stream::Line status = stream->read_line(line, static_cast<size_t>(-1));
            if (status == Stream::Line::Fault)
                return report_error(interp, "%s: Failed to read file '%s'\n", argv[0], argv[1]);
            if (status == Stream::Line::End)
                break;
            // Blank lines are skipped and not counted.
            if (line.empty())
                continue;
            std::vector<std::string> fields = csv_fields(line, separator);
            // The fields of a line are joined as one list, so the line is one record.
            std::string record = list_join(fields);
            if (array) {
                // With -r the first field is the key; count still rises for each record, so the
                // result counts records read, not distinct keys.
                std::string key = keyed ? fields[0] : std::to_string(count);
                if (array_store(interp, array, key, record) != Ok)
                    return report_error(interp, "%s: Failed to set array %s(%s)=%s\n", argv[0], array, key.c_str(), record.c_str());
            } else {
                records.push_back(std::move(record));
            }
            ++count;
        }
        if (array) {
            set_result_int(interp, count);
            return Ok;
        }
        std::string all = list_join(records);
        // With no variable the whole list of records is the result; with one, the list is stored
        // and the result is the record count.
        if (!variable) {
            set_result(interp, all);
            return Ok;
        }
        if (set_var(interp, variable, all) != Ok)
            return report_error(interp, "%s: Failed to set variable %s\n", argv[0], variable);
        set_result_int(interp, count);
        return Ok;
    }

    // ---- pipe ------------------------------------------------------------------------------

    // pipe command ?arg ...? ?, command ?arg ...?? ...: each piece gets the previous result as
    // its first argument.
    int kestaCommandPipe(Interp* interp, int argc, char** argv, void*)
    {
        // The operands are joined back into one text so commas are found whether or not they stood
        // as separate words.
        std::string joined = join_words(argc - 1, argv + 1);
        std::vector<std::string> pieces;
        size_t start = 0;
        // Splits at every comma in the joined text.
        for (size_t comma; (comma = joined.find(',', start)) != std::string::npos; start = comma + 1)
            pieces.push_back(joined.substr(start, comma - start));
        pieces.push_back(joined.substr(start));
        std::string previous;
        bool first = true;
        for (std::string& piece : pieces) {
            // Blank pieces, such as after a trailing comma, are skipped.
            size_t begin = piece.find_first_not_of(" \t");
            if (begin == std::string::npos)
                continue;
            size_t end = piece.find_first_of(" \t", begin);
            std::string command = piece.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
            std::string rest = end == std::string::npos ? std::string() : piece.substr(end);
            // The previous result goes right after the command word, before the piece's own
            // arguments: "list a b, llength" runs "list a b", then llength with "a b" as one
            // element.
            std::string script = command;
            // The first piece runs exactly as written.
            if (!first)
                script += " " + list_join(std::vector<std::string> { previous });
            script += rest;
            // Any code other than Ok ends the pipe and is returned as is.
            if (int code = hadroEval(interp, script); code != Ok)
                return code;
            // Copied now because the next eval replaces the result.
            previous = interp->result.text();
            first = false;
        }
        set_result(interp, previous);
        return Ok;
    }

    // ---- file ------------------------------------------------------------------------------

    std::string extension_of(const std::string& path)
    {
        std::string folder, name;
        split_last(path, folder, name);
        size_t dot = name.find_last_of('.');
        // The last dot of the last part counts: "a.tar.gz" gives ".gz", while "notes" and
        // ".profile" give "".
        return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    }

    std::vector<std::string> components(const std::string& path)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        // Runs of separators and leading or trailing ones give no empty parts: "/usr//lib/" gives
        // usr and lib; the <= lets the part after the last separator be taken.
        while (start <= path.size()) {
            size_t slash = start;
            while (slash < path.size() && !platform::is_separator(path[slash]))
                ++slash;
            if (slash > start)
                parts.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        return parts;
    }

    // The Windows executable kinds, read from a file's first bytes: a Windows program by its
    // header's machine ("64bit", "32bit", "wow" for 16-bit, else "dos"), an ELF file "64bit" or
    // "32bit" by its class, a "#!" script "posix".
    int run_type(const std::string& path)
    {
        // -1 only when the file cannot be opened.
        bool denied = false;
        std::unique_ptr<Stream> stream = Stream::open(path, "rb", denied);
        if (!stream)
            return -1;
        std::string head;
        // Five bytes are enough to tell an ELF header, a "#!" script or an "MZ" header.
        stream->read(head, 5);
        if (head.size() >= 5 && head.starts_with("\x7f" "ELF"))
            return head[4] == 2 ? 6 : 0;
        if (head.starts_with("#!"))
            return 4;
        if (head.starts_with("MZ")) { // a Windows program: the kind its new header names
            std::string dos_header = head;
            // Read on to 64 bytes; a shorter file answers 1 ("dos").
            stream->read(dos_header, 64 - 5);
            if (dos_header.size() < 64)
                return 1;
            auto byte = [](const std::string& text, size_t at) { return static_cast<unsigned char>(text[at]); };
            // The new header's position is the four bytes at 60 to 63, low byte first; the top
            // byte is widened before its shift by 24.
            long long offset = byte(dos_header, 60) | byte(dos_header, 61) << 8 | byte(dos_header, 62) << 16
                | static_cast<long long>(byte(dos_header, 63)) << 24;
            std::string header;
            // A failed seek or read, or fewer than two bytes there, gives 1.
            if (!stream->seek(offset, 0) || !stream->read(header, 6) || header.size() < 2)
                return 1;
            if (header.starts_with("NE"))
                return 2;
            // Anything but "PE" followed by two zero bytes gives 1.
            if (header.size() < 6 || header.compare(0, 4, std::string("PE\0\0", 4)) != 0)
                return 1;
            // The machine field is the two bytes after the signature, low byte first; those two
            // values give 6 and any other gives 0.
            int machine = byte(header, 4) | byte(header, 5) << 8;
            return machine == 0x8664 || machine == 0xAA64 ? 6 : 0;
        }
        // 7 is "unknown" in kNames and is shown as -1 by number.
        return 7;
    }

    int file_stat(Interp* interp, const char* command, const std::string& path, const char* array)
    {
        // An existing variable is refused, so stat never adds to an array already in use.
        if (var_exists(interp, array))
            return report_error(interp, "%s %s: Variable '%s' already exists\n", command, "stat", array);
        platform::FileStatus status;
        std::string reason;
        // A path whose status cannot be read gives "0" with no message.
        if (!platform::file_status(path, status, reason))
            return result_flag(interp, false);
        // Each value is stored as decimal text under its named key.
        const std::pair<const char*, long long> fields[] = {
            { "atime", status.atime },
            { "ctime", status.ctime },
            { "dev", static_cast<long long>(status.dev) },
            { "gid", status.gid },
            { "ino", static_cast<long long>(status.ino) },
            { "mode", status.mode },
            { "mtime", status.mtime },
            { "nlink", status.nlink },
            { "size", static_cast<long long>(status.size) },
            { "rdev", static_cast<long long>(status.rdev) },
            { "uid", status.uid },
        };
        for (const auto& [name, value] : fields)
            if (array_store(interp, array, name, std::to_string(value)) != Ok)
                return report_error(interp, "%s %s: Failed to set array %s\n", command, "stat", array);
        // "drive" is always stored empty, and a failure to store it is not checked.
        array_store(interp, array, "drive", "");
        return result_flag(interp, true);
    }

    int kestaCommandFile(Interp* interp, int argc, char** argv, void* data);

    struct Subcommand {
        const char* name;
        CommandHandler handler; // called with the words from the subcommand on
    };

    // Subcommands of `file` served by the commands above; "delete" and "unlink", and "normalize"
    // and "normal_path", share a handler.
    const Subcommand kStreamSubcommands[] = {
        { "open", kestaCommandOpen },
        { "close", kestaCommandClose },
        { "eof", kestaCommandEof },
        { "flush", kestaCommandFlush },
        { "gets", kestaCommandGets },
        { "rewind", kestaCommandRewind },
        { "seek", kestaCommandSeek },
        { "tell", kestaCommandTell },
        { "delete", kestaCommandUnlink },
        { "unlink", kestaCommandUnlink },
        { "rename", kestaCommandRen },
        { "mkdir", kestaCommandMkdir },
        { "isdirectory", kestaCommandIsDir },
        { "isfile", kestaCommandIsFile },
        { "normalize", kestaCommandNormalPath },
        { "normal_path", kestaCommandNormalPath },
        { "size", kestaCommandFileSize },
    };

    // file subcommand ...
    int kestaCommandFile(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view sub = argv[1];
        for (const Subcommand& entry : kStreamSubcommands) {
            if (equal_nocase(sub, entry.name)) {
                // Each needs a path or handle, except flush and gets, which can run on their
                // defaults.
                if (argc < 3 && !equal_nocase(sub, "flush") && !equal_nocase(sub, "gets"))
                    return wrong_args(interp, argc, argv);
                // Shifted by one so the subcommand word becomes argv[0]: "file size x" runs the
                // size handler as "size x", and its messages name "size".
                return entry.handler(interp, argc - 1, argv + 1, nullptr);
            }
        }
        auto is = [&](std::string_view name) { return equal_nocase(sub, name); };
        if (is("volumes")) {
            std::string text;
            // Roots joined with single spaces.
            for (const std::string& root : platform::volume_roots())
                text += (text.empty() ? "" : " ") + root;
            set_result(interp, text);
            return Ok;
        }
        if (is("exepath")) {
            std::string folder, name;
            // The folder holding the executable, not its full path.
            split_last(platform::executable_path(), folder, name);
            set_result(interp, folder);
            return Ok;
        }
        // md5 is passed on as md5_file with the same words after it.
        if (is("md5")) {
            std::vector<std::string> words(argv + 1, argv + argc);
            words[0] = "md5_file";
            return call_command(interp, words);
        }
        if (is("crc")) {
            // crc needs the file_crc command registered and otherwise names the library to load.
            if (!kestaGetCommand(interp, "file_crc"))
                return report_error(interp, "file %s: lib kesta_crc is not loaded\n", argv[1]);
            std::vector<std::string> words(argv + 1, argv + argc);
            words[0] = "file_crc";
            return call_command(interp, words);
        }
        if (is("resolve")) {
            std::string path = ".";
            bool add_slash = false, forward = false;
            // The last word that is not an option is the path; with none, the current folder "."
            // is resolved.
            for (int i = 2; i < argc; ++i) {
                std::string_view word = argv[i];
                if (word == "-addslash")
                    add_slash = true;
                else if (word == "-unix")
                    forward = true;
                else
                    path = path_word(word);
            }
            std::string full = platform::absolute_path(path);
            // -addslash adds the preferred separator only when the path does not already end in
            // one.
            if (add_slash && !ends_in_separator(full))
                full += platform::preferred_separator();
            set_result(interp, forward ? platform::unix_form(full) : full);
            return Ok;
        }
        // Every subcommand from here on needs a path operand.
        if (argc < 3)
            return wrong_args(interp, argc, argv);
        // Split once here for dirname, name, tail, attributes and split.
        std::string path = path_word(argv[2]);
        std::string folder, name;
        split_last(path, folder, name);
        if (is("attributes")) {
            // A missing path gives "" rather than an error.
            if (platform::path_kind(path) == PathKind::Missing) {
                set_result(interp, "");
                return Ok;
            }
            // -hidden is 1 for a name starting with '.', -archive and -system are always 0, and
            // -longname and -shortname both give the name.
            bool hidden = name.starts_with(".");
            bool read_only = !platform::may_write(path);
            std::string text = std::string("-archive 0 -hidden ") + (hidden ? "1" : "0") + " -system 0 -readonly "
                + (read_only ? "1" : "0") + " -longname " + list_join(std::vector<std::string> { name }) + " -shortname "
                + list_join(std::vector<std::string> { name });
            set_result(interp, text);
            return Ok;
        }
        if (is("exists")) {
            // Trailing separators are dropped down to the root, so "logs/" tests "logs" while a
            // root keeps its separator.
            while (path.size() > platform::root_length(path) && ends_in_separator(path))
                path.pop_back();
            // A wildcard asks whether anything in the folder matches, file or folder.
            if (has_wildcard(path)) {
                std::vector<Listed> found;
                split_last(path, folder, name);
                collect(folder, name, false, false, found);
                return result_flag(interp, !found.empty());
            }
            return result_flag(interp, platform::path_kind(path) != PathKind::Missing);
        }
        if (is("dirname")) {
            // A bare name has an empty folder, answered as ".".
            set_result(interp, folder.empty() ? "." : folder);
            return Ok;
        }
        if (is("name") || is("tail")) {
            set_result(interp, name);
            return Ok;
        }
        if (is("extension")) {
            set_result(interp, extension_of(path));
            return Ok;
        }
        if (is("split")) {
            std::string extension = extension_of(path);
            // The stem is the name without its extension: "report.tar.gz" gives "report.tar" and
            // ".gz".
            std::string stem = name.substr(0, name.size() - extension.size());
            // The drive prefix is split off the folder and the rest made to end in a separator;
            // with no drive part, "docs/a.txt" gives "", "docs" plus separator, "a" and ".txt".
            size_t drive = platform::drive_length(folder);
            std::string directory = folder.substr(drive);
            if (!directory.empty())
                directory = platform::join_path(directory, ""); // ends in the separator it uses
            set_result(interp, list_join(std::vector<std::string> { folder.substr(0, drive), directory, stem, extension }));
            return Ok;
        }
        if (is("executable"))
            return result_flag(interp, platform::may_execute(path));
        if (is("isroot"))
            return result_flag(interp, platform::is_root_path(path));
        if (is("readable"))
            return result_flag(interp, platform::may_read(path));
        if (is("writeable") || is("writable"))
            return result_flag(interp, platform::may_write(path));
        if (is("type")) {
            // A symbolic link is "link" whatever it points to; a missing path gives "".
            if (platform::is_symlink(path))
                set_result(interp, "link");
            else
                switch (platform::path_kind(path)) {
                case PathKind::File:
                    set_result(interp, "file");
                    break;
                case PathKind::Directory:
                    set_result(interp, "directory");
                    break;
                case PathKind::Missing:
                    set_result(interp, "");
                    break;
                }
            return Ok;
        }
        if (is("stat")) {
            // stat needs the array name as a further word.
            if (argc < 4)
                return wrong_args(interp, argc, argv);
            return file_stat(interp, argv[0], path, argv[3]);
        }
        if (is("pathcount")) {
            set_result_int(interp, static_cast<long long>(components(path).size()));
            return Ok;
        }
        if (is("pathstrip")) {
            // Defaults: drop one part and join with the last separator found in the path itself.
            long long drop = 1;
            char separator = platform::preferred_separator();
            for (char c : path) // the separator the path itself uses
                if (platform::is_separator(c))
                    separator = c;
            // A later number replaces an earlier one; -unix forces '/'.
            for (int i = 3; i < argc; ++i)
                if (is_number_word(argv[i]))
                    drop = atol64(argv[i]);
                else if (std::string_view(argv[i]) == "-unix")
                    separator = '/';
            std::vector<std::string> parts = components(path);
            std::string text;
            // A negative count drops nothing: "a/b/c" with 1 gives "b/c", with 5 gives "".
            for (size_t i = static_cast<size_t>(std::max<long long>(drop, 0)); i < parts.size(); ++i)
                text += (text.empty() ? "" : std::string(1, separator)) + parts[i];
            set_result(interp, text);
            return Ok;
        }
        if (is("runtype")) {
            int type = run_type(path);
            if (type < 0)
                return report_error(interp, "%s %s: Error checking file\n", argv[0], argv[1]);
            // Indexed by run_type's code.
            static const char* const kNames[] = { "32bit", "dos", "wow", "pif", "posix", "os216", "64bit", "unknown" };
            bool named = argc > 3 && std::string_view(argv[3]) == "-v";
            // -v gives the name; otherwise the code, with 7 ("unknown") shown as -1.
            if (named)
                set_result(interp, kNames[type]);
            else
                set_result_int(interp, type == 7 ? -1 : type);
            return Ok;
        }
        return report_error(interp, "%s: Invalid command '%s'\n", "file", argv[1]);
    }

    // Several names share one handler: md and mkdir, cd and chdir, getcwd and pwd.
    const CommandEntry kFileTable[] = {
        { "open", kestaCommandOpen, 2, 3 },
        { "close", kestaCommandClose, 2, 2 },
        { "eof", kestaCommandEof, 2, 2 },
        { "flush", kestaCommandFlush, 1, 2 },
        { "gets", kestaCommandGets, 1, 4 },
        { "read", kestaCommandRead, 2, 3 },
        { "rewind", kestaCommandRewind, 2, 2 },
        { "seek", kestaCommandSeek, 3, 4 },
        { "tell", kestaCommandTell, 2, 2 },
        { "readfile", kestaCommandReadFile, 2, -1 },
        { "writefile", kestaCommandWriteFile, 2, -1 },
        { "copyfile", kestaCommandCopyFile, 3, 4 },
        { "movefile", kestaCommandMoveFile, 3, 4 },
        { "ren", kestaCommandRen, 3, 3 },
        { "unlink", kestaCommandUnlink, 2, 4 },
        { "filesize", kestaCommandFileSize, 2, 2 },
        { "diskfree", kestaCommandDiskFree, 2, 2 },
        { "disktype", kestaCommandDiskType, 2, 2 },
        { "md", kestaCommandMkdir, 2, 2 },
        { "mkdir", kestaCommandMkdir, 2, 2 },
        { "mkdirs", kestaCommandMkdirs, 2, 2 },
        { "rmdir", kestaCommandRmdir, 2, 2 },
        { "mktemp", kestaCommandMkTemp, 1, 3 },
        { "cd", kestaCommandCd, 1, 2 },
        { "chdir", kestaCommandCd, 1, 2 },
        { "cd..", kestaCommandCdUp, 1, 1 },
        { "getcwd", kestaCommandGetCwd, 1, 2 },
        { "pwd", kestaCommandGetCwd, 1, 2 },
        { "is_file", kestaCommandIsFile, 2, 2 },
        { "is_dir", kestaCommandIsDir, 2, 2 },
        { "normal_path", kestaCommandNormalPath, 2, 2 },
        { "link_to_path", kestaCommandLinkToPath, 2, 2 },
        { "ls", kestaCommandLs, 1, -1 },
        { "glob", kestaCommandGlob, 1, -1 },
        { "get_folder", kestaCommandGetFolder, 1, -1 },
        { "get_fileopen", kestaCommandGetFileOpen, 1, -1 },
        { "get_filesave", kestaCommandGetFileSave, 1, -1 },
        { "input_csv", kestaCommandInputCsv, 2, -1 },
        { "pipe", kestaCommandPipe, 2, -1 },
        { "file", kestaCommandFile, 2, -1 },
    };

} // namespace

// extern gives this const object external linkage, which a namespace-scope const would otherwise
// lack.
extern const CommandFamily kFileCommands { kFileTable };

} // namespace kesta
