// Arithmetic plans: the command tree of a script such as `% [+ $sum [* $i 7]] 1000003` kept in
// postfix order (operands before their command), run on a small stack of values.

#include "core/arith_plan.h"

#include "core/arithmetic.h"
#include "core/kesta.h"
#include "core/script_cache.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kesta {

namespace {

// A plan's limits: brackets nested deeper than this, or more steps, are left to the evaluator.
constexpr int kDeepestBracket = 8;
constexpr size_t kMostNodes = 48;
constexpr size_t kStackSize = kDeepestBracket + 2; // a postfix tree of that depth needs no more

struct PlanNode {
    enum class Kind : std::uint8_t { Literal, Variable, Operator, Relation, Bracket };
    Kind kind = Kind::Literal;
    ArithOp op = ArithOp::Other;
    Relation relation = Relation::Other;
    ArithOperand literal; // a literal, read (its text is `text`)
    std::string text; // a literal's word, a variable's name, a command's name, a bracket's script
    mutable VariableSlot slot;
    // A command's or a bracket's nesting: 0 for the script's own command, 1 for its operands'.
    int level = 0;
    std::shared_ptr<const ParsedScript> script; // a bracket's steps
};

// Makes the nodes of one command (the script's only one) after those of its operands.
bool add_command(std::string_view text, const ParsedScript& script, int depth, std::vector<PlanNode>& nodes,
    bool& has_brackets)
{
    if (depth > kDeepestBracket)
        return false;
    const std::vector<ScriptStep>& steps = script.steps;
    // The name, two operand words of one step each, the command's end and the script's end.
    if (steps.size() != 5 || steps[3].kind != StepKind::EndCommand || steps[4].kind != StepKind::End)
        return false;
    auto word_of = [&](const ScriptStep& step) { return text.substr(static_cast<size_t>(step.start), static_cast<size_t>(step.length)); };
    const ScriptStep& head = steps[0];
    if (head.kind != StepKind::Text || !head.starts_word || head.expanding)
        return false;
    PlanNode command;
    command.level = depth;
    command.text = word_of(head);
    command.op = arith_op_of(command.text);
    command.relation = relation_of(command.text);
    if (command.op != ArithOp::Other && command.op != ArithOp::OtherAnd && command.op != ArithOp::OtherOr
        && command.op != ArithOp::OtherXor)
        command.kind = PlanNode::Kind::Operator;
    else if (command.relation != Relation::Other)
        command.kind = PlanNode::Kind::Relation;
    else
        return false;
    for (int k = 1; k <= 2; ++k) {
        const ScriptStep& step = steps[static_cast<size_t>(k)];
        if (!step.starts_word || step.expanding)
            return false;
        std::string_view word = word_of(step);
        PlanNode operand;
        switch (step.kind) {
        case StepKind::Text:
            operand.kind = PlanNode::Kind::Literal;
            operand.text = word;
            if (operand.text.find('\0') != std::string::npos)
                return false;
            operand.literal = literal_operand(operand.text.c_str());
            nodes.push_back(std::move(operand));
            break;
        case StepKind::Variable:
            if (step.slot == ScriptStep::kNoSlot) // an element or an indirect name
                return false;
            operand.kind = PlanNode::Kind::Variable;
            operand.text = word;
            nodes.push_back(std::move(operand));
            break;
        case StepKind::Command: {
            if (word.empty() || word.find('\0') != std::string_view::npos)
                return false;
            has_brackets = true;
            ParsedScript inner;
            compile_script(word, inner);
            size_t before = nodes.size();
            if (add_command(word, inner, depth + 1, nodes, has_brackets))
                break;
            // Any other command: evaluated where it stands.
            nodes.resize(before);
            if (depth + 1 > kDeepestBracket)
                return false;
            operand.kind = PlanNode::Kind::Bracket;
            operand.text = word;
            operand.level = depth + 1;
            operand.script = owned_script(operand.text);
            if (!operand.script)
                return false;
            nodes.push_back(std::move(operand));
            break;
        }
        default:
            return false;
        }
    }
    nodes.push_back(std::move(command));
    return nodes.size() <= kMostNodes;
}

// One value on the plan's stack: an operand as the commands read it, and the storage of a
// computed one.
struct Slot {
    // Left uninitialised until a node fills them: a plan's run sets up no more than it uses.
    union {
        ArithOperand operand;
    };
    union {
        ArithValue value;
    };
    Slot() { }
    // A computed value as an operand word: a plain or deferred one's text is written only when
    // asked for.
    void take_value()
    {
        if (value.deferred) {
            value.as_operand(operand);
            return;
        }
        operand.plain = value.plain;
        operand.value = value.value;
        operand.has_reading = !value.plain && value.text.has_reading;
        if (operand.has_reading)
            operand.reading = value.text.reading();
        operand.text = value.plain ? nullptr : value.write().data();
    }
    void write_text()
    {
        if (!operand.text)
            operand.text = value.write().data();
    }
};

} // namespace

class ArithPlan {
public:
    std::vector<PlanNode> nodes;
    int commands = 0;
    int depth = 0; // bracket nesting
    bool has_brackets = false;
    bool evaluates_brackets = false; // some bracket is another command's, evaluated
    mutable std::uint64_t checked_epoch = 0; // the command table epoch the names were checked in

    // Every command name still runs the built-in handler of its kind.
    bool commands_are_builtin(Interp* interp) const
    {
        for (const PlanNode& node : nodes) {
            if (node.kind != PlanNode::Kind::Operator && node.kind != PlanNode::Kind::Relation)
                continue;
            CommandRecord* record = kestaGetCommand(interp, node.text);
            CommandHandler expected = node.kind == PlanNode::Kind::Operator ? operator_command : relational_command;
            if (!record || record->handler != expected)
                return false;
        }
        return true;
    }
};

std::shared_ptr<const ArithPlan> make_arith_plan(std::string_view text, const ParsedScript& script)
{
    auto plan = std::make_shared<ArithPlan>();
    if (!add_command(text, script, 0, plan->nodes, plan->has_brackets))
        return nullptr;
    // The deepest bracket and the stack the nodes need. A variable read after an evaluated
    // bracket could be missing when its turn comes, and a plan that has run a bracket may no
    // longer decline: such a script is the evaluator's.
    size_t height = 0;
    size_t highest = 0;
    for (const PlanNode& node : plan->nodes) {
        if (node.kind == PlanNode::Kind::Variable && plan->evaluates_brackets)
            return nullptr;
        if (node.kind == PlanNode::Kind::Bracket)
            plan->evaluates_brackets = true;
        if (node.kind == PlanNode::Kind::Literal || node.kind == PlanNode::Kind::Variable
            || node.kind == PlanNode::Kind::Bracket) {
            highest = std::max(highest, ++height);
        } else {
            --height;
            ++plan->commands;
        }
    }
    if (highest > kStackSize)
        return nullptr;
    plan->depth = static_cast<int>(highest);
    return plan;
}

namespace {

// A literal or variable node as the operand word the command would get; false when the command
// would be given something else (a missing or typed variable).
[[gnu::always_inline]] inline bool load_operand(Interp* interp, const PlanNode& node, ArithOperand& operand)
{
    if (node.kind == PlanNode::Kind::Literal) {
        operand = node.literal;
        operand.text = node.text.c_str();
        return true;
    }
    Var* var = lookup_variable(interp, node.text, &node.slot);
    if (var && !var->parent) { // the usual case of plain_value: the variable's own text
        if (!reads_own_value(var->type))
            return false;
        read_operand(operand, var->value);
        return true;
    }
    std::string_view text;
    if (!var || !plain_value(interp, var, text))
        return false;
    read_operand(operand, text.data());
    return true;
}

[[gnu::always_inline]] inline void set_value_result(Interp* interp, ArithValue& value)
{
    if (value.plain && value.value >= 0 && value.value <= 9) { // a relation's usual answer
        char digit = static_cast<char>('0' + value.value);
        interp->result.assign(std::string_view(&digit, 1));
        keep_integer(interp->result, value.value);
    } else if (value.plain) {
        char digits[24];
        set_result(interp, std::string_view(digits, write_int(digits, value.value)));
        keep_integer(interp->result, value.value);
    } else {
        set_result(interp, value.text.view());
        remember_reading(value.text);
        keep_number(interp->result, value.text);
    }
}

} // namespace

namespace {

// Computes an operator or relation node on the two operands below the top of the stack, into
// the lower one's value: false when the command would fault or the operands need its handler.
// (The plain plan's loop in run_arith_plan spells the same steps out: inlining this there made
// every plan some ten instructions dearer.)
bool compute(const PlanNode& node, Slot& left, Slot& right, bool feeds_another)
{
    if (node.kind == PlanNode::Kind::Operator) {
        if (needs_operand_texts(node.op) && !(left.operand.plain && right.operand.plain)) {
            left.write_text();
            right.write_text();
        }
        // A result that is another command's operand keeps its text unwritten.
        return arith_value(node.op, left.operand, right.operand, 64, left.value, feeds_another) == ArithFault::None;
    }
    if (!left.operand.plain || !right.operand.plain) {
        left.write_text();
        right.write_text();
    }
    bool holds = false;
    if (!relation_value(node.relation, left.operand, right.operand, false, holds))
        return false;
    left.value.plain = true; // 0 or 1 (set_integer's plain value, without the call)
    left.value.deferred = false;
    left.value.value = holds ? 1 : 0;
    return true;
}

// The readers of the plan with evaluated brackets, kept out of line: the plain plan's loop keeps
// its own copies inline.
[[gnu::noinline]] void read_held(ArithOperand& operand, const Value& value) { read_operand(operand, value); }
[[gnu::noinline]] void set_held_result(Interp* interp, ArithValue& value) { set_value_result(interp, value); }

// A plan whose brackets include other commands: each is evaluated at the nesting it has in the
// script, and its value read as the command would read the word. Once one has run, a command
// whose name changed meaning, that something watches, or that would fault, runs as a command.
[[gnu::noinline]] int run_evaluating_brackets(Interp* interp, const ArithPlan& plan, bool inside)
{
    ProcessState& ps = process();
    Slot stack[kStackSize];
    Value held[kStackSize]; // the brackets' and commands' values the operands read
    bool command_value[kStackSize] = {}; // the slot holds a command's value (written or held)
    size_t height = 0;
    bool ran = false;
    int last_code = Ok; // the code of the last bracket completed, as the evaluator leaves it
    const PlanNode* last = &plan.nodes.back();
    for (const PlanNode& node : plan.nodes) {
        switch (node.kind) {
        case PlanNode::Kind::Literal:
            stack[height].operand = node.literal;
            stack[height].operand.text = node.text.c_str();
            command_value[height++] = false;
            break;
        case PlanNode::Kind::Variable: { // only before the first bracket, which may change it: held
            Var* var = lookup_variable(interp, node.text, &node.slot);
            const Value* value = nullptr;
            if (var && reads_own_value((var->parent ? resolve_link(var) : var)->type))
                value = plain_value_ref(interp, var);
            if (!value)
                return kPlanDeclined;
            held[height] = *value;
            read_held(stack[height].operand, held[height]);
            command_value[height++] = false;
            break;
        }
        case PlanNode::Kind::Bracket: {
            int outer = ps.eval_depth;
            ps.eval_depth += node.level - (inside ? 1 : 0);
            int code = eval_parsed(interp, node.text, *node.script);
            ps.eval_depth = outer;
            ran = true;
            if (code != Ok && code != Return && code != Break)
                return code;
            last_code = code;
            held[height] = interp->result;
            read_held(stack[height].operand, held[height]);
            command_value[height++] = true;
            break;
        }
        case PlanNode::Kind::Operator:
        case PlanNode::Kind::Relation: {
            Slot& left = stack[height - 2];
            Slot& right = stack[height - 1];
            bool builtin = !ran || (!commands_watched(interp) && plan.checked_epoch == interp->commands.epoch());
            if (builtin && compute(node, left, right, &node != last)) {
                ++interp->command_counter;
                if (&node != last) {
                    left.take_value();
                    held[height - 2].reset(); // the value is the slot's own
                }
            } else {
                if (!ran)
                    return kPlanDeclined;
                left.write_text();
                right.write_text();
                std::string left_text(left.operand.text), right_text(right.operand.text);
                // The command starts with the value of the last command among its words as the
                // result, or none (its evaluation cleared it).
                size_t recent = command_value[height - 1] ? height - 1 : command_value[height - 2] ? height - 2 : SIZE_MAX;
                if (recent == SIZE_MAX)
                    interp->result.clear();
                else if (!held[recent].empty())
                    interp->result = held[recent];
                else // a value computed here, its text written above
                    set_result(interp, std::string_view(stack[recent].operand.text));
                int code = run_command_words(interp, { node.text, left_text, right_text });
                if (&node == last)
                    return code; // the script's own command: its code and result are the script's
                if (code != Ok && code != Return && code != Break)
                    return code;
                held[height - 2] = interp->result;
                read_held(left.operand, held[height - 2]);
                command_value[height - 2] = true;
                if (node.level > 0)
                    last_code = code;
                --height;
                continue;
            }
            command_value[height - 2] = true;
            if (node.level > 0)
                last_code = Ok;
            --height;
            break;
        }
        }
    }
    set_held_result(interp, stack[0].value);
    interp->one_command_mode = 0;
    interp->last_substitution_code = last_code;
    return Ok;
}

} // namespace

int run_arith_plan(Interp* interp, const ArithPlan& plan, bool inside)
{
    const ProcessState& ps = process();
    if (commands_watched(interp) || !interp->frame || ps.eval_depth + 1 + plan.depth >= kMaxEvalDepth) // as deep as the brackets would go, and one more
        return kPlanDeclined;
    if (plan.checked_epoch != interp->commands.epoch()) {
        if (!plan.commands_are_builtin(interp))
            return kPlanDeclined;
        plan.checked_epoch = interp->commands.epoch();
    }
    if (plan.evaluates_brackets)
        return run_evaluating_brackets(interp, plan, inside);
    Slot stack[kStackSize];
    size_t height = 0;
    // The last command's value is the result: it is not made an operand (its reading is
    // not worked out).
    const PlanNode* last = &plan.nodes.back();
    for (const PlanNode& node : plan.nodes) {
        if (node.kind == PlanNode::Kind::Literal || node.kind == PlanNode::Kind::Variable) {
            if (!load_operand(interp, node, stack[height++].operand))
                return kPlanDeclined;
            continue;
        }
        Slot& left = stack[height - 2];
        Slot& right = stack[height - 1];
        if (node.kind == PlanNode::Kind::Operator) {
            if (needs_operand_texts(node.op) && !(left.operand.plain && right.operand.plain)) {
                left.write_text();
                right.write_text();
            }
            // A result that is another command's operand keeps its text unwritten.
            if (arith_value(node.op, left.operand, right.operand, 64, left.value, &node != last) != ArithFault::None)
                return kPlanDeclined;
        } else if (node.kind == PlanNode::Kind::Relation) {
            if (!left.operand.plain || !right.operand.plain) {
                left.write_text();
                right.write_text();
            }
            bool holds = false;
            if (!relation_value(node.relation, left.operand, right.operand, false, holds))
                return kPlanDeclined;
            left.value.plain = true; // 0 or 1 (set_integer's plain value, without the call)
            left.value.deferred = false;
            left.value.value = holds ? 1 : 0;
        } else { // a bracket: never here, such a plan evaluates its brackets
            return kPlanDeclined;
        }
        if (&node != last)
            left.take_value();
        --height;
    }
    set_value_result(interp, stack[0].value);
    interp->command_counter += static_cast<std::uint32_t>(plan.commands);
    interp->one_command_mode = 0;
    if (plan.has_brackets)
        interp->last_substitution_code = Ok;
    return Ok;
}

} // namespace kesta
