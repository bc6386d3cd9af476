// Variable commands: set and its aliases, constants, links between frames, removal.

#include "commands/registry.h"
#include "commands/structs.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "core/script_cache.h"
#include "expression/expression.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "incw/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kesta {

namespace {

// FIXME: enum should use the shared integer test once the number rules land.
// A whole word that is an integer (blanks and a '+' before it allowed), by the checked reading:
// a value outside [low, high] is refused.
bool parse_integer(std::string_view text, long long& value, long long low = LLONG_MIN, long long high = LLONG_MAX)
{
    // The plain decimal reading is tried first as the fast path; a number it reads that falls
    // outside [low, high] is not refused here but goes on to the checked reading below.
    std::int64_t plain = 0;
    if (read_plain_decimal(text, plain) && plain >= low && plain <= high) { // "1", the usual level
        value = plain;
        return true;
    }
    // Leading blanks and tabs are dropped, then one '+'; a '-' stays in text so read_checked sees
    // the sign, while digits leaves it out for the all-digits test.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // On this path an empty word, a lone '-' or any non-digit after the sign fails before
    // read_checked; e.g. " +12" goes on with digits "12", while "1.5" stops here.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // value is written even when number.ok is false, so callers must go by the returned flag
    // alone.
    CheckedInteger number = read_checked(text, low, high);
    value = number.value;
    return number.ok;
}

// A lone "::" counts as the global prefix too.
bool starts_with_global(std::string_view name) { return name.size() >= 2 && name[0] == ':' && name[1] == ':'; }

// Only the first "::" is dropped, so ":::a" gives ":a".
std::string_view without_global(std::string_view name) { return starts_with_global(name) ? name.substr(2) : name; }

int kestaCommandSet(Interp* interp, int argc, char** argv, void*)
{
    std::string_view name = argv[1];
    // `set -` with no value word does nothing and returns Ok, leaving the result as it was.
    if (name == "-" && argc == 2)
        return Ok;
    if (name.empty())
        return report_error(interp, "%s: Variable name is empty\n", argv[0]);
    // With two words the variable is read.
    if (argc == 2)
        return get_set_var(interp, name, nullptr, true);
    Value value = word_value(interp, argc, argv, 2);
    // The mode is cleared whether or not the dictionary is filled, so it never outlives this one
    // set.
    if (interp->one_command_mode == VarDictionary) {
        // Only the dict result that set the mode fills a dictionary, not whatever set comes next.
        interp->one_command_mode = 0;
        Value marked = std::move(interp->one_command_value);
        // Filling happens only when the value equals the one the dict result left behind and the
        // name has no '('; otherwise this falls through to a plain assignment.
        if (marked == value && name.find('(') == std::string_view::npos)
            return fill_dictionary(interp, argv[0], name, value);
    }
    return get_set_var(interp, name, &value, true);
}

// `set NAME VALUE` with a literal name: the variable is found through a lookup kept at that
// place in the script and given the value itself (or made with it). An element, a typed,
// constant or pointer variable, a link to a constant, and the set that fills a dictionary are
// the handler's.
class CompiledSet final : public CompiledCommand {
public:
    explicit CompiledSet(std::string_view name)
        : m_name(name)
    {
    }
    // kDeclined hands the command to kestaCommandSet. That happens for a word count other than 3,
    // for argv that is not the word array whose values the interp holds (w.values would not belong
    // to it), and in dictionary mode, which only the handler deals with.
    int run(Interp* interp, int argc, char** argv) const override
    {
        const Interp::CommandWords& w = interp->words;
        if (argc != 3 || w.argv != argv || interp->one_command_mode == VarDictionary)
            return kDeclined;
        const Value& value = *w.values[2];
        // m_slot is filled or reused by the lookup, so later runs at this place can skip the name
        // search.
        Var* var = lookup_variable(interp, m_name, &m_slot);
        if (!var) { // a new variable, as the handler makes it
            // A nonzero return from set_var_value clears the result and gives Error.
            if (set_var_value(interp, m_name, value) != 0) {
                interp->result.clear();
                return Error;
            }
            set_result(interp, value);
            return Ok;
        }
        // Only a plain auto variable that is not constant, not a pointer and whose link end is not
        // constant is assigned here.
        if (var->type != VarAuto || var->is_constant || var->is_pointer
            || (var->parent && resolve_link(var)->is_constant))
            return kDeclined;
        assign_var_value(interp, var, m_name, value);
        set_result(interp, value);
        return Ok;
    }

private:
    std::string m_name;
    // The lookup kept for m_name at this script place; it is mutable because run is const.
    mutable VariableSlot m_slot;
};

// `set NAME(SUBSCRIPT) VALUE` whose array name is written out and whose subscript is
// substituted (`set a(key$k) $v`): the array is found through a lookup kept at that place; the
// element is stored as the handler stores it.
class CompiledElementSet final : public CompiledCommand {
public:
    explicit CompiledElementSet(std::string_view array)
        : m_array(array)
    {
    }
    int run(Interp* interp, int argc, char** argv) const override
    {
        const Interp::CommandWords& w = interp->words;
        if (argc != 3 || w.argv != argv || interp->one_command_mode == VarDictionary)
            return kDeclined;
        // Word 1 after substitution, e.g. "akey7" becomes "a(key7)" for `set a(key$k) $v`.
        std::string_view name = *w.values[1];
        std::string_view array, subscript;
        // starts_with is a quick test; the exact array comparison still refuses a word that only
        // begins with the name, e.g. "ab(x)" when m_array is "a".
        if (!name.starts_with(m_array) || !element_name_parts(name, array, subscript) || array != m_array)
            return kDeclined;
        // The lookup result may be null; it is passed with the names and the value to set_element.
        Var* existing = lookup_variable(interp, m_array, &m_slot);
        return set_element(interp, existing, m_array, subscript, *w.values[2]);
    }

private:
    std::string m_array;
    mutable VariableSlot m_slot;
};

std::unique_ptr<const CompiledCommand> compile_set(std::span<const SiteWord> words)
{
    std::string_view name;
    // Only exactly three words with no expanding word are compiled; nullptr leaves every other
    // call site to the handler.
    if (words.size() != 3 || words[1].expanding || words[2].expanding)
        return nullptr;
    if (literal_word(words[1], name))
        return plain_variable_name(name) && name != "-" ? std::make_unique<CompiledSet>(name) : nullptr;
    // An element whose array name opens the word as written text.
    const std::vector<SitePiece>& pieces = words[1].pieces;
    // The array name must open a literal first piece that is followed by at least one more piece;
    // e.g. `a(key$k)` gives the pieces "a(key" and $k, so the array is "a".
    if (pieces.size() < 2 || pieces.front().kind != SitePiece::Kind::Text)
        return nullptr;
    std::string_view first = pieces.front().text;
    size_t open = first.find('(');
    // A '(' at position 0, as in "($x)", has no array name and is not compiled.
    if (open == std::string_view::npos || open == 0 || !plain_variable_name(first.substr(0, open)))
        return nullptr;
    return std::make_unique<CompiledElementSet>(first.substr(0, open));
}

int kestaCommandSetResult(Interp* interp, int, char** argv, void*)
{
    // The result becomes word 1 as it is.
    set_result(interp, argv[1]);
    return Ok;
}

int kestaCommandConst(Interp* interp, int argc, char** argv, void*)
{
    // A fourth word is allowed only when it is "-nocomplain".
    bool nocomplain = argc == 4 && std::string_view(argv[3]) == "-nocomplain";
    if (argc == 4 && !nocomplain)
        return wrong_args(interp, argc, argv);
    // On failure the result is left as make_constant set it; on success it is the value word.
    if (make_constant(interp, argv[1], argv[2], 0, nocomplain ? 1 : 0) != 0)
        return Error;
    set_result(interp, argv[2]);
    return Ok;
}

int kestaCommandDefined(Interp* interp, int argc, char** argv, void*)
{
    std::string_view name;
    bool proc = false, command = false, function = false;
    // The last word that is not one of the three options is the name; with none, the name stays
    // empty.
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-proc")
            proc = true;
        else if (word == "-command")
            command = true;
        else if (word == "-funct")
            function = true;
        else
            name = word;
    }
    bool defined;
    // When several options are given, -proc wins over -command, and -command over -funct.
    if (proc) {
        CommandRecord* record = kestaGetCommand(interp, name);
        defined = record && record->procedure_mark;
    } else if (command) {
        defined = kestaGetCommand(interp, name) != nullptr;
    } else if (function) {
        defined = is_function_name(name);
    } else {
        // Without an option a variable is tested, and an element name is looked up in its array as
        // well.
        defined = kestaGetVar(interp, name) != nullptr;
        if (!defined && name.find('(') != std::string_view::npos)
            defined = array_fetch_element(interp, name, nullptr);
    }
    set_result_bool(interp, defined);
    return Ok;
}

int kestaCommandEnum(Interp* interp, int argc, char** argv, void*)
{
    int last = argc;
    bool nocomplain = false;
    // -nocomplain is recognised only as the last word.
    if (std::string_view(argv[argc - 1]) == "-nocomplain") {
        nocomplain = true;
        --last;
    }
    std::string joined;
    for (int i = 1; i < last; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    // The words are joined and split again as a list, so `enum A B` and `enum {A B = 5}` give the
    // same items.
    std::vector<std::string> items;
    split_list(joined, items);
    long long counter = 0;
    bool counter_past_end = false; // the last value given was the largest integer
    // Counts the constants made; skipped names are not counted.
    long made = 0;
    // Worked case: the items A, B, =, 5, C give A=0, then B takes the evaluated "5" and the
    // counter moves on to 6, then C=6; the result is 3.
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& name = items[i];
        if (kestaGetVar(interp, name)) {
            if (nocomplain) {
                // With -nocomplain an existing name is skipped along with its "= expr"; the
                // counter is not advanced for it.
                if (i + 2 < items.size() && items[i + 1] == "=")
                    i += 2;
                continue;
            }
            return report_error(interp, "enum: Const %s already defined\n", name.c_str());
        }
        if (i + 2 < items.size() && items[i + 1] == "=") {
            const std::string value = items[i + 2];
            // The text after "=" is evaluated as an expression, and the constant gets the result
            // text, not the parsed number.
            int code = hadroEval(interp, value);
            long long number = 0;
            if (code != Ok || !parse_integer(interp->result, number))
                return report_error(interp, "enum: Syntax error %s = %s\n", name.c_str(), value.c_str());
            make_constant(interp, name, interp->result, 0, 0);
            counter = number;
            i += 2;
        } else {
            // Once a value reaches LLONG_MAX, a following name without "=" is refused, while an
            // explicit "= expr" sets a new counter.
            if (counter_past_end)
                return report_error(interp, "enum: Const %s out of range\n", name.c_str());
            make_constant(interp, name, std::to_string(counter), 0, 0);
        }
        counter_past_end = counter == LLONG_MAX;
        if (!counter_past_end)
            ++counter;
        ++made;
    }
    set_result_int(interp, made);
    return Ok;
}

// Resolves an upvar level word: "@N" absolute, "N" that many levels up; false when not a level.
bool parse_level(Interp* interp, std::string_view word, int& level)
{
    // "@N" names level N; a bare "N" means N levels above the current frame.
    bool absolute = !word.empty() && word[0] == '@';
    std::string_view digits = absolute ? word.substr(1) : word;
    long long n = 0;
    // Below the current level the target is clamped at 0, so at level 3 the word "5" gives 0, "@2"
    // gives 2 and "@-3" gives 0.
    if (!parse_integer(digits, n, -INT_MAX, LLONG_MAX)) // any count of levels up ends at the global frame
        return false;
    long long current = interp->frame ? interp->frame->level : 0;
    long long target = absolute ? n : current - n;
    // Only a level past INT_MAX fails here; a level that has no frame is left for the caller to
    // find.
    if (target > INT_MAX)
        return false; // above every frame
    level = static_cast<int>(std::max(target, 0LL));
    return true;
}

// Any word opening with '@' or a digit is taken as a level, so a variable name like "1x" in that
// place gets a level error.
bool looks_like_level(std::string_view word) { return !word.empty() && (word[0] == '@' || (word[0] >= '0' && word[0] <= '9')); }

// Makes `local` in the current frame a link to `other` at `level`.
int make_link(Interp* interp, const char* command, int level, bool explicit_level, std::string_view other,
              std::string_view local)
{
    // interp->frame must be set; the link is always made in the current frame.
    int current = interp->frame->level;
    // A "::" name always means the global frame. An explicit level must then also come to 0: at
    // level 1, `upvar 1 ::x` passes, while at level 3 it is refused.
    if (starts_with_global(other)) {
        if (explicit_level && level != 0) {
            std::string o(other);
            return report_error(interp, "%s: Conflict between requested level %i and global var prefix '%s'\n",
                                command, level, o.c_str());
        }
        level = 0;
        other = other.substr(2);
    }
    // The local name must not exist yet in this frame.
    if (interp->frame->variables.find(local)) {
        std::string l(local);
        return report_error(interp, "%s: '%s' already exists at level %i (check proc args)\n", command, l.c_str(),
                            current);
    }
    CallFrame* target_frame = frame_by_level(interp, level);
    // frame_by_level may return a frame with another level, so the level is checked again here.
    if (!target_frame || target_frame->level != level) {
        std::string o(other);
        return report_error(interp, "%s: Variable '%s' not found at uplevel %i \n", command, o.c_str(), level);
    }
    std::string_view array_name = other, subscript;
    bool element = other.find('(') != std::string_view::npos;
    // An element needs a non-empty subscript; "a()" is refused.
    if (element && (!split_element_name(other, array_name, subscript) || subscript.empty())) {
        std::string o(other);
        return report_error(interp, "%s: Invalid array subscript '%s'\n", command, o.c_str());
    }
    std::shared_ptr<Var> target = target_frame->variables.find_shared(array_name);
    // A missing target is created in the target frame. interp->frame is switched around the store
    // and put back before the failure test, so errors are reported from the caller's frame.
    if (!target) {
        CallFrame* saved = interp->frame;
        interp->frame = target_frame;
        int failed = element ? array_store(interp, array_name, subscript, "") : set_var(interp, array_name, "");
        interp->frame = saved;
        target = target_frame->variables.find_shared(array_name);
        if (failed || !target) {
            std::string o(other);
            return report_error(interp, "%s: Can't create new parent var '%s'\n", command, o.c_str());
        }
        // A plain target created here has its change mark cleared, so it does not count as
        // changed.
        if (!element)
            target->changed = 0;
    }
    // Only a target in this frame can be the local itself (made just now under the same name).
    if (target_frame == interp->frame && target.get() == interp->frame->variables.find(local)) {
        std::string l(local);
        return report_error(interp, "%s: '%s' already exists at level %i (check proc args)\n", command, l.c_str(),
                            current);
    }
    // The link holds the target through a shared pointer, so the target record stays alive as long
    // as the link does.
    auto link = make_var();
    link->name.assign(local);
    link->level = current;
    link->parent = target;
    if (element) {
        link->has_subscript = true;
        link->subscript.assign(subscript);
    } else {
        // A whole-variable link copies its type, table and case rule from the end of the target's
        // link chain, so array access through it uses the same table.
        Var* end = resolve_link(target.get());
        link->type = end->type == VarArray ? VarArray : VarAuto;
        link->table = end->table;
        link->ignore_case = end->ignore_case;
    }
    link->changed = target->changed;
    interp->frame->variables.insert(std::move(link));
    return Ok;
}

int kestaCommandUpvar(Interp* interp, int argc, char** argv, void*)
{
    // The words that are not options: the first four are read, the count decides the form.
    std::string_view words[4];
    size_t count = 0;
    for (int i = 0; i < argc; ++i) {
        std::string_view word = argv[i];
        // Words after the command that begin with '-' are skipped; count goes on past four, and
        // anything beyond the fourth word is ignored.
        if (i > 0 && !word.empty() && word[0] == '-')
            continue;
        if (count < std::size(words))
            words[count] = word;
        ++count;
    }
    if (count < 2)
        return wrong_args(interp, argc, argv);
    int current = interp->frame->level;
    // By default the level is one above the current frame, or 0 at the global level.
    int level = current > 0 ? current - 1 : 0;
    bool explicit_level = false;
    std::string_view other, local;
    // Two words give `upvar other`, with the local name being other without "::". Three words give
    // either `upvar level other` or `upvar other local`, and four or more give `upvar level other
    // local`.
    if (count == 2) {
        other = words[1];
        local = without_global(other);
    } else if (count == 3) {
        if (looks_like_level(words[1])) {
            if (!parse_level(interp, words[1], level)) {
                std::string w(words[1]);
                return report_error(interp, "%s: Error processing %s\n", argv[0], w.c_str());
            }
            explicit_level = true;
            other = words[2];
            local = without_global(other);
        } else {
            other = words[1];
            local = words[2];
        }
    } else {
        if (!parse_level(interp, words[1], level)) {
            std::string w(words[1]);
            return report_error(interp, "%s: Error processing %s\n", argv[0], w.c_str());
        }
        explicit_level = true;
        other = words[2];
        local = words[3];
    }
    std::string_view array_part = local;
    if (size_t open = local.find('('); open != std::string_view::npos)
        array_part = local.substr(0, open); // a link to an element is named by the array part
    if (int code = make_link(interp, argv[0], level, explicit_level, other, array_part); code != Ok)
        return code;
    // On success the result is "1".
    set_result(interp, "1");
    return Ok;
}

int kestaCommandGlobal(Interp* interp, int argc, char** argv, void*)
{
    int last = argc;
    const char* value = nullptr;
    // `-value V` is taken only as the last two words, with at least one name before them.
    if (argc >= 4 && std::string_view(argv[argc - 2]) == "-value") {
        value = argv[argc - 1];
        last = argc - 2;
    }
    for (int i = 1; i < last; ++i) {
        std::string_view name = argv[i];
        std::string_view bare = without_global(name);
        // Checked before make_link runs, because make_link creates a missing global with an empty
        // value, and a later test would always find it.
        bool existed = !value || interp->global_frame->variables.find(bare) != nullptr; // only -value asks
        // A link is made only outside the global frame, and only when no local of that name
        // exists; an existing local is left as it is.
        if (interp->frame != interp->global_frame.get() && !interp->frame->variables.find(bare)) {
            // make_link reports its errors under the name "upvar".
            int code = make_link(interp, "upvar", 0, true, bare, bare);
            if (code != Ok) {
                report_error(interp, "%s: %s setting variable '%s'\n", argv[0], "Error", argv[i]);
                // After a failed link the result ends as "0" and make_link's code is returned, so
                // names after it are not handled.
                set_result(interp, "0");
                return code;
            }
        }
        // The value is set only for a global that did not exist before this command.
        if (value && !existed)
            set_var(interp, bare, value, 0);
    }
    set_result(interp, "1");
    return Ok;
}

int kestaCommandUplevel(Interp* interp, int argc, char** argv, void*)
{
    // Without a level word the script runs at level 0, the global frame, not one level up.
    int level = 0;
    int first = 1;
    // A level word is taken only when at least one more word follows it.
    if (argc >= 3 && looks_like_level(argv[1])) {
        if (!parse_level(interp, argv[1], level))
            return report_error(interp, "%s: Callframe %s not found\n", argv[0], argv[1]);
        first = 2;
    }
    CallFrame* frame = interp->frame;
    // The frame is searched only along the parent chain of the current frame.
    while (frame && frame->level != level)
        frame = frame->parent;
    if (!frame)
        return report_error(interp, "%s: Callframe %i not found\n", argv[0], level);
    std::string script;
    // The remaining words are joined with single spaces into one script.
    for (int i = first; i < argc; ++i) {
        if (i > first)
            script += ' ';
        script += argv[i];
    }
    return eval_in_frame(interp, frame, script);
}

int kestaCommandLevel(Interp* interp, int, char**, void*)
{
    set_result_int(interp, interp->frame->level);
    return Ok;
}

int kestaCommandStatic(Interp* interp, int argc, char** argv, void*)
{
    // The static frame is made on first use and kept by the interp, so static values last across
    // calls.
    if (!interp->static_frame) {
        interp->static_frame = std::make_unique<CallFrame>();
        interp->static_frame->procedure_name = "root";
    }
    // Keys are "owner::name". In proc f, `static n` uses "f::n"; outside a proc the key is "::n".
    std::string owner = interp->frame->has_procedure ? std::string(interp->frame->procedure_name) : std::string();
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        std::string key = owner + "::" + std::string(name);
        std::shared_ptr<Var> target = interp->static_frame->variables.find_shared(key);
        // The shared record is created only once per key, and later calls link to the same record.
        if (!target) {
            target = make_var();
            target->name = key;
            interp->static_frame->variables.insert(target);
        }
        // The local name must be free; the message uses the name "upvar", as make_link does.
        if (interp->frame->variables.find(name)) {
            std::string n(name);
            return report_error(interp, "%s: '%s' already exists at level %i (check proc args)\n", "upvar", n.c_str(),
                                interp->frame->level);
        }
        auto link = make_var();
        link->name.assign(name);
        link->level = interp->frame->level;
        link->parent = target;
        // The type and table are copied from the shared record, but not its case rule.
        link->type = target->type == VarArray ? VarArray : VarAuto;
        link->table = target->table;
        interp->frame->variables.insert(std::move(link));
    }
    set_result(interp, "1");
    return Ok;
}

int kestaCommandIsSet(Interp* interp, int argc, char** argv, void*)
{
    bool nocase = false;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // Option words are dropped, and unknown ones are ignored; the other words are joined with
        // spaces into one name.
        if (!word.empty() && word[0] == '-') {
            if (word == "-nocase")
                nocase = true;
            continue;
        }
        if (!name.empty())
            name += ' ';
        name += word;
    }
    bool found;
    // Element names are looked up through the array, with -nocase if given.
    if (name.find('(') != std::string::npos)
        found = array_fetch_element(interp, name, nullptr, nocase);
    else
        found = interp->frame->variables.find(name) != nullptr
            || (starts_with_global(name) && kestaGetVar(interp, name) != nullptr);
    set_result_bool(interp, found);
    return Ok;
}

int kestaCommandIsConst(Interp* interp, int, char** argv, void*)
{
    Var* var = kestaGetVar(interp, argv[1]);
    // True when the record itself or the end of its link chain is constant.
    set_result_bool(interp, var && (var->is_constant || resolve_link(var)->is_constant));
    return Ok;
}

int kestaCommandIsNull(Interp* interp, int argc, char** argv, void*)
{
    // No argument or an empty one gives true.
    set_result_bool(interp, argc < 2 || argv[1][0] == '\0');
    return Ok;
}

int kestaCommandVarName(Interp* interp, int, char** argv, void*)
{
    // The "::" prefix and any subscript are dropped, so "::a(1)" gives "a".
    std::string_view name = without_global(argv[1]);
    if (size_t open = name.find('('); open != std::string_view::npos)
        name = name.substr(0, open);
    set_result(interp, name);
    return Ok;
}

int kestaCommandSwap(Interp* interp, int, char** argv, void*)
{
    // Both names are looked up in the current frame only.
    Var* first = interp->frame->variables.find(argv[1]);
    Var* second = interp->frame->variables.find(argv[2]);
    if (!first || !second) {
        // The message goes to the console, and the result is not changed.
        console_printf("%s: '%s' not found\n", argv[0], first ? argv[2] : argv[1]);
        return Error;
    }
    if (first->is_constant || second->is_constant) {
        console_printf("%s: Can't swap const values\n", argv[0]);
        return Error;
    }
    // The records exchange their names: a link keeps its target record, so no loop can form.
    interp->frame->variables.exchange_names(first, second);
    return Ok;
}

// Removes one command for `undef`, refusing active procedures. Returns a code.
int undefine(Interp* interp, const char* command, std::string_view name, bool nocomplain)
{
    std::string n(name);
    // The procedure running in the current frame cannot be removed; -nocomplain turns the refusal
    // into Ok.
    if (interp->frame->has_procedure && interp->frame->procedure_name == name)
        return nocomplain ? Ok : report_error(interp, "%s: Can't undef the active proc '%s'\n", command, n.c_str());
    // A name that is_active_procedure reports is refused in the same way.
    if (is_active_procedure(interp, name))
        return nocomplain ? Ok : report_error(interp, "%s: Can't undef active proc's parent: '%s'\n", command, n.c_str());
    if (!unregister_command(interp, name)) {
        if (nocomplain)
            return Ok;
        // The message is stored as the result on both sides of report_error_text, so the result
        // ends up holding it.
        std::string message = "undef: Error unregistering proc '" + n + "'\n";
        set_result(interp, message);
        report_error_text(interp, message);
        set_result(interp, message);
        return Error;
    }
    return Ok;
}

int kestaCommandUndef(Interp* interp, int argc, char** argv, void*)
{
    // -nocomplain counts only as the last word, while -proc is found anywhere.
    bool nocomplain = std::string_view(argv[argc - 1]) == "-nocomplain";
    bool procs_only = false;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "-proc")
            procs_only = true;
    // -glob must be the first word, and its filter the second.
    if (std::string_view(argv[1]) == "-glob") {
        if (argc < 3 || argv[2][0] == '-')
            return report_error(interp, "%s: -glob requires a filter argument\n", argv[0]);
        std::string filter = argv[2];
        std::vector<std::string> names;
        // The matching names are gathered first and removed afterwards, so the command table is
        // not changed while it is being walked.
        for (CommandRecord* record : interp->commands.sorted())
            if (wildcard_match(record->name, filter, true) && (!procs_only || record->procedure_mark))
                names.push_back(record->name);
        std::string removed;
        for (const std::string& name : names) {
            // The first failure stops the command; names removed before it stay removed.
            if (int code = undefine(interp, argv[0], name, nocomplain); code != Ok)
                return code;
            // Each removed name is added as a list element: an empty name as "{}" and a name with
            // a space in braces, so "a b" and "c" give "{a b} c".
            if (name.empty())
                removed += "{}";
            else if (name.find(' ') != std::string::npos)
                removed += "{" + name + "}";
            else
                removed += name;
            removed += ' ';
        }
        while (!removed.empty() && removed.back() == ' ')
            removed.pop_back();
        set_result(interp, removed);
        return Ok;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (!name.empty() && name[0] == '-')
            continue;
        // With -proc, a command that is not a procedure is skipped, while an unknown name still
        // goes to undefine.
        if (procs_only) {
            CommandRecord* record = kestaGetCommand(interp, name);
            if (record && !record->procedure_mark)
                continue;
        }
        if (int code = undefine(interp, argv[0], name, nocomplain); code != Ok)
            return code;
    }
    return Ok;
}

int kestaCommandUnset(Interp* interp, int argc, char** argv, void*)
{
    bool glob = false, nocomplain = false, allow_const = false, nocase = false;
    std::vector<std::string_view> names;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // Known options set flags and unknown ones are ignored.
        if (!word.empty() && word[0] == '-') {
            if (i == 1)
                continue; // neither a name nor an option
            if (word == "-glob")
                glob = true;
            else if (word == "-nocomplain")
                nocomplain = true;
            else if (word == "-const")
                allow_const = true;
            else if (word == "-nocase")
                nocase = true;
            continue;
        }
        names.push_back(word);
    }
    bool missing = false;
    for (std::string_view name : names) {
        std::string n(name);
        size_t open = name.find('(');
        // An element name needs a '(' after at least one character.
        if (open != std::string_view::npos && open > 0) {
            std::string_view array_name, subscript;
            Var* array = nullptr;
            if (split_element_name(name, array_name, subscript)) {
                // With -nocase the array itself is found by a case-blind match.
                array = nocase ? kestaGetVarGlob(interp, array_name, true) : kestaGetVar(interp, array_name);
                // A record without a table is followed to the end of its link chain.
                if (array && !array->table)
                    array = resolve_link(array);
            }
            bool removed = false;
            if (array && array->type == VarArray && array->table) {
                if (nocase) {
                    std::string key;
                    // With -nocase the first key whose length equals the subscript and that
                    // matches it case-blind is removed; the subscript serves as the pattern.
                    array->table->walk([&](const hash_node& node) {
                        if (key.empty() && node.key.size() == subscript.size()
                            && wildcard_match(node.key, subscript, true))
                            key = node.key;
                    });
                    removed = !key.empty() && array->table->remove(key);
                } else {
                    removed = array->table->remove(subscript);
                }
            }
            // The first element name ends the command whether or not it was removed, so later
            // names are not looked at.
            if (removed) {
                set_result(interp, "1");
                return Ok;
            }
            set_result(interp, "0");
            if (nocomplain)
                return Ok;
            report_error(interp, "%s: %s unsetting array element '%s'\n", argv[0], "Error", n.c_str());
            set_result(interp, "0");
            return Error;
        }
        if (!glob) {
            Var* var = kestaGetVar(interp, name);
            if (!var) {
                missing = true;
                if (!nocomplain)
                    report_error(interp, "%s: '%s' not found\n", argv[0], n.c_str());
                continue;
            }
            // Fields are refused with error code 6.
            if (var->type == VarField) {
                report_error_code(interp, 6, argv[0]);
                return Error;
            }
            if (var->is_constant && !allow_const) {
                set_result(interp, "0");
                if (nocomplain)
                    return Error;
                report_error(interp, "%s %s: Can't unset const '%s' (use -const)\n", argv[0], "Error", n.c_str());
                set_result(interp, "0");
                return Error;
            }
            // A struct that is not a link is removed through remove_struct.
            if (var->type == VarStruct && !var->parent) {
                remove_struct(interp, name, var); // its members and its block go with it
                continue;
            }
            if (var->type == VarAuto || var->type == VarPointer || var->type == VarArray || var->type == VarDictionary
                || var->type == VarStruct || var->type == VarStack) {
                remove_var(interp, var);
                continue;
            }
            report_error(interp, "%s: Unhandled var type '%s' in '%s'\n", argv[0], var_type_name(var->type), n.c_str());
            return Error;
        }
        // With -glob each name is a pattern over the variables of the frame that frame_for_name
        // picks.
        std::string_view pattern = name;
        CallFrame* frame = frame_for_name(interp, pattern, -1);
        bool matched = false;
        for (Var* var : frame->variables.list()) {
            if (!wildcard_match(var->name, pattern, nocase))
                continue;
            matched = true;
            // A matching constant stops the whole command unless -const is given; with -nocomplain
            // it returns Ok and a result of "0".
            if (var->is_constant && !allow_const) {
                set_result(interp, "0");
                if (nocomplain)
                    return Ok;
                std::string v = var->name;
                report_error(interp, "%s %s: Can't unset const '%s' (use -const)\n", argv[0], "Error", v.c_str());
                set_result(interp, "0");
                return Error;
            }
            // Arrays are never removed here: with -nocomplain they are skipped, otherwise refused.
            if (var->type == VarArray) {
                if (nocomplain)
                    continue;
                std::string v = var->name;
                return report_error(interp, "%s: Can't unset array '%s' (use array unset)\n", argv[0], v.c_str());
            }
            // Only auto and pointer variables are removed; other matching types stay but still
            // count as matched.
            if (var->type == VarAuto || var->type == VarPointer)
                frame->variables.remove(var);
        }
        if (!matched) {
            missing = true;
            if (!nocomplain)
                report_error(interp, "%s: '%s' not found\n", argv[0], n.c_str());
        }
    }
    // Missing names do not stop the loop; the failure is returned only once every name has been
    // tried.
    if (missing && !nocomplain) {
        set_result(interp, "0");
        return Error;
    }
    set_result(interp, "1");
    return Ok;
}

// Each entry holds a name, a handler, and the least and most word counts including the command
// word (-1 for no limit), as with set, which takes 2 or 3. Only set has a compiler for its call
// sites; "=" and "variable" run the same handler without it. upvar gives no counts and checks its
// word count itself.
const CommandEntry kEntries[] = {
    { "set", kestaCommandSet, 2, 3, compile_set },
    { "=", kestaCommandSet, 2, 3 },
    { "setresult", kestaCommandSetResult, 2, 2 },
    { "const", kestaCommandConst, 3, 4 },
    { "defined", kestaCommandDefined, 2, -1 },
    { "enum", kestaCommandEnum, 2, -1 },
    { "global", kestaCommandGlobal, 2, -1 },
    { "swap", kestaCommandSwap, 3, 3 },
    { "undef", kestaCommandUndef, 2, -1 },
    { "unset", kestaCommandUnset, 2, -1 },
    { "upvar", kestaCommandUpvar },
    { "uplevel", kestaCommandUplevel, 2, -1 },
    { "variable", kestaCommandSet, 2, 3 },
    { "is_const", kestaCommandIsConst, 2, 2 },
    { "is_null", kestaCommandIsNull, 1, 2 },
    { "is_set", kestaCommandIsSet, 2, -1 },
    { "level", kestaCommandLevel, 1, 1 },
    { "static", kestaCommandStatic, 2, -1 },
    { "varname", kestaCommandVarName, 2, 2 },
};

} // namespace

// The table gets external linkage here as one CommandFamily.
extern const CommandFamily kVariableCommands { kEntries };

} // namespace kesta
