// Debugging and introspection: command traces, variable watches, the debug flag and the
// profiler's switch, variable listings and close-ups, heap checks, testing aids and `clear`.
// The step prompt and the profiler themselves are the debugger's (tools/debugger.cpp).

#include "commands/registry.h"
#include "commands/structs.h"
#include "core/address_space.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "incw/strings.h"
#include "platform/heap.h"
#include "tools/debugger.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kesta {

namespace {

// Every keyword and option test in this file goes through here, so changing this comparison
// changes how all subcommands and options are matched.
bool is_word(std::string_view word, const char* keyword) { return equal_nocase(word, keyword); }

// Used only to print addresses with %llx.
std::uint64_t address_of(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// -----------------------------------------------------------------------------------------
// trace

int kestaCommandTrace(Interp* interp, int argc, char** argv, void*)
{
    // An empty view stands in when no subcommand is given, so argv[1] is never read past argc.
    std::string_view sub = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    std::vector<std::string>& names = interp->traced_names;
    // Duplicates are found by exact, case-sensitive comparison. The trace flag is set even when
    // the name was already listed.
    if (is_word(sub, "add") && argc > 2) {
        if (std::find(names.begin(), names.end(), argv[2]) == names.end())
            names.emplace_back(argv[2]);
        interp->trace_flag = true;
        return Ok;
    }
    // A lone "*" clears every trace. Any other word erases each exact match, and an unknown name
    // changes nothing.
    if (is_word(sub, "remove") && argc > 2) {
        if (std::string_view(argv[2]) == "*")
            names.clear();
        else
            names.erase(std::remove(names.begin(), names.end(), argv[2]), names.end());
        // The flag drops only once the list is empty, so removing one of two names keeps tracing
        // on.
        if (names.empty())
            interp->trace_flag = false;
        return Ok;
    }
    if (is_word(sub, "list")) {
        if (names.empty())
            console_write("No traces registered\n");
        // Traces are numbered from 0 in the order they were added.
        for (size_t i = 0; i < names.size(); ++i)
            console_printf("trace %i: '%s'\n", static_cast<int>(i), names[i].c_str());
        return Ok;
    }
    // Unknown or incomplete subcommands print usage but still return Ok, so a script keeps
    // running.
    console_printf("%s: Use trace add or trace remove\n", argv[0]);
    return Ok;
}

// -----------------------------------------------------------------------------------------
// watch

// watch trace pattern ?-nocase? ?-value? ?-halt? ?-line text?
int watch_trace(Interp* interp, int argc, char** argv)
{
    // The caller only dispatches here when argc > 2, so argv[2] exists.
    std::string_view pattern = argv[2];
    bool nocase = false, by_value = false, halt = false;
    const char* line = nullptr;
    // Options start after the pattern. A `-line` that is the last word has no text to take, so it
    // falls through to the unknown-option error.
    for (int i = 3; i < argc; ++i) {
        std::string_view word = argv[i];
        if (is_word(word, "-nocase"))
            nocase = true;
        else if (is_word(word, "-value"))
            by_value = true;
        else if (is_word(word, "-halt"))
            halt = true;
        else if (is_word(word, "-line") && i + 1 < argc)
            line = argv[++i];
        else
            return report_error(interp, "%s trace: Unknown option '%s'\n", argv[0], argv[i]);
    }
    // Only the current frame's variables are searched, not the global frame or any caller's.
    // Entries with empty names are skipped.
    for (Var* var : interp->frame->variables.list()) {
        if (var->name.empty())
            continue;
        // The shown value is needed even when matching by name, because the printed line includes
        // it.
        std::string value = shown_value(interp, var);
        // With -value the pattern is tested against the variable's value, otherwise against its
        // name. The text comes first and the pattern second.
        if (!wildcard_match(
                by_value ? std::string_view(value) : std::string_view(var->name), pattern, nocase))
            continue;
        // The colour is reset on both the halting and the continuing path below.
        set_text_attr(0x0D);
        // With -line the value is cut to 70 characters. Without it the cut is 60, and "..." is
        // always appended even when the value is shorter.
        if (line)
            console_printf("%s: Line %s: '%s' -> '%.70s'", argv[0], line, var->name.c_str(), value.c_str());
        else
            console_printf("%s: '%s' -> '%.60s'...", argv[0], var->name.c_str(), value.c_str());
        // With -halt the first match ends the search. The result is the matched value or name, and
        // Stop is returned so later variables are not reported.
        if (halt) {
            console_write(" (* Break *)\n");
            reset_colour();
            set_result(interp, by_value ? value : var->name);
            return Stop;
        }
        reset_colour();
        console_write("\n");
    }
    return Ok;
}

int kestaCommandWatch(Interp* interp, int argc, char** argv, void*)
{
    std::string_view sub = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    std::vector<std::string>& names = interp->watched_names;
    if (is_word(sub, "add") && argc > 2) {
        // Unlike trace, an existing entry is treated as a case-insensitive pattern. With "a*"
        // already listed, `watch add abc` adds nothing but still turns the flag on.
        bool listed = std::any_of(names.begin(), names.end(),
            [&](const std::string& entry) { return wildcard_match(argv[2], entry, true); });
        if (!listed)
            names.emplace_back(argv[2]);
        interp->watch_flag = true;
        return Ok;
    }
    // Removal is exact and case-sensitive, so an entry must be removed by the same text it was
    // added with.
    if (is_word(sub, "remove") && argc > 2) {
        if (std::string_view(argv[2]) == "*")
            names.clear();
        else
            names.erase(std::remove(names.begin(), names.end(), argv[2]), names.end());
        if (names.empty())
            interp->watch_flag = false;
        return Ok;
    }
    // on/off only flips the flag and leaves the list alone. `watch on` with an empty list sets the
    // flag anyway.
    if (is_word(sub, "on") || is_word(sub, "off")) {
        interp->watch_flag = is_word(sub, "on");
        return Ok;
    }
    if (is_word(sub, "list")) {
        if (names.empty())
            console_write("No watches registered\n");
        for (size_t i = 0; i < names.size(); ++i)
            console_printf("watch %i: '%s'\n", static_cast<int>(i), names[i].c_str());
        return Ok;
    }
    // The argc check here is what lets watch_trace read argv[2] without testing.
    if (is_word(sub, "trace") && argc > 2)
        return watch_trace(interp, argc, argv);
    console_printf("%s: Use watch add, remove, list, on, off or trace\n", argv[0]);
    return Ok;
}

// -----------------------------------------------------------------------------------------
// debug

// debug profile on|off|clear|report ?-list?
int debug_profile(Interp* interp, int argc, char** argv)
{
    // The profile subcommand sits in argv[2], after "debug profile".
    std::string_view sub = argc > 2 ? std::string_view(argv[2]) : std::string_view();
    if (is_word(sub, "on")) {
        profiling_on();
    } else if (is_word(sub, "off")) {
        profiling_off();
    } else if (is_word(sub, "clear")) {
        profile_clear();
    } else if (is_word(sub, "report") && argc == 3) {
        print_profile_report();
    } else if (is_word(sub, "report") && argc == 4 && is_word(argv[3], "-list")) {
        // With -list nothing is printed. The result is a list of {name calls total_us own_us}
        // entries sorted by name, and the function returns before the state result below.
        std::vector<ProfileEntry> entries = profile_entries();
        std::sort(entries.begin(), entries.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.name < b.name; });
        std::vector<std::string> items;
        for (const ProfileEntry& e : entries)
            items.push_back(list_join(
                { e.name, std::to_string(e.calls), std::to_string(e.total_us), std::to_string(e.own_us) }));
        set_result(interp, list_join(items));
        return Ok;
    } else {
        // Any other word, a missing subcommand or extra words land here.
        return report_error(interp, "%s profile: Use on, off, clear or report ?-list?\n", argv[0]);
    }
    // on, off, clear and a printed report all leave "1" or "0" as the result, read after the
    // change has been made.
    set_result(interp, process().profiling ? "1" : "0");
    return Ok;
}

int kestaCommandDebug(Interp* interp, int argc, char** argv, void*)
{
    ProcessState& ps = process();
    // `debug print` writes argv[2], after maybe_unescape, plus a newline unless ndebug is set. The
    // result is the debug flag either way, and nothing is changed.
    if (argc > 1 && is_word(argv[1], "print")) {
        if (!ps.ndebug) {
            if (argc > 2)
                console_write(maybe_unescape(argv[2]));
            console_write("\n");
        }
        set_result(interp, ps.debug ? "1" : "0");
        return Ok;
    }
    if (argc > 1 && is_word(argv[1], "profile"))
        return debug_profile(interp, argc, argv);
    bool changed = false, quiet = false;
    // Words are applied left to right, so `debug on off` ends OFF. An unknown word stops the loop,
    // but any on or off before it has already taken effect.
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (is_word(word, "on") || is_word(word, "off")) {
            ps.debug = is_word(word, "on") ? 1 : 0;
            changed = true;
        } else if (is_word(word, "-quiet")) {
            quiet = true;
        } else {
            return report_error(interp, "%s: Unknown option '%s' (use ON, OFF, -quiet, print or profile)\n",
                argv[0], argv[i]);
        }
    }
    // The state is printed only for a bare `debug`. Turning it on or off, or passing -quiet,
    // prints nothing.
    if (!changed && !quiet)
        console_write(ps.debug ? "Debug is ON\n" : "Debug is OFF\n");
    set_result(interp, ps.debug ? "1" : "0");
    return Ok;
}

// -----------------------------------------------------------------------------------------
// vars

int kestaCommandVars(Interp* interp, int argc, char** argv, void*)
{
    VarsListing listing;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // The first word not starting with '-', including an empty word, becomes the pattern.
        // Later such words are silently ignored.
        if (word.empty() || word[0] != '-') {
            if (!listing.has_pattern) {
                listing.pattern = word;
                listing.has_pattern = true;
            }
            continue;
        }
        if (is_word(word, "-wide")) {
            listing.wide = true;
        } else if (is_word(word, "-const")) {
            listing.constants = true;
            listing.plain = false;
        } else if (is_word(word, "-auto")) {
            listing.constants = false;
            listing.plain = true;
        } else if (is_word(word, "-all")) {
            listing.constants = listing.plain = true;
        } else if (is_word(word, "-list")) {
            listing.names = true;
        } else if (is_word(word, "-q")) {
            listing.quiet = true;
        } else if (is_word(word, "-level") && i + 1 < argc) {
            std::string_view level = argv[++i];
            if (!is_integer_text(level))
                return report_error(interp, "%s: Level '%s' is not a number\n", argv[0], argv[i]);
            std::int64_t n = atol64(level);
            listing.frame = frame_by_level(interp, n > 2147483647 ? 2147483647 : static_cast<int>(n));
        } else {
            return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[i]);
        }
    }
    std::vector<Var*> shown = list_variables(interp, listing, argv[0]);
    // Without -list the result is the number of variables listed. With it the result is their
    // names as a list.
    if (!listing.names) {
        set_result_int(interp, static_cast<long long>(shown.size()));
        return Ok;
    }
    std::vector<std::string> names;
    for (Var* var : shown)
        names.push_back(var->name);
    set_result(interp, list_join(names));
    return Ok;
}

// -----------------------------------------------------------------------------------------
// inspect

int kestaCommandInspect(Interp* interp, int argc, char** argv, void*)
{
    // kEntries requires at least two words for inspect, so argv[1] exists.
    std::string_view name = argv[1];
    std::string_view array_name, subscript;
    // The find test comes first, so an empty name never reaches back(). A name like "a(b)" is
    // treated as an element only if split_element_name also succeeds.
    bool element = name.find('(') != std::string_view::npos && name.back() == ')'
        && split_element_name(name, array_name, subscript);
    // For an element, the array itself is looked up, and its subscript is resolved below.
    Var* var = kestaGetVar(interp, element ? array_name : name);
    std::string value;
    if (var && element) {
        const std::string* found = nullptr;
        // A failed element fetch counts as "not found". A successful fetch with no string leaves
        // the value empty.
        if (!array_fetch_element(interp, name, &found))
            var = nullptr;
        else if (found)
            value = *found;
    } else if (var) {
        value = var->value;
    }
    if (!var) {
        set_result(interp, "0");
        return report_error(interp, "%s: Variable '%s' not found\n", argv[0], argv[1]);
    }
    std::string rule(70, '-');
    set_text_attr(0x0D);
    console_write(rule);
    reset_colour();
    console_write("\n");
    console_printf("INSPECT Var '%s' at 0x%llx", argv[1], static_cast<unsigned long long>(address_of(var)));
    if (argc > 2)
        console_printf(" (%s)", argv[2]);
    console_write("\n");
    console_printf("Level:          '%i'\n", var->level);
    console_printf("Name:           '%s'\n", var->name.c_str());
    console_printf("Value:          '%-.50s'\n", value.c_str());
    // Types outside 0..11 are highlighted before printing. The colour is reset right after.
    if (var->type < 0 || var->type > 11)
        set_text_attr(0x0C);
    console_printf("Type:            %i (%s)\n", var->type, var_type_name(var->type));
    reset_colour();
    // The subscript comes from the element form when one was given, then from the variable's own
    // subscript, otherwise "<NULL>".
    std::string shown_subscript = element ? std::string(subscript)
        : var->has_subscript              ? var->subscript
                                          : std::string("<NULL>");
    console_printf("Subscript:      '%-.50s'...\n", shown_subscript.c_str());
    console_printf("Size:            %i\n", var->size);
    auto pointer = [](const char* label, const void* p) {
        console_printf("%s0x%llx\n", label, static_cast<unsigned long long>(address_of(p)));
    };
    pointer("List:          ", var->list.get());
    pointer("Stack:         ", var->stack.get());
    pointer("Table:         ", var->table.get());
    // Variant is always shown as 0x0.
    pointer("Variant:       ", nullptr);
    pointer("Parent:        ", var->parent.get());
    pointer("Next->:        ", nullptr); // a frame's variables are a table, not a chain
    console_printf("Changed:         %i\n", var->changed);
    console_printf("is_pointer       %i\n", var->is_pointer);
    console_printf("is_constant      %i\n", var->is_constant);
    console_printf("is_protected     %i\n", var->is_protected);
    console_printf("ignore_case      %i\n", var->ignore_case);
    set_text_attr(0x0D);
    console_write(rule);
    reset_colour();
    console_write("\n");
    set_result(interp, "1");
    return Ok;
}

// -----------------------------------------------------------------------------------------
// dump

// Rows of 16 bytes; the address column counts from the start of the data.
void hex_dump(std::string_view data)
{
    // The dashed rule under the header is the same length as the header, via sizeof minus the
    // terminator.
    static const char kHeader[] = " Address    0  1  2  3  4  5  6  7    8  9  A  B  C  D  E  F  ASCII";
    console_printf("\n%s\n", kHeader);
    console_write(std::string(sizeof kHeader - 1, '-') + "\n");
    // Empty data prints only the header and rule. For 20 bytes there are rows at 0 and 0x10, and
    // the second row holds 4 bytes then 12 blank cells so the ASCII column stays aligned.
    for (size_t row = 0; row < data.size(); row += 16) {
        console_printf(" %8.8llx  ", static_cast<unsigned long long>(row));
        std::string shown;
        for (size_t i = 0; i < 16; ++i) {
            // A "- " gap separates the first eight bytes from the last eight.
            if (i == 8)
                console_write("- ");
            if (row + i < data.size()) {
                unsigned char byte = static_cast<unsigned char>(data[row + i]);
                console_printf("%2.2X ", byte);
                // Only printable ASCII, 32 through 126, is shown as itself. Everything else shows
                // as '.'.
                shown += byte >= 32 && byte < 127 ? static_cast<char>(byte) : '.';
            } else {
                console_write("   ");
            }
        }
        console_write(shown + "\n");
    }
}

// dumpmem address ?count?: reads only the checked address space, so a wrong number is refused
// instead of read.
int kestaCommandDumpMem(Interp* interp, int argc, char** argv, void*)
{
    // Without a count one byte is dumped.
    std::uint64_t count = 1;
    if (argc > 2) {
        // The count may be negative within ±INT32_MAX and is taken as its magnitude, so "-16"
        // dumps 16 bytes.
        CheckedInteger given = read_checked(argv[2], -INT32_MAX, INT32_MAX);
        if (!given.ok)
            return report_error(interp, "dumpmem: Integer '%s' out of range\n", argv[2]);
        count = static_cast<std::uint64_t>(given.value < 0 ? -given.value : given.value);
    }
    std::uint64_t address = 0;
    long shown = 0;
    const std::byte* bytes = nullptr;
    if (read_address(interp, argv[1], address, shown))
        bytes = checked_bytes(interp, address, count ? count : 1);
    if (!bytes)
        return report_error(interp, "dumpmem: Invalid address '%li'\n", shown);
    const std::string rule(32, '-');
    console_printf("--- Memory Dump at @0x%llx ---\n", static_cast<unsigned long long>(address));
    console_write("Address  0  1  2  3  4  5  6  7\n" + rule + "\n");
    // Eight bytes per row. The address column is the real address plus the row offset, in hex.
    for (std::uint64_t row = 0; row < count; row += 8) {
        std::string line;
        char cell[32];
        std::snprintf(cell, sizeof cell, "%llx\t", static_cast<unsigned long long>(address + row));
        line += cell;
        std::string shown_text;
        // Cells past the count are padded with spaces so the text column lines up.
        for (std::uint64_t k = row; k < row + 8; ++k) {
            if (k >= count) {
                line += "   ";
                continue;
            }
            auto byte = static_cast<unsigned char>(bytes[k]);
            std::snprintf(cell, sizeof cell, "%2.2x ", byte);
            line += cell;
            // \r and \n get the marks, other bytes below 16 become '.', and every other byte is
            // written raw, including 16 to 31 and values above 127.
            if (byte == '\r')
                shown_text += "\u25c4"; // the marks the debugger's line printer uses
            else if (byte == '\n')
                shown_text += "\u2518";
            else if (byte < 16)
                shown_text += '.';
            else
                shown_text += static_cast<char>(byte);
        }
        console_write(line + "  " + shown_text + "\n");
    }
    console_write(rule + "\n");
    return Ok;
}

int kestaCommandDump(Interp* interp, int argc, char** argv, void*)
{
    bool echo = false, crlf = false;
    const char* name = nullptr;
    // Options may appear anywhere. The first other word is the variable name, and any further
    // words are ignored.
    for (int i = 1; i < argc; ++i) {
        if (is_word(argv[i], "-echo"))
            echo = true;
        else if (is_word(argv[i], "-crlf"))
            crlf = true;
        else if (!name)
            name = argv[i];
    }
    // With no name, the loaded script text is returned, and printed as well with -echo.
    if (!name) {
        const std::string* script = script_text();
        if (!script)
            return report_error(interp, "No script loaded\n");
        std::string text;
        if (!crlf) {
            text = *script;
        } else {
            // -crlf inserts \r before each \n not already preceded by one. "a\nb\r\n" becomes
            // "a\r\nb\r\n", and a leading "\n" becomes "\r\n".
            for (char c : *script) {
                if (c == '\n' && (text.empty() || text.back() != '\r'))
                    text += '\r';
                text += c;
            }
        }
        if (echo)
            console_write(text);
        set_result(interp, text);
        return Ok;
    }
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return report_error(interp, "%s: Variable '%-.60s' not found\n", argv[0], name);
    // The type is checked on the variable the link resolves to, while the parent chain below
    // starts from the named variable.
    Var* target = resolve_link(var);
    if (target->type == VarDictionary) {
        console_write("(Dictionary data not shown. Use: dict walk dictname)\n");
    } else if (target->type == VarArray) {
        console_write("(Array data not shown. Use: array walk arrayname)\n");
        // A missing table counts as size 0 with 0 items.
        long size = target->table ? target->table->table_size() : 0;
        long items = target->table ? target->table->size() : 0;
        console_printf("%li size, %li item(s)\n", size, items);
    }
    // Arrays and dictionaries dump their raw value string. Other types dump what shown_value gives
    // for the named variable.
    hex_dump(target->type == VarArray || target->type == VarDictionary ? std::string_view(target->value)
                                                                       : shown_value(interp, var));
    if (!var->parent) {
        console_printf("\n * Var %i::'%s' has no parents\n", var->level, var->name.c_str());
    } else {
        // Each link in the parent chain prints one line, from the named variable upward.
        for (Var* link = var; link->parent; link = link->parent.get())
            console_printf("\n * Var %i::'%s' has the parent %i::'%s'\n", link->level, link->name.c_str(),
                link->parent->level, link->parent->name.c_str());
    }
    console_printf("Value: '%-.65s'\n", shown_value(interp, var).c_str());
    return Ok;
}

// -----------------------------------------------------------------------------------------
// checkheap, leakmem, dummy, clear

const char* heap_fault(platform::HeapStatus status)
{
    // Sound maps to nullptr, meaning no fault. Unknown falls out of the switch to the generic
    // message.
    switch (status) {
    case platform::HeapStatus::Sound:
        return nullptr;
    case platform::HeapStatus::Empty:
        return "Heap is empty\n";
    case platform::HeapStatus::BadStart:
        return "Bad start of heap\n";
    case platform::HeapStatus::BadNode:
        return "Bad node in heap\n";
    case platform::HeapStatus::BadPointer:
        return "Pointer into heap is not valid\n";
    case platform::HeapStatus::Unknown:
        break;
    }
    return "Unknown heap error status\n";
}

// Returns false after printing what is wrong.
bool heap_sound(long line)
{
    // The line number appears only in the printed message, so callers can tell which check failed.
    const char* fault = heap_fault(platform::check_heap());
    if (!fault)
        return true;
    console_printf("checkheap@Line %li: %s", line, fault);
    return false;
}

int kestaCommandCheckHeap(Interp*, int argc, char** argv, void*)
{
    // -v may appear anywhere. Every other word is read as the line number, and the last one wins.
    long line = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (is_word(argv[i], "-v"))
            verbose = true;
        else
            line = static_cast<long>(atol64(argv[i]));
    }
    if (verbose)
        console_printf("%s: Checking heap at line %li\n", argv[0], line);
    // No result is set and Ok is returned even on a bad heap. The printed message is the only sign
    // of a fault.
    heap_sound(line);
    return Ok;
}

int kestaCommandLeakMem(Interp* interp, int argc, char** argv, void*)
{
    // Kept where a leak checker still sees them, so that only the program's own leaks show.
    static std::vector<void*>* leaked = new std::vector<void*>;
    // The default is 8192 bytes. Anything below 1 is raised to 1.
    std::int64_t bytes = argc > 1 ? atol64(argv[1]) : 8192;
    if (bytes < 1)
        bytes = 1;
    // Requests above SIZE_MAX / 2 are refused without calling malloc.
    void* block = static_cast<std::uint64_t>(bytes) > SIZE_MAX / 2 ? nullptr
                                                                   : std::malloc(static_cast<size_t>(bytes));
    if (!block)
        return report_error(
            interp, "%s: Can't allocate %lld bytes\n", argv[0], static_cast<long long>(bytes));
    // The block is stored but never freed.
    leaked->push_back(block);
    return Ok;
}

int kestaCommandDummy(Interp* interp, int argc, char** argv, void*)
{
    bool list = false, returning = false;
    for (int i = 1; i < argc; ++i) {
        // Both flags are recognised in any position.
        list = list || is_word(argv[i], "-list");
        returning = returning || is_word(argv[i], "-return");
    }
    if (list || returning) {
        std::vector<std::string> words;
        // With -list every word is kept, the flags included. With only -return, each "-return" is
        // dropped and the rest joined by spaces, so `dummy a -return b` gives "a b".
        for (int i = 1; i < argc; ++i)
            if (list || !is_word(argv[i], "-return")) // -list gives every word back
                words.emplace_back(argv[i]);
        if (!list) {
            std::string joined;
            for (const std::string& word : words)
                joined += (joined.empty() ? "" : " ") + word;
            set_result(interp, joined);
        } else {
            set_result(interp, list_join(words));
        }
        return Ok;
    }
    // Without either flag the words are echoed and argc becomes the result.
    console_printf("Enter: [%s] argc == %i\n", argv[0], argc);
    for (int i = 0; i < argc; ++i)
        console_printf("\t%i='%s'\n", i, argv[i]);
    set_result_int(interp, argc);
    // The return code is the last substitution's code rather than Ok.
    return interp->last_substitution_code;
}

int kestaCommandClear(Interp* interp, int argc, char** argv, void*)
{
    // -list is recognised only as the first argument.
    bool list = argc > 1 && is_word(argv[1], "-list");
    // The command is refused unless the current frame is the global one or sits at level 0.
    if (interp->frame != interp->global_frame.get() && interp->frame->level != 0)
        return report_error(interp, "%s: Valid only at global level\n", argv[0]);
    // The heap is checked and any fault printed, but the outcome does not stop the clearing.
    heap_sound(0);
    CallFrame* global = interp->global_frame.get();
    std::vector<std::string> removed;
    for (Var* var : global->variables.list()) {
        // The name is copied first so it can still be looked up after the variable is removed.
        std::string name = var->name;
        // The constant mark is cleared before removal, so constants are handled like other
        // variables.
        var->is_constant = 0;
        int type = var->type;
        // Structs go through the script-level `struct unset` when that command exists. Without it
        // they fall to remove_var. Fields are never removed directly.
        if (type == VarStruct && kestaGetCommand(interp, "struct")) {
            eval_words(interp, { "struct", "unset", "::" + name, "-nocomplain" });
        } else if (type != VarField) {
            remove_var(interp, var);
        }
        // A variable counts as removed only if its name is no longer found in the global table.
        if (!global->variables.find(name))
            removed.push_back(std::move(name));
    }
    if (list)
        set_result(interp, removed.empty() ? std::string("{}") : list_join(removed));
    else
        set_result_int(interp, static_cast<long long>(removed.size()));
    return Ok;
}

// Handlers such as inspect and dumpmem read argv[1] unchecked and depend on the lower bound of 2
// here.
const CommandEntry kEntries[] = {
    { "checkheap", kestaCommandCheckHeap, 1, 3 },
    { "clear", kestaCommandClear, 1, 2 },
    { "debug", kestaCommandDebug, 1, -1 },
    { "dummy", kestaCommandDummy, 1, -1 },
    { "dump", kestaCommandDump, 1, 4 },
    { "dumpmem", kestaCommandDumpMem, 2, 3 },
    { "inspect", kestaCommandInspect, 2, 3 },
    { "trace", kestaCommandTrace, 1, -1 },
    { "vars", kestaCommandVars, 1, -1 },
    { "watch", kestaCommandWatch, 1, -1 },
    { "leakmem", kestaCommandLeakMem, 1, 2 },
};

// The step prompt and the profiler are in the evaluator's hooks before any interpreter runs.
[[maybe_unused]] const bool kDebuggerInstalled = (install_debugger(), true);

} // namespace

// The family exported to the registry, built from the table above.
extern const CommandFamily kDebugCommands { kEntries };

} // namespace kesta
