// Stacks: a variable of the stack type holding a fixed-capacity Stack of strings. Positions
// count from the bottom at 0.

#include "commands/registry.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/stack.h"
#include "incw/strings.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kesta {

namespace {

// A stack variable reads as its placeholder, by `set` and by `$name` alike.
int read_stack(Interp*, Var*, std::string& out)
{
    // The text is the same for every stack variable; the stack's items are never turned into text
    // here.
    out = "<stack>";
    return Ok;
}

// Hands out the variable's stored value, which stack_create sets to the placeholder, by pointer
// rather than building new text.
const Value* stack_text(Interp*, Var* var) { return &var->value; }

std::string describe_stack(Interp*, Var*) { return "<stack>"; }

// Subcommand names are matched without regard to letter case, so "PUSH" and "push" both select
// push.
bool is_sub(std::string_view word, const char* name) { return equal_nocase(word, name); }

int stack_create(Interp* interp, int argc, char** argv)
{
    // Needs `stack create name capacity`; with fewer words the command's own wrong-args report is
    // given.
    if (argc < 4)
        return wrong_args(interp, argc, argv);
    std::string_view name = argv[2];
    // The name is first made an ordinary empty variable. A failed set and a failed lookup
    // afterwards are both reported as a failed create.
    if (set_var(interp, name, "") != 0 || !kestaGetVar(interp, name))
        return report_error(interp, "%s create: '%s' failed\n", argv[0], argv[2]);
    Var* var = kestaGetVar(interp, name);
    // The type is switched before the Stack is built, so a failed build below must switch it back
    // to VarAuto.
    var->type = VarStack;
    // Any capacity is forced into 1..INT_MAX before the cast to int: "0" and "-5" give 1,
    // "5000000000" gives INT_MAX.
    long long capacity = std::clamp<long long>(atol64(argv[3]), 1, INT_MAX);
    auto stack = std::make_shared<Stack>(static_cast<int>(capacity), true);
    // When the Stack isn't ready, the variable stays behind as a plain empty variable and the
    // create fails.
    if (!stack->is_ready()) {
        var->type = VarAuto;
        return report_error(interp, "%s create failed\n", argv[0]);
    }
    var->stack = std::move(stack);
    var->value = "<stack>";
    var->changed = 1;
    set_result(interp, "1");
    return Ok;
}

// Items from bottom to top, or top to bottom, empty ones left out.
std::string stack_list(const Stack& stack, bool reversed)
{
    // The reserve is only a size hint: empty items are skipped, so fewer may be kept.
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(stack.count()));
    for (int i = 0; i < stack.count(); ++i) {
        // Reversed walks from the top: with 3 items, i = 0 reads position 2 and i = 2 reads
        // position 0.
        const std::string* item = stack.at(reversed ? stack.count() - 1 - i : i);
        if (item && !item->empty())
            items.push_back(*item);
    }
    // With no non-empty items the result is an empty string rather than whatever list_join makes
    // of an empty list.
    return items.empty() ? std::string() : list_join(items);
}

int stack_item(Interp* interp, Stack& stack, int argc, char** argv)
{
    // argv[3] is the 0-based index. When the last word is "-end", the index becomes the top
    // position and that word is no longer counted, so the default can still come from argv[4].
    long long index = atol64(argv[3]);
    int last = argc;
    if (equal_nocase(argv[argc - 1], "-end")) {
        // On an empty stack this is -1, which the clamp below turns into 0; 0 < 0 then fails and
        // the default is given.
        index = stack.count() - 1LL;
        --last;
    }
    index = std::max(index, 0LL);
    // Negative indexes were raised to 0; an index at or past the count selects nothing.
    const std::string* item = index < stack.count() ? stack.at(static_cast<int>(index)) : nullptr;
    if (item)
        set_result(interp, *item);
    else
        set_result(interp, last > 4 ? std::string_view(argv[4]) : std::string_view("{}"));
    return Ok;
}

int stack_foreach(Interp* interp, Stack& stack, int argc, char** argv)
{
    // Option words come after the variable name and body. Any word beginning with "-r" selects
    // top-to-bottom order.
    bool reversed = false;
    for (int i = 5; i < argc; ++i)
        if (std::string_view(argv[i]).substr(0, 2) == "-r")
            reversed = true;
    // A copy: the body may push or pop.
    std::vector<std::string> items;
    // Items are read in the chosen order into a separate vector, so the stack's state during the
    // body doesn't change which items are visited.
    for (int i = 0; i < stack.count(); ++i)
        items.push_back(*stack.at(reversed ? stack.count() - 1 - i : i));
    for (const std::string& item : items) {
        // Each item is stored in the loop variable argv[3] before the body argv[4] is run. A
        // failed store stops the loop with Error.
        if (set_var(interp, argv[3], item) != 0)
            return Error;
        int code = eval_word(interp, argv[4]);
        // Ok and Continue move to the next item. Break ends the whole loop as success. Any other
        // code, such as Error, is passed up unchanged.
        if (code == Ok || code == Continue)
            continue;
        if (code == Break)
            return Ok;
        return code;
    }
    return Ok;
}

// The command table guarantees at least three words, so argv[1] (the subcommand) and argv[2] (the
// name) are always present.
int kestaCommandStack(Interp* interp, int argc, char** argv, void*)
{
    std::string_view sub = argv[1];
    std::string_view name = argv[2];
    Var* var = kestaGetVar(interp, name);
    // An unknown name is accepted only by create; every other subcommand reports it as not found.
    if (!var) {
        if (is_sub(sub, "create"))
            return stack_create(interp, argc, argv);
        return report_error(interp, "%s %s: '%s' not found\n", argv[0], argv[1], argv[2]);
    }
    // An existing variable of another type is refused for every subcommand, create included.
    if (var->type != VarStack)
        return report_error(interp, "%s %s: '%s' exists and is not a stack variable\n", argv[0], argv[1], argv[2]);
    // Creating over an existing stack with no capacity word clears the result and reports that the
    // variable exists.
    if (is_sub(sub, "create") && argc == 3) {
        set_result(interp, "");
        return report_error(interp, "%s %s: Variable '%s' already exists\n", argv[0], argv[1], argv[2]);
    }
    // The Stack is released and the type reset before the interpreter's own unset runs, so that
    // command deals with a plain variable. Its return code also becomes the result.
    if (is_sub(sub, "unset")) {
        bool nocomplain = argc > 3 && equal_nocase(argv[3], "-nocomplain");
        var->stack.reset();
        var->type = VarAuto;
        std::string n(name);
        int code = nocomplain ? eval_words(interp, { "unset", n, "-nocomplain" }) : eval_words(interp, { "unset", n });
        set_result_int(interp, code);
        return code;
    }
    // A stack-typed variable whose Stack is missing or not ready fails every remaining subcommand
    // with result "0".
    if (!var->stack || !var->stack->is_ready()) {
        report_error(interp, "%s %s: Stack '%s' not initialised\n", argv[0], argv[1], argv[2]);
        set_result(interp, "0");
        return Error;
    }
    Stack& stack = *var->stack;
    // These subcommands take no further words. A call like `stack pop s extra` skips them and ends
    // at the unknown-argument report.
    if (argc == 3) {
        if (is_sub(sub, "pop")) {
            std::optional<std::string> top = stack.pop();
            // Popping an empty stack is not an error: the result is just empty.
            set_result(interp, top ? std::move(*top) : std::string());
            return Ok;
        }
        if (is_sub(sub, "peek")) {
            const std::string* top = stack.top();
            set_result(interp, top ? std::string_view(*top) : std::string_view());
            return Ok;
        }
        if (is_sub(sub, "is_empty")) {
            set_result_bool(interp, stack.is_empty());
            return Ok;
        }
        if (is_sub(sub, "size") || is_sub(sub, "count")) {
            // "size" answers the fixed capacity, "count" the number of items now held.
            set_result_int(interp, is_sub(sub, "size") ? stack.capacity() : stack.count());
            return Ok;
        }
        if (is_sub(sub, "clear")) {
            stack.clear();
            set_result(interp, "1");
            return Ok;
        }
        if (is_sub(sub, "list") || is_sub(sub, "listr")) {
            set_result(interp, stack_list(stack, is_sub(sub, "listr")));
            return Ok;
        }
    }
    // Empty words are skipped without using capacity. The capacity is checked before each push, so
    // earlier words stay pushed when it runs out: a capacity-2 stack holding one item takes `push
    // a b` as "a" pushed, then "Stack overflow" and Error.
    if (is_sub(sub, "push") && argc >= 4) {
        for (int i = 3; i < argc; ++i) {
            if (argv[i][0] == '\0')
                continue; // an empty item is not pushed
            if (stack.count() >= stack.capacity()) {
                set_result(interp, "Stack overflow");
                return Error;
            }
            stack.pushstr(argv[i]);
        }
        // The result is the count after all the pushes.
        set_result_int(interp, stack.count());
        return Ok;
    }
    // item needs at least an index word; foreach below needs a loop variable and a body.
    if (is_sub(sub, "item") && argc >= 4)
        return stack_item(interp, stack, argc, argv);
    if (is_sub(sub, "foreach") && argc >= 5)
        return stack_foreach(interp, stack, argc, argv);
    return report_error(interp, "%s: Unknown argument '%s'\n", argv[0], argv[1]);
}

const CommandEntry kEntries[] = {
    { "stack", kestaCommandStack, 3, -1 },
};

} // namespace

// The type's hooks are in place before any interpreter is made (a test may replace them).
static bool register_stack_type()
{
    // Three hooks cover a stack variable's text: read gives the placeholder, describe gives the
    // same word, and shared gives the stored value.
    VarTypeHooks hooks;
    hooks.read = read_stack;
    hooks.describe = describe_stack;
    hooks.shared = stack_text;
    set_var_type_hooks(VarStack, hooks);
    return true;
}

// Runs register_stack_type during static initialisation. The flag exists only to trigger that call
// and is never read.
[[maybe_unused]] static const bool kTypeRegistered = register_stack_type();

extern const CommandFamily kStackCommands { kEntries };

} // namespace kesta
