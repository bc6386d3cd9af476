// Arrays: the `array` command and its companions, plus `walk` and the named text stores.

#include "commands/registry.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "incw/strings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kesta {

namespace {

// Empty words count as operands, not options, so an empty argument is never taken for a flag.
bool starts_dash(std::string_view word) { return !word.empty() && word[0] == '-'; }

// Several "no such array" reports below are printed only while debug or verbose output is on.
bool diagnostics() { return process().debug || options().verbose; }

// The array record a name refers to, following links; null when it is no array with a table.
Var* array_var(Interp* interp, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return nullptr;
    // A record without its own table is followed through resolve_link, so a link to an array
    // yields the array's record. The result may still be a non-array or have no table; callers
    // test var->table themselves.
    if (!var->table)
        var = resolve_link(var);
    return var;
}

// Braces are added only when has_blank finds a blank, so an element with spaces stays one list
// element: "x y" becomes "{x y}", "xy" stays "xy".
void append_braced(std::string& out, std::string_view text)
{
    if (has_blank(text))
        out.append("{").append(text).append("}");
    else
        out.append(text);
}

// Gives 0 for a missing name or a record without a table. The count is used as the next free
// integer subscript when appending.
long long count_of(Interp* interp, std::string_view name)
{
    Var* var = array_var(interp, name);
    return var && var->table ? var->table->size() : 0;
}

// Integer subscripts are stored as their decimal text, so element 3 lives under the key "3".
std::string number_text(long long value) { return std::string(format_int(value).view()); }

// ---------------------------------------------------------------------------------------------

int kestaCommandDim(Interp* interp, int argc, char** argv, void*)
{
    // Needs a name and a size: `dim NAME SIZE`.
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    std::string_view name = argv[1];
    // Any existing variable stops dim. One that is already an array (possibly through a link) is
    // reported; any other returns Error without a message.
    if (Var* var = kestaGetVar(interp, name)) {
        if (resolve_link(var)->type == VarArray)
            return report_error(interp, "%s: Array '%s' already exists\n", argv[0], argv[1]);
        return Error;
    }
    long long size = atol64(argv[2]);
    // The variable is first created as an ordinary one holding "<array>" and then turned into an
    // array. The table size is at least 1, so "dim a 0" and "dim a -5" both get a table of size 1.
    if (set_var(interp, name, "<array>") != 0)
        return Error;
    Var* var = kestaGetVar(interp, name);
    var->type = VarArray;
    var->table = std::make_shared<hash_table>(static_cast<int>(std::max<long long>(size, 1)));
    return Ok;
}

int kestaCommandIsArray(Interp* interp, int, char** argv, void*)
{
    Var* var = kestaGetVar(interp, argv[1]);
    // Follows links, so a link to an array also answers 1.
    set_result_bool(interp, var && resolve_link(var)->type == VarArray);
    return Ok;
}

int kestaCommandArraySet(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    // `count` drops by one for each option word. count 3 therefore means exactly one word after
    // the name, which is split as a list of pairs: `array_set a {x 1 y 2}`. Otherwise the
    // remaining words are the pairs themselves: `array_set a x 1 y 2 -const`.
    int count = argc;
    bool make_const = false, nocase = false;
    for (int i = 2; i < argc; ++i) {
        if (equal_nocase(argv[i], "-const")) {
            make_const = true;
            --count;
        } else if (equal_nocase(argv[i], "-nocase")) {
            nocase = true;
            --count;
        }
    }
    std::string_view name = argv[1];
    // A constant is refused whether the mark is on the name's own record or on the record it links
    // to, before anything is stored.
    if (Var* var = kestaGetVar(interp, name); var && (var->is_constant || resolve_link(var)->is_constant))
        return report_error(interp, "%s: Can't assign to const '%s'\n", "array set", argv[1]);
    std::vector<std::string> items;
    if (count == 3) {
        split_list(argv[2], items);
    } else {
        for (int i = 2; i < argc; ++i)
            if (!equal_nocase(argv[i], "-const") && !equal_nocase(argv[i], "-nocase"))
                items.emplace_back(argv[i]);
    }
    // An empty or odd list fails before any store. For example {x 1 y} is reported with a pair
    // count of 3.
    if (items.empty() || items.size() % 2 != 0)
        return report_error(interp, "array set: Bad list pair count (%i) for '%s'\n", static_cast<int>(items.size()),
                            argv[1]);
    int stored = 0;
    // Pairs whose store fails are skipped. The result is the number of pairs actually stored,
    // which can be less than the number given.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        if (array_store(interp, name, items[i], items[i + 1], 0, nocase ? 1 : 0) == Ok)
            ++stored;
    // The constant mark is set only after all the stores, so it cannot refuse the pairs above.
    if (make_const)
        set_constant_mark(interp, name);
    set_result_int(interp, stored);
    return Ok;
}

int kestaCommandItem(Interp* interp, int argc, char** argv, void*)
{
    // With -literal as the last word, the name word itself is the answer. An empty name gives the
    // third word when there are at least four words, otherwise an empty result.
    if (argc >= 3 && std::string_view(argv[argc - 1]) == "-literal") {
        std::string_view name = argv[1];
        if (!name.empty())
            set_result(interp, name);
        else
            set_result(interp, argc >= 4 ? argv[2] : "");
        return Ok;
    }
    // Strips one pair of outer braces and then a leading '$', so "{$x}", "$x" and "x" all name x.
    std::string name = argv[1];
    if (name.size() >= 2 && name.front() == '{' && name.back() == '}')
        name = name.substr(1, name.size() - 2);
    if (!name.empty() && name.front() == '$')
        name.erase(0, 1);
    // get_set_var writes the value into the result. The old result is saved and restored around
    // the call so that a failed read can fall back to the default word (or empty). The command
    // always returns Ok.
    std::string saved = std::move(interp->result);
    int code = get_set_var(interp, name, nullptr, false);
    std::string value = std::move(interp->result);
    interp->result = std::move(saved);
    if (code != Ok)
        set_result(interp, argc >= 3 ? argv[2] : "");
    else if (value == "{}")
        interp->result.clear();
    else
        interp->result = std::move(value);
    return Ok;
}

int kestaCommandArrayToList(Interp* interp, int argc, char** argv, void*)
{
    bool values_only = false;
    const char* target = nullptr;
    // Options come after the name. -values lists only the values, and any other word not starting
    // with '-' names a variable to receive the list (the last such word wins).
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-values")
            values_only = true;
        else if (!starts_dash(argv[i]))
            target = argv[i];
    }
    Var* var = kestaGetVar(interp, argv[1]);
    if (!var)
        return report_error(interp, "%s: Array '%s' does not exist\n", argv[0], argv[1]);
    // Only a record without its own table is followed through a link, as array_var does.
    var = var->table ? var : resolve_link(var);
    if (var->type != VarArray)
        return report_error(interp, "%s: %s is not an array\n", argv[0], argv[1]);
    if (!var->table)
        return report_error(interp, "%s: Array '%s' is empty\n", argv[0], argv[1]);
    std::string out;
    bool first = true;
    // Elements come in the table's walk order, separated by single spaces. Key "k" with value "x
    // y" gives "{k {x y}}", or "{x y}" alone with -values.
    var->table->walk([&](const hash_node& node) {
        if (!first)
            out += ' ';
        first = false;
        if (values_only) {
            append_braced(out, node.value);
        } else {
            out += '{';
            append_braced(out, node.key);
            out += ' ';
            append_braced(out, node.value);
            out += '}';
        }
    });
    // An array without elements gives "{}" rather than an empty text.
    if (out.empty())
        out = "{}";
    // The target variable is set before the result is replaced. If setting it fails, the command
    // reports an error.
    if (target && set_var(interp, target, out) != 0)
        return report_error(interp, "%s: Failed to set variable %s\n", argv[0], target);
    interp->result = std::move(out);
    return Ok;
}

int kestaCommandListToArray(Interp* interp, int argc, char** argv, void*)
{
    // The first subscript is the fourth word, with negatives clamped to 0.
    long long start = argc >= 4 ? std::max<long long>(atol64(argv[3]), 0) : 0;
    std::vector<std::string> items;
    split_list_loose(argv[1], items);
    for (size_t i = 0; i < items.size(); ++i) {
        // Elements go to start, start+1, and so on: list {p q} with start 5 gives a(5)=p and
        // a(6)=q. The first failed store clears the result and stops, and elements already stored
        // stay.
        if (array_store(interp, argv[2], number_text(start + static_cast<long long>(i)), items[i]) != Ok) {
            report_error(interp, "%s: Failed to write %s(%li)\n", argv[0], argv[2], static_cast<long>(i));
            interp->result.clear();
            return Error;
        }
    }
    set_result_int(interp, static_cast<long long>(items.size()));
    return Ok;
}

int kestaCommandArrayToString(Interp* interp, int argc, char** argv, void*)
{
    std::string stop_text, separator;
    bool have_stop_text = false, have_separator = false, nocase = false;
    long long stop = 0, start = 0;
    // Each option that takes a value needs a following word. Without one it falls through to the
    // unknown-option error, as does any other word.
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-nocase") {
            nocase = true;
        } else if ((word == "-stopstr" || word == "-stop" || word == "-start" || word == "-join") && i + 1 < argc) {
            std::string_view value = argv[++i];
            if (word == "-stopstr") {
                stop_text = value;
                have_stop_text = true;
            } else if (word == "-stop") {
                stop = std::max<long long>(atol64(value), 0);
            } else if (word == "-start") {
                start = std::max<long long>(atol64(value), 0);
            } else {
                separator = value;
                have_separator = true;
            }
        } else {
            return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[i]);
        }
    }
    Var* var = array_var(interp, argv[1]);
    if (!var || var->type != VarArray || !var->table)
        return report_error(interp, "%s: Error accessing array '%s'\n", argv[0], argv[1]);
    long long count = var->table->size();
    // start is clamped to the last subscript and then to 0. With 3 elements and -start 10, start
    // becomes 2; with no elements, count-1 is -1 and start becomes 0.
    if (start > count - 1)
        start = count - 1;
    if (start < 0)
        start = 0;
    // -stop is an exclusive end, honoured only when it lies in 1..count. With 5 elements, -stop 3
    // joins elements 0, 1 and 2, and -stop 9 joins all five.
    long long end = (stop > 0 && stop <= count) ? stop : count;
    Buffer buffer;
    for (long long i = start; i < end; ++i) {
        const std::string* value = nullptr;
        // Only integer subscripts from start to end are looked up. Missing ones are skipped, and
        // other keys are never read.
        if (!var->table->find_key(number_text(i), &value, false))
            continue;
        std::string_view element = value ? std::string_view(*value) : std::string_view();
        // An element equal to the -stopstr text ends the join before it is added (ignoring case
        // with -nocase).
        if (have_stop_text && (nocase ? equal_nocase(element, stop_text) : element == stop_text))
            break;
        // The separator test compares the subscript with start, not a count of elements added. If
        // the element at start is missing, the first element added is preceded by the separator.
        if (i != start && have_separator)
            buffer.addstr(separator);
        buffer.addstr(element);
    }
    interp->result = buffer.take();
    return Ok;
}

int kestaCommandStringToArray(Interp* interp, int argc, char** argv, void*)
{
    bool chars = false, ascii = false, appending = false;
    char stop_char = 0;
    bool have_stop = false;
    long long start = 0;
    // Options start at the fourth word, after the text and the array name.
    for (int i = 3; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-chars")
            chars = true;
        else if (word == "-asc")
            ascii = true;
        else if (word == "-append")
            appending = true;
        else if (word == "-stopchar" && i + 1 < argc) {
            // -stopchar uses the first character of the next word. An empty word sets no stop
            // character.
            stop_char = argv[++i][0];
            have_stop = stop_char != 0;
        } else if (word == "-start" && i + 1 < argc)
            start = std::max<long long>(atol64(argv[++i]), 0);
        else
            return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[i]);
    }
    std::string_view name = argv[2];
    long long base = 0;
    Var* var = kestaGetVar(interp, name);
    // -append needs the array to exist; it places new elements after the current count and ignores
    // -start. Without -append, an existing variable is an error.
    if (appending) {
        if (!var)
            return report_error(interp, "%s: Array variable '%s' does not exist with -append\n", argv[0], argv[2]);
        base = count_of(interp, name);
        start = 0;
    } else if (var) {
        return report_error(interp, "%s: Array variable '%s' exists\n", argv[0], argv[2]);
    }
    std::string_view text = argv[1];
    // The text is cut at the first stop character, which itself is not stored.
    if (have_stop) {
        size_t at = text.find(stop_char);
        if (at != std::string_view::npos)
            text = text.substr(0, at);
    }
    long long stored = 0;
    // -chars stores one element per byte: the byte itself, or with -asc its unsigned decimal code
    // ("AB" gives "65" and "66").
    if (chars) {
        for (size_t i = 0; i < text.size(); ++i) {
            std::string value = ascii ? number_text(static_cast<unsigned char>(text[i])) : std::string(1, text[i]);
            long long index = base + start + static_cast<long long>(i);
            if (array_store(interp, name, number_text(index), value) != Ok) {
                report_error(interp, "%s: Failed to write %s(%li)\n", argv[0], argv[2], static_cast<long>(index));
                // A failure here leaves "0" as the result, whereas the line mode below clears it.
                set_result(interp, "0");
                return Error;
            }
            ++stored;
        }
    } else {
        // Line mode: each run of CR and LF bytes separates lines, and empty lines are dropped.
        // "a\r\n\r\nb" gives two elements, "a" and "b".
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == '\r' || text[i] == '\n'))
                ++i;
            if (i >= text.size())
                break;
            size_t j = i;
            while (j < text.size() && text[j] != '\r' && text[j] != '\n')
                ++j;
            // Subscripts follow the count stored so far, so dropped empty lines leave no gaps.
            long long index = base + start + stored;
            if (array_store(interp, name, number_text(index), text.substr(i, j - i)) != Ok) {
                report_error(interp, "%s: Failed to write %s(%li)\n", argv[0], argv[2], static_cast<long>(index));
                interp->result.clear();
                return Error;
            }
            ++stored;
            i = j;
        }
    }
    set_result_int(interp, stored);
    return Ok;
}

int kestaCommandWalk(Interp* interp, int argc, char** argv, void*)
{
    // -level N picks a frame (negative N counts as 0). A first word not starting with '-' limits
    // how many variables are listed.
    long long limit = 0;
    CallFrame* frame = interp->frame;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (equal_nocase(word, "-level") && i + 1 < argc) {
            frame = frame_by_level(interp, static_cast<int>(std::max<long long>(atol64(argv[++i]), 0)));
        } else if (i == 1 && !starts_dash(word)) {
            limit = std::max<long long>(atol64(word), 0);
        }
    }
    // A level with no frame fails with Error and no message.
    if (!frame)
        return Error;
    set_text_attr(14);
    console_printf("%s: Level %li\n\n", argv[0], static_cast<long>(frame->level));
    reset_colour();
    set_text_attr(14);
    console_printf("    Type Address   Name                    Value\n%s\n", std::string(75, '-').c_str());
    reset_colour();
    long long shown = 0;
    // One row per variable of the frame: type (or "const"), the record's address cut to an
    // unsigned int, and the name. A name of 22 bytes or fewer is padded to 22; a longer one is cut
    // to 20 bytes plus "...". The value shows at most 35 bytes in quotes.
    for (Var* var : frame->variables.list()) {
        if (limit > 0 && shown >= limit)
            break;
        ++shown;
        if (var->is_constant)
            console_write("   const");
        else
            console_printf("%8s", var_type_name(var->type));
        console_printf(" 0x%x ", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(var)));
        if (var->name.size() < 23)
            console_printf("%-22.22s ", var->name.c_str());
        else
            console_printf("%-20.20s...", var->name.c_str());
        std::string value(var_value(interp, var));
        console_printf("'%-.35s'\n", value.c_str());
    }
    console_write("\n");
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// store: named text accumulators

struct NamedStore {
    // `named` false marks the single unnamed store; its `name` is then unused.
    bool named = false;
    std::string name;
    std::unique_ptr<Buffer> buffer;
};

std::vector<NamedStore>& stores()
{
    // One list for the whole process, shared by every interpreter. Entries live until `store
    // clear` or until `store get` takes them.
    static std::vector<NamedStore> list;
    return list;
}

NamedStore* find_store(bool named, std::string_view name)
{
    // The unnamed store matches on `named` alone; named stores also need an equal name.
    for (auto& store : stores())
        if (store.named == named && (!named || store.name == name))
            return &store;
    return nullptr;
}

int kestaCommandStore(Interp* interp, int argc, char** argv, void*)
{
    int size = 0;
    const char* variable = nullptr;
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-size" && i + 1 < argc) {
            // Any -size of 1024 or less becomes 1024. The size is used only when `add` creates a
            // store.
            size = static_cast<int>(atol64(argv[++i]));
            if (size <= 1024)
                size = 1024;
        } else if (word == "-var" && i + 1 < argc) {
            variable = argv[++i];
        } else {
            words.push_back(word);
        }
    }
    std::string_view command = words.empty() ? std::string_view() : words[0];
    // Counts the words after the subcommand. With no words at all this wraps to the largest
    // size_t, which matches no case below and ends in a syntax error.
    size_t extra = words.size() - 1;
    auto syntax_error = [&] {
        std::string c(command);
        return report_error(interp, "%s: Syntax error '%s'\n", "store", c.c_str());
    };
    bool named = false;
    std::string_view name, text;
    // `add TEXT` appends to the unnamed store and `add NAME TEXT` to a named one. A store is
    // created on its first add.
    if (command == "add") {
        if (extra == 1) {
            text = words[1];
        } else if (extra == 2) {
            named = true;
            name = words[1];
            text = words[2];
        } else {
            return syntax_error();
        }
        NamedStore* store = find_store(named, name);
        if (!store) {
            NamedStore created;
            created.named = named;
            created.name.assign(name);
            created.buffer = std::make_unique<Buffer>(size > 0 ? size : 1024);
            stores().push_back(std::move(created));
            // The pointer is taken after push_back, because growing the vector can move the
            // stores.
            store = &stores().back();
        }
        store->buffer->addstr(text);
        return Ok;
    }
    // get, length, peek and exists take an optional name, with none meaning the unnamed store.
    // list and clear take no word.
    bool takes_name = command == "get" || command == "length" || command == "peek" || command == "exists";
    if (extra == 1 && takes_name) {
        named = true;
        name = words[1];
    } else if (extra != 0 || !(takes_name || command == "list" || command == "clear")) {
        return syntax_error();
    }
    if (command == "list") {
        // Each store's name is braced when it holds a blank, the unnamed store appears as "{}",
        // and every entry is followed by a space, including the last.
        std::string out;
        for (auto& store : stores()) {
            if (!store.named)
                out += "{}";
            else
                append_braced(out, store.name);
            out += ' ';
        }
        set_result(interp, out);
        return Ok;
    }
    if (command == "clear") {
        stores().clear();
        set_result(interp, "0");
        return Ok;
    }
    NamedStore* store = find_store(named, name);
    if (command == "exists") {
        set_result_bool(interp, store != nullptr);
        return Ok;
    }
    if (command == "length") {
        // A missing store has length 0, not an error.
        set_result_int(interp, store ? store->buffer->used() : 0);
        return Ok;
    }
    // Without -var the text becomes the result. With -var it is stored only when the variable is
    // missing or is a plain, non-constant variable; otherwise it is dropped and the result is left
    // as it was.
    auto deliver = [&](std::string value) {
        if (!variable) {
            interp->result = std::move(value);
            return;
        }
        Var* var = kestaGetVar(interp, variable);
        if (!var || (var->type == VarAuto && !var->is_constant))
            set_var(interp, variable, value);
    };
    if (command == "peek") {
        if (!store) {
            // A missing store is reported on the console, not in the result.
            console_write("store: object not found\n");
            return Error;
        }
        // peek copies the contents and leaves the store as it is.
        deliver(std::string(store->buffer->staging_area(), static_cast<size_t>(store->buffer->used())));
        return Ok;
    }
    if (!store) {
        console_write("store: Object not found\n");
        return Error;
    }
    // get takes the contents and then erases the store. Its index comes from the pointer's offset
    // in the vector, so it is computed before the erase moves later entries.
    std::string value = store->buffer->take();
    stores().erase(stores().begin() + (store - stores().data()));
    deliver(std::move(value));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// array

struct ArrayWords {
    // words[0] is the subcommand and words[1] the array name. Option words stay in the list as
    // well as setting the flags below.
    std::vector<std::string_view> words; // argv from the subcommand on
    // These flags are set by their option appearing anywhere after the command name.
    bool nocomplain = false, pair = false, nocase = false;
};

int array_exists(Interp* interp, const ArrayWords& a, std::string_view subcommand)
{
    std::string_view word = a.words[1];
    // A '(' after the first byte makes the word an element test, name(subscript), rather than an
    // array test.
    size_t open = word.find('(');
    if (open != std::string_view::npos && open > 0) {
        std::string_view name, subscript;
        // A malformed word or an empty subscript leaves "0" as the result and fails.
        if (!split_element_name(word, name, subscript) || subscript.empty()) {
            std::string w(word), s(subcommand);
            set_result(interp, "0");
            report_error(interp, "%s %s: Syntax error '%s'\n", "array", s.c_str(), w.c_str());
            set_result(interp, "0");
            return Error;
        }
        Var* var = array_var(interp, name);
        bool found = false;
        if (var && var->table)
            found = var->ignore_case ? var->table->find_key(subscript, nullptr, true) : var->table->get(subscript);
        set_result_bool(interp, found);
        return Ok;
    }
    Var* var = array_var(interp, word);
    // Without a subscript, the answer is whether the name resolves to a record with a table.
    set_result_bool(interp, var && var->table);
    return Ok;
}

int array_get_names(Interp* interp, const ArrayWords& a, bool get)
{
    std::string_view name = a.words[1];
    std::string_view pattern;
    bool have_pattern = false;
    // The first word after the name that does not start with '-' is the match pattern; later ones
    // are ignored.
    for (size_t i = 2; i < a.words.size(); ++i) {
        if (!starts_dash(a.words[i]) && !have_pattern) {
            pattern = a.words[i];
            have_pattern = true;
        }
    }
    Var* var = array_var(interp, name);
    // For `get` a missing array is printed unless -nocomplain is given. For `names` it is printed
    // only with -nocomplain absent and diagnostics on. Both return Error.
    if (!var || !var->table) {
        std::string n(name);
        if (get) {
            if (!a.nocomplain)
                console_printf("%s %s: No array variable '%s'\n", "array", "get", n.c_str());
        } else if (!a.nocomplain && diagnostics()) {
            console_printf("%s %s: No such array variable '%s'\n", "array", "names", n.c_str());
        }
        return Error;
    }
    // The pattern ignores case with -nocase or when the array itself is marked ignore_case.
    bool nocase = a.nocase || var->ignore_case;
    std::string out;
    int total = var->table->size();
    int index = 0;
    // `index` counts every node, including ones the pattern skips, so `last` means the table's
    // last node. With a=1 and b=2, get gives "a 1 b 2" and get -pair gives "{a 1} {b 2} ".
    var->table->walk([&](const hash_node& node) {
        ++index;
        if (have_pattern && !wildcard_match(node.key, pattern, nocase))
            return;
        bool last = index == total;
        if (a.pair)
            out += '{';
        append_braced(out, node.key);
        out += ' ';
        if (get)
            append_braced(out, node.value);
        if (a.pair)
            out += "} ";
        else if (!last)
            out += ' ';
    });
    interp->result = std::move(out);
    return Ok;
}

// Compares byte by byte after tolower, and a shorter prefix sorts first: "apple" before "Banana",
// "ab" before "AbC".
bool less_folded(const std::string& x, const std::string& y)
{
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        int a = std::tolower(static_cast<unsigned char>(x[i])), b = std::tolower(static_cast<unsigned char>(y[i]));
        if (a != b)
            return a < b;
    }
    return x.size() < y.size();
}

int array_sort_list(Interp* interp, const ArrayWords& a, bool sorting)
{
    std::string_view name = a.words[1];
    bool names = false, reverse = false;
    std::string_view target;
    bool to_array = false;
    // Counts words not starting with '-', including the command name and the subcommand. When it
    // reaches 4, a second plain word follows the name, and a.words[2] is used as the variable for
    // the list.
    int counted = 2; // the command name and the subcommand
    bool searching_order = true;
    for (size_t i = 1; i < a.words.size(); ++i) {
        std::string_view word = a.words[i];
        if (word == "-names")
            names = true;
        else if (word == "-array" && i + 1 < a.words.size()) {
            target = a.words[++i];
            to_array = true;
        } else if (searching_order && equal_nocase(word, "-reverse")) {
            reverse = true;
            searching_order = false;
        } else if (equal_nocase(word, "-normal"))
            searching_order = false;
        if (!starts_dash(word))
            ++counted;
    }
    Var* var = array_var(interp, name);
    if (!var || !var->table) {
        if (!a.nocomplain && diagnostics()) {
            std::string n(name);
            report_error(interp, "%s %s: No such array variable '%s'\n", "array", sorting ? "sort" : "list", n.c_str());
        }
        return Error;
    }
    std::vector<std::string> items;
    // Keys with -names, otherwise values, taken in the table's walk order.
    var->table->walk([&](const hash_node& node) { items.push_back(names ? node.key : node.value); });
    if (sorting) {
        // A stable sort keeps items that compare equal after folding in walk order. Reversing
        // afterwards gives descending order.
        std::stable_sort(items.begin(), items.end(), less_folded);
        if (reverse)
            std::reverse(items.begin(), items.end());
    }
    // With -array, the items go to target(0), target(1), and so on, and the result is their count.
    // The first failed store ends the command with an error.
    if (to_array) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (array_store(interp, target, number_text(static_cast<long long>(i)), items[i]) != Ok) {
                std::string t(target);
                return report_error(interp, "array sort: Failed to write %s(%li)\n", t.c_str(), static_cast<long>(i));
            }
        }
        set_result_int(interp, static_cast<long long>(items.size()));
        return Ok;
    }
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ' ';
        append_braced(out, items[i]);
    }
    // With a variable word, the list goes there and the result is the item count instead of the
    // list.
    if (counted >= 4 && a.words.size() >= 3) {
        set_var(interp, a.words[2], out);
        set_result_int(interp, static_cast<long long>(items.size()));
        return Ok;
    }
    interp->result = std::move(out);
    return Ok;
}

int array_unset(Interp* interp, const ArrayWords& a)
{
    bool allow_const = false;
    // -const anywhere allows constants to be unset.
    for (auto word : a.words)
        if (word == "-const")
            allow_const = true;
    long removed = 0;
    for (size_t i = 1; i < a.words.size(); ++i) {
        std::string_view word = a.words[i];
        if (starts_dash(word))
            continue;
        std::string w(word);
        size_t open = word.find('(');
        // A bare name removes the whole variable. The table is released and the type and constant
        // mark are reset before remove_var.
        if (open == std::string_view::npos) {
            Var* var = kestaGetVar(interp, word);
            if (!var) {
                if (a.nocomplain)
                    continue;
                set_result(interp, "0");
                if (diagnostics())
                    report_error(interp, "%s %s: No such array '%s'\n", "array", "unset", w.c_str());
                set_result(interp, "0");
                return Error;
            }
            // A constant is refused unless -const or -nocomplain is given.
            if (var->is_constant && !allow_const && !a.nocomplain) {
                if (diagnostics())
                    report_error(interp, "%s: Can't unset a const '%s'\n", "array", w.c_str());
                set_result(interp, "0");
                return Error;
            }
            var->table.reset();
            var->type = VarAuto;
            var->is_constant = 0;
            remove_var(interp, var);
            ++removed;
            continue;
        }
        size_t close = word.find(')', open);
        // The element form needs a ')' at least two bytes after '(', so "a()" is a syntax error
        // and "a(k)" is accepted.
        if (close == std::string_view::npos || close < open + 2) {
            report_error(interp, "%s %s: %s Syntax error\n", "array", "unset", w.c_str());
            set_result(interp, "0");
            return Error;
        }
        std::string_view name, subscript;
        Var* var = nullptr;
        if (split_element_name(word, name, subscript))
            var = array_var(interp, name);
        // A missing array or element fails with result "0" unless -nocomplain, which skips it
        // instead.
        if (var && var->table && var->table->remove(subscript)) {
            ++removed;
        } else if (!a.nocomplain) {
            set_result(interp, "0");
            return Error;
        }
    }
    set_result_int(interp, removed);
    return Ok;
}

int array_item(Interp* interp, const ArrayWords& a)
{
    std::string_view name = a.words[1];
    std::string_view key = a.words[2];
    std::string_view fallback;
    bool nocase = false, nocomplain = false;
    // After the key, -nocase and -nocomplain are flags. Any other word is the default value, with
    // the last one winning.
    for (size_t i = 3; i < a.words.size(); ++i) {
        if (equal_nocase(a.words[i], "-nocase"))
            nocase = true;
        else if (equal_nocase(a.words[i], "-nocomplain"))
            nocomplain = true;
        else
            fallback = a.words[i];
    }
    // The result is cleared first, so a failure leaves it empty.
    interp->result.clear();
    Var* var = kestaGetVar(interp, name);
    if (var && !var->table)
        var = resolve_link(var);
    // A missing array fails unless -nocomplain, in which case the default (or empty) becomes the
    // result.
    if (!var) {
        if (!nocomplain) {
            if (diagnostics()) {
                std::string n(name);
                report_error(interp, "%s %s: Array '%s' not found (Use -nocomplain)\n", "array", "item", n.c_str());
            }
            interp->result.clear();
            return Error;
        }
        set_result(interp, fallback);
        return Ok;
    }
    if (!var->table)
        return report_error(interp, "array item: Empty variable\n");
    const std::string* value = nullptr;
    // A missing key gives the default, or empty when none was given, and still returns Ok.
    if (var->table->find_key(key, &value, nocase))
        set_result(interp, value ? std::string_view(*value) : std::string_view());
    else
        set_result(interp, fallback);
    return Ok;
}

int array_find(Interp* interp, const ArrayWords& a)
{
    std::string_view name = a.words[1];
    std::string_view value = a.words[2];
    bool nocase = false;
    int length = 0;
    long long nth = 0;
    // The fourth word, when it does not start with '-', is an index passed to find_by_value
    // (negative counts as 0). -length N is passed along too.
    for (size_t i = 3; i < a.words.size(); ++i) {
        std::string_view word = a.words[i];
        if (word == "-nocase")
            nocase = true;
        else if (word == "-length" && i + 1 < a.words.size())
            length = static_cast<int>(atol64(a.words[++i]));
        else if (i == 3 && !starts_dash(word))
            nth = std::max<long long>(atol64(word), 0);
    }
    Var* var = array_var(interp, name);
    if (!var || !var->table) {
        std::string n(name);
        return report_error(interp, "%s %s: Array '%s' not found\n", "array", "find", n.c_str());
    }
    // The result is the key found, or empty when there is none.
    const std::string* key = var->table->find_by_value(value, nocase, length, static_cast<int>(nth));
    set_result(interp, key ? std::string_view(*key) : std::string_view());
    return Ok;
}

int array_setint(Interp* interp, const ArrayWords& a)
{
    std::string_view name = a.words[1];
    bool make_const = false, nocase = false;
    long long base = 0;
    std::vector<std::pair<std::string_view, size_t>> lists;
    // -base sets the first subscript (read with a range check; negative becomes 0). Every other
    // word is a list, kept with its argument position for the error message.
    for (size_t i = 2; i < a.words.size(); ++i) {
        std::string_view word = a.words[i];
        if (word == "-const")
            make_const = true;
        else if (word == "-nocase")
            nocase = true;
        else if (word == "-base" && i + 1 < a.words.size()) {
            CheckedInteger first = read_checked(a.words[++i]);
            if (!first.ok) {
                std::string w(a.words[i]);
                return report_error(interp, "%s %s: Integer '%s' out of range\n", "array", "setint", w.c_str());
            }
            base = std::max<long long>(first.value, 0);
        }
        else
            lists.emplace_back(word, i + 1);
    }
    std::string n(name);
    // At least one list is needed, and the first must not be empty.
    if (lists.empty() || lists[0].first.empty())
        return report_error(interp, "%s %s: Requires at least 1 list item\n", "array", "setint");
    // Subscripts continue across lists: `array setint a {x y} {z}` gives a(0)=x, a(1)=y and
    // a(2)=z.
    long long k = base;
    bool past_end = false; // the last subscript stored was the largest integer
    for (const auto& entry : lists) {
        std::string_view list = entry.first; // a lambda cannot capture a structured binding in clang 14
        size_t position = entry.second;
        auto fail = [&] {
            std::string l(list);
            return report_error(interp, "%s %s: Error setting '%s' using '%.40s'... (arg %li)\n", "array", "setint",
                                n.c_str(), l.c_str(), static_cast<long>(position));
        };
        // The array is looked up again for each list. It is created on the first list if missing,
        // with a table of 100.
        Var* var = kestaGetVar(interp, name);
        if (var && !var->table)
            var = resolve_link(var);
        if (var && var->type != VarArray) {
            report_error(interp, "array setint: '%s' exists and is not an array\n", n.c_str());
            return fail();
        }
        if (var && var->is_constant) {
            report_error(interp, "%s: Can't assign to const '%s'\n", "array setint", n.c_str());
            return fail();
        }
        if (!var) {
            if (set_var(interp, name, "<array>") != 0 || !(var = kestaGetVar(interp, name))) {
                report_error(interp, "array setint: Failed to create array variable '%s'\n", n.c_str());
                return fail();
            }
            var->type = VarArray;
            var->table = std::make_shared<hash_table>(100);
        }
        std::vector<std::string> items;
        split_list(list, items);
        if (items.empty())
            return fail();
        for (const std::string& item : items) {
            // Once LLONG_MAX has been used as a subscript, k stays there, and any further item
            // fails rather than overwriting it.
            if (past_end) {
                report_error(interp, "array setint: Subscript out of range for '%s'\n", n.c_str());
                return fail();
            }
            // Elements are written straight into the table, not through array_store.
            if (!var->table->set(number_text(k), item)) {
                report_error(interp, "array setint: Failed to create set array element for '%s'\n", n.c_str());
                return fail();
            }
            past_end = k == LLONG_MAX;
            if (!past_end)
                ++k;
        }
        // The flags are applied after each list's items, so -const cannot block the stores of the
        // first list.
        var->changed = 1;
        if (make_const)
            var->is_constant = 1;
        if (nocase)
            var->ignore_case = 1;
    }
    interp->result.clear();
    return Ok;
}

int array_append(Interp* interp, const ArrayWords& a)
{
    std::string_view target = a.words[1];
    std::string_view source = a.words[2];
    // t is the target's element count and s the source's. The copies go after the target's
    // existing integer subscripts.
    long long t = count_of(interp, target);
    long long s = count_of(interp, source);
    long long n = a.words.size() > 3 ? atol64(a.words[3]) : 0;
    // A count below 1 or at least the source size copies all s elements.
    if (n < 1 || n >= s)
        n = s;
    for (long long i = 0; i < n; ++i) {
        const std::string* value = nullptr;
        // A missing source element is copied as an empty value. Store failures are not checked.
        array_fetch(interp, source, number_text(i), &value);
        array_store(interp, target, number_text(t + i), value ? std::string_view(*value) : std::string_view());
    }
    // The result is the target's new count assumed as t+n. A target of 3 elements and a source of
    // 2 give target(3), target(4) and result 5.
    set_result_int(interp, t + n);
    return Ok;
}

int array_blank(Interp* interp, const ArrayWords& a)
{
    std::string_view name = a.words[1];
    // Writes n copies of the fourth word (empty if absent), starting at -start (default 0).
    long long n = std::max<long long>(atol64(a.words[2]), 0);
    std::string_view value = a.words.size() > 3 ? a.words[3] : std::string_view();
    long long start = 0;
    for (size_t i = 3; i + 1 < a.words.size(); ++i)
        if (a.words[i] == "-start")
            start = std::max<long long>(atol64(a.words[i + 1]), 0);
    int code = Ok;
    long long stored = 0;
    // Stops at the first failed store and returns its code, with the number stored so far as the
    // result.
    for (long long i = 0; i < n; ++i) {
        code = array_store(interp, name, number_text(start + i), value);
        if (code != Ok)
            break;
        ++stored;
    }
    // With n of 0 or less, nothing is stored and the result is left as it was.
    if (n > 0)
        set_result_int(interp, stored);
    return code;
}

int array_walk(Interp* interp, const ArrayWords& a)
{
    std::string_view name = a.words[1];
    bool integer = false, bare = false;
    long long limit = 0;
    // -integer ends the option scan. Any other word except -bare is read as the limit.
    for (size_t i = 2; i < a.words.size(); ++i) {
        std::string_view word = a.words[i];
        if (word == "-integer") {
            integer = true;
            break;
        }
        if (word == "-bare")
            bare = true;
        else
            limit = std::max<long long>(atol64(word), 0);
    }
    Var* var = array_var(interp, name);
    if (!var || !var->table) {
        std::string n(name);
        return report_error(interp, "%s %s: Variable '%s' not found\n", "array", "walk", n.c_str());
    }
    if (!integer) {
        // Without -integer, the table prints itself, given the limit, whether output is for CGI,
        // and the -bare flag.
        var->table->dump(static_cast<int>(limit), process().cgi != 0, bare);
        return Ok;
    }
    long long count = var->table->size();
    std::string n(name);
    console_printf("ARRAY WALK: %s (%li elements)\n\n", n.c_str(), static_cast<long>(count));
    // With -integer, only subscripts 0 up to the limit (or the count) are printed, and missing
    // ones are skipped.
    long long end = (limit > 0 && limit < count) ? limit : count;
    for (long long i = 0; i < end; ++i) {
        const std::string* value = nullptr;
        if (var->table->get(number_text(i), &value))
            console_printf("%li:\t'%s'\n", static_cast<long>(i), value ? value->c_str() : "");
    }
    return Ok;
}

int array_trim(Interp* interp, const ArrayWords& a)
{
    Var* var = array_var(interp, a.words[1]);
    if (!var || !var->table)
        return report_error(interp, "%s %s: Invalid array\n", "array", "trim");
    // Counts the words after the name. A final -left or -right picks mode 1 or 2; otherwise the
    // mode is 0.
    size_t after = a.words.size() - 2;
    std::string_view last = a.words.back();
    int mode = 0;
    bool side = a.words.size() > 2 && (equal_nocase(last, "-left") || equal_nocase(last, "-right"));
    if (side)
        mode = equal_nocase(last, "-left") ? 1 : 2;
    std::string_view set = " \t";
    // The characters to trim come from words[2] when it is the only word after the name and is not
    // a side option, or when two words follow. Otherwise they are space and tab: `array trim a xy
    // -left` trims "xy" in mode 1.
    if ((after == 1 && !side) || after == 2)
        set = a.words[2];
    var->table->trim_values(set, mode);
    return Ok;
}

int call_family_command(Interp* interp, const char* name, const ArrayWords& a)
{
    // Rebuilds the words with `name` in place of the subcommand and runs that command, failing if
    // no such command is registered.
    std::vector<std::string> words;
    words.emplace_back(name);
    for (size_t i = 1; i < a.words.size(); ++i)
        words.emplace_back(a.words[i]);
    if (!kestaGetCommand(interp, name))
        return report_error(interp, "array %s: Not implemented\n", name);
    return call_command(interp, words);
}

int kestaCommandArray(Interp* interp, int argc, char** argv, void*)
{
    ArrayWords a;
    // Option flags are recognised anywhere but stay in a.words, so positional reads by the
    // subcommands see them too.
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (equal_nocase(word, "-nocomplain"))
            a.nocomplain = true;
        else if (equal_nocase(word, "-pair"))
            a.pair = true;
        else if (equal_nocase(word, "-nocase"))
            a.nocase = true;
        a.words.push_back(word);
    }
    // The subcommand is matched without case.
    std::string sub(a.words[0]);
    for (char& c : sub)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view name = a.words[1];
    if (sub == "create") {
        // create hands over to dim with the size as text. The size defaults to 1, and 0 or less is
        // refused.
        long long size = a.words.size() > 2 ? atol64(a.words[2]) : 1;
        if (size <= 0)
            return report_error(interp, "%s create: size <=0 (try: array set)\n", argv[0]);
        std::string n(name), s = number_text(size);
        char* dim_argv[] = { const_cast<char*>("dim"), n.data(), s.data(), nullptr };
        return kestaCommandDim(interp, 3, dim_argv, nullptr);
    }
    // Any subcommand starting with "exist", and also is_set, tests for existence.
    if (sub.compare(0, 5, "exist") == 0 || sub == "is_set")
        return array_exists(interp, a, sub);
    if (sub == "get" || sub == "names")
        return array_get_names(interp, a, sub == "get");
    if (sub == "size") {
        // size leaves the result unchanged when the name is no array with a table.
        if (Var* var = array_var(interp, name); var && var->table)
            set_result_int(interp, var->table->size());
        return Ok;
    }
    if (sub == "trim")
        return array_trim(interp, a);
    if (sub == "sort" || sub == "list")
        return array_sort_list(interp, a, sub == "sort");
    if (sub == "foreach")
        return call_family_command(interp, "array_foreach", a);
    if (sub == "statistics") {
        Var* var = array_var(interp, name);
        if (!var || !var->table) {
            if (diagnostics() && !a.nocomplain) {
                std::string n(name);
                report_error(interp, "%s %s: No such array '%s'\n", argv[0], argv[1], n.c_str());
            }
            return Error;
        }
        var->table->statistics();
        return Ok;
    }
    if (sub == "unset")
        return array_unset(interp, a);
    if (sub == "walk")
        return array_walk(interp, a);
    // These subcommands need at least four words: array, the subcommand, the name and one more.
    static const char* const kNeedThree[] = { "item", "find", "set", "setint", "append", "blank" };
    for (const char* known : kNeedThree) {
        if (sub == known && argc < 4)
            return wrong_args(interp, argc, argv);
    }
    if (sub == "item")
        return array_item(interp, a);
    if (sub == "find")
        return array_find(interp, a);
    // set calls the array_set handler directly with argv rebuilt under the name "array_set".
    // Option words stay among the words, so -const and -nocase still reach it.
    if (sub == "set") {
        std::vector<std::string> words;
        words.emplace_back("array_set");
        for (size_t i = 1; i < a.words.size(); ++i)
            words.emplace_back(a.words[i]);
        std::vector<char*> set_argv;
        for (auto& w : words)
            set_argv.push_back(w.data());
        set_argv.push_back(nullptr);
        return kestaCommandArraySet(interp, static_cast<int>(words.size()), set_argv.data(), nullptr);
    }
    if (sub == "setint")
        return array_setint(interp, a);
    if (sub == "append")
        return array_append(interp, a);
    if (sub == "blank")
        return array_blank(interp, a);
    // Reports the subcommand word as the caller wrote it, before lowering.
    return report_error(interp, "array %s: Not implemented\n", argv[1]);
}

// The commands this file registers, each with its handler. The `array` subcommands are dispatched
// inside kestaCommandArray.
const CommandEntry kEntries[] = {
    { "array", kestaCommandArray, 3, -1 },
    { "array_set", kestaCommandArraySet },
    { "array_to_list", kestaCommandArrayToList, 2, -1 },
    { "dim", kestaCommandDim },
    { "array_to_string", kestaCommandArrayToString, 2, -1 },
    { "string_to_array", kestaCommandStringToArray, 3, -1 },
    { "item", kestaCommandItem, 2, -1 },
    { "is_array", kestaCommandIsArray, 2, -1 },
    { "list_to_array", kestaCommandListToArray, 3, -1 },
    { "store", kestaCommandStore, 2, -1 },
    { "walk", kestaCommandWalk },
};

} // namespace

// Exposes the table above to the command registry.
extern const CommandFamily kArrayCommands { kEntries };

} // namespace kesta
