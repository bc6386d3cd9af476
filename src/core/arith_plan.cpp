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
    enum class Kind : std::uint8_t { Literal, Variable, Operator, Relation };
    Kind kind = Kind::Literal;
    ArithOp op = ArithOp::Other;
    Relation relation = Relation::Other;
    ArithOperand literal; // a literal, read (its text is `text`)
    std::string text; // a literal's word, a variable's name, a command's name
    mutable VariableSlot slot;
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
            if (word.empty())
                return false;
            ParsedScript inner;
            compile_script(word, inner);
            if (!add_command(word, inner, depth + 1, nodes, has_brackets))
                return false;
            has_brackets = true;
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
    // The deepest bracket and the stack the nodes need.
    size_t height = 0;
    size_t highest = 0;
    for (const PlanNode& node : plan->nodes) {
        if (node.kind == PlanNode::Kind::Literal || node.kind == PlanNode::Kind::Variable) {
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
bool load_operand(Interp* interp, const PlanNode& node, ArithOperand& operand)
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

void set_value_result(Interp* interp, ArithValue& value)
{
    if (value.plain && value.value >= 0 && value.value <= 9) { // a relation's usual answer
        interp->result.clear();
        interp->result.push_back(static_cast<char>('0' + value.value));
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

bool run_arith_plan(Interp* interp, const ArithPlan& plan)
{
    const ProcessState& ps = process();
    if (commands_watched(interp) || !interp->frame || ps.eval_depth + 1 + plan.depth >= kMaxEvalDepth) // as deep as the brackets would go, and one more
        return false;
    if (plan.checked_epoch != interp->commands.epoch()) {
        if (!plan.commands_are_builtin(interp))
            return false;
        plan.checked_epoch = interp->commands.epoch();
    }
    Slot stack[kStackSize];
    size_t height = 0;
    // The last command's value is the result: it is not made an operand (its reading is
    // not worked out).
    const PlanNode* last = &plan.nodes.back();
    for (const PlanNode& node : plan.nodes) {
        switch (node.kind) {
        case PlanNode::Kind::Literal:
        case PlanNode::Kind::Variable:
            if (!load_operand(interp, node, stack[height++].operand))
                return false;
            break;
        case PlanNode::Kind::Operator: {
            Slot& left = stack[height - 2];
            Slot& right = stack[height - 1];
            if (needs_operand_texts(node.op) && !(left.operand.plain && right.operand.plain)) {
                left.write_text();
                right.write_text();
            }
            // A result that is another command's operand keeps its text unwritten.
            if (arith_value(node.op, left.operand, right.operand, 64, left.value, &node != last) != ArithFault::None)
                return false;
            if (&node != last)
                left.take_value();
            --height;
            break;
        }
        case PlanNode::Kind::Relation: {
            Slot& left = stack[height - 2];
            Slot& right = stack[height - 1];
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
            if (&node != last)
                left.take_value();
            --height;
            break;
        }
        }
    }
    set_value_result(interp, stack[0].value);
    interp->command_counter += static_cast<std::uint32_t>(plan.commands);
    interp->one_command_mode = 0;
    if (plan.has_brackets)
        interp->last_substitution_code = Ok;
    return true;
}

} // namespace kesta
