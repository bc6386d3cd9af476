// Expression plans: the steps the infix evaluator takes over a text, written down once by
// running its scan with a recording machine, then replayed on values without scanning, without
// building command lines and without running the operator commands' handlers. A text gets a
// plan only when its steps cannot depend on values: operands that are numbers, names, "$name"
// or "-$name"; the binary operator and relational commands; the functions whose value depends
// on their arguments alone; parentheses. A replay declines (and the evaluator runs the text as
// usual) whenever a value would lead elsewhere: an operator command that is not the built-in
// one or is being watched, a missing or typed variable, a fault, a variable named like a value.

#include "core/arithmetic.h"
#include "core/kesta.h"
#include "core/script_cache.h"
#include "expression/expression.h"
#include "expression/internal.h"
#include "expression/scan.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <type_traits>
#include <unordered_map>

namespace kesta {

using namespace expression_detail;

enum class PlanStep : std::uint8_t { Word, Slot, Apply, Function, LevelEnd };

struct PlanNode {
    PlanStep step = PlanStep::Word;
    OperandForm form = OperandForm::Plain; // Word: how the operand reads
    bool is_relation = false; // Apply
    ArithOp op = ArithOp::Other;
    Relation relation = Relation::Other;
    ArithOperand literal; // a plain Word, read (its text is `text`)
    int count = 0; // Function: its arguments; Slot: which of the run's operands
    FunctionRef function; // Function: which
    std::string text; // Word: as written; Apply: the command's name; Function: the name as written
    std::string name; // Word: the variable's name
    mutable VariableSlot slot;
};

class ExpressionPlan {
public:
    std::vector<PlanNode> nodes;
    int applies = 0;
    size_t height = 0; // the most values held at once
    mutable std::uint64_t checked_epoch = 0; // the command table epoch the names were checked in

    bool commands_are_builtin(Interp* interp) const
    {
        for (const PlanNode& node : nodes) {
            if (node.step != PlanStep::Apply)
                continue;
            CommandRecord* record = kestaGetCommand(interp, node.text);
            if (!record || record->handler != (node.is_relation ? relational_command : operator_command))
                return false;
        }
        return true;
    }
};

namespace {

// ---------------------------------------------------------------------------------------------
// Recording

// What the recorder knows of a value on the stack.
enum class Held : std::uint8_t { Word, Computed };

struct Recording {
    std::vector<PlanNode>& nodes;
    bool& failed;
    std::vector<std::pair<Held, OperandForm>> stack;
    std::string pending;
    std::string buffer;
    bool reading = false;
    int error = 0;

    bool give_up()
    {
        failed = true;
        error = Error;
        return false;
    }

    void push_word(std::string text)
    {
        PlanNode node;
        std::string_view name;
        node.form = operand_form(text, name);
        if (node.form == OperandForm::Other) {
            give_up();
            return;
        }
        node.name = name;
        node.text = std::move(text);
        if (node.form == OperandForm::Plain) {
            node.literal = literal_operand(node.text.c_str());
        }
        nodes.push_back(std::move(node));
        stack.emplace_back(Held::Word, nodes.back().form);
    }

    bool apply()
    {
        if (failed)
            return false;
        if (pending.empty())
            return true;
        int arity = operator_arity(pending);
        if (arity == 1) {
            if (pending == ",") {
                pending.clear();
                return true;
            }
            return stack.empty() ? true : give_up(); // the unary commands are not planned
        }
        if (arity != 2 || stack.size() < 2)
            return true;
        PlanNode node;
        node.step = PlanStep::Apply;
        node.op = arith_op_of(pending);
        node.relation = relation_of(pending);
        if (node.op == ArithOp::Other || node.op == ArithOp::OtherAnd || node.op == ArithOp::OtherOr
            || node.op == ArithOp::OtherXor) {
            if (node.relation == Relation::Other)
                return give_up(); // eq, lt and the other text comparisons
            node.is_relation = true;
        }
        node.text = std::move(pending);
        pending.clear();
        nodes.push_back(std::move(node));
        stack.pop_back();
        stack.back() = { Held::Computed, OperandForm::Plain };
        return true;
    }

    void call_function(std::string_view name, const Groups& groups, size_t& position, size_t end, int depth)
    {
        FunctionCall call;
        if (failed || function_call_shape(groups, position, end, call) != FunctionShape::Arguments) {
            give_up();
            return;
        }
        position = call.close + 1;
        PlanNode node;
        node.step = PlanStep::Function;
        node.text = name;
        node.count = call.count;
        // Only functions of their arguments alone, called with a number of arguments they take.
        if (!find_function(lowered_name(name), call.count, node.function) || !is_pure_function(node.function)) {
            give_up();
            return;
        }
        for (int k = 0; k < call.count; ++k) {
            Recording argument { nodes, failed, {}, {}, {}, false, 0 };
            int value = 0;
            int error_code = 0;
            if (!scan_level(argument, groups, call.bounds[k][0], call.bounds[k][1], value, error_code, depth)
                || error_code != 0 || failed) {
                give_up();
                return;
            }
        }
        nodes.push_back(std::move(node));
        stack.emplace_back(Held::Computed, OperandForm::Plain);
    }

    void sub_expression(const Groups& groups, size_t begin, size_t end, int& error_code, int depth)
    {
        Recording inner { nodes, failed, {}, {}, {}, false, 0 };
        int value = 0;
        if (!scan_level(inner, groups, begin, end, value, error_code, depth) || error_code != 0 || failed) {
            give_up();
            error_code = Error;
            return;
        }
        stack.emplace_back(Held::Computed, OperandForm::Plain);
    }

    bool ternary(const Groups&, size_t, size_t, int&, int& error_code)
    {
        error_code = Error;
        return give_up();
    }

    bool finish_lone(int& error_code)
    {
        // One value, and not "-$name" (whose text, not its value, would be the level's value).
        if (failed || stack.size() != 1 || stack.back().second == OperandForm::NegativeVariable) {
            error_code = Error;
            return give_up();
        }
        PlanNode node;
        node.step = PlanStep::LevelEnd;
        nodes.push_back(std::move(node));
        stack.back() = { Held::Computed, OperandForm::Plain };
        return true;
    }

    bool finish(int&)
    {
        if (stack.size() != 1)
            return give_up();
        return !failed;
    }

    void report_empty() { give_up(); }
    void report_too_deep() { give_up(); }
    void report_unhandled(const std::string&, int) { give_up(); }
    void report_missing(int) { give_up(); }
};

std::shared_ptr<const ExpressionPlan> record_plan(std::string_view text)
{
    if (parenthesis_excess(text) != 0 || text.empty())
        return nullptr;
    auto plan = std::make_shared<ExpressionPlan>();
    bool failed = false;
    Recording top { plan->nodes, failed, {}, {}, {}, false, 0 };
    Groups groups(text);
    int value = 0;
    int error_code = 0;
    if (!scan_level(top, groups, 0, text.size(), value, error_code, 0) || error_code != 0 || failed)
        return nullptr;
    size_t height = 0;
    for (const PlanNode& node : plan->nodes) {
        switch (node.step) {
        case PlanStep::Word:
        case PlanStep::Slot:
            plan->height = std::max(plan->height, ++height);
            break;
        case PlanStep::Apply:
            --height;
            ++plan->applies;
            break;
        case PlanStep::Function:
            height -= static_cast<size_t>(node.count);
            plan->height = std::max(plan->height, ++height);
            break;
        case PlanStep::LevelEnd:
            break;
        }
    }
    return plan;
}

// ---------------------------------------------------------------------------------------------
// Replaying

constexpr size_t kMostHeld = 16;

// A value on the replay's stack: an operand as written (its node), or a value with its text
// (a computed plain integer is written only when its text is asked for).
struct StackValue {
    const PlanNode* word = nullptr;
    ArithValue storage;
    std::string_view text; // a computed or variable's value; empty while `storage` holds a plain integer
    bool checked = true; // false for a variable's value taken by a level: it must read as one plain word
    bool given = false; // an operand given to the run: a plain decimal number
    // A variable's or a given operand's text known to be a float literal of this value.
    bool has_known = false;
    double known = 0.0;

    void set_computed()
    {
        word = nullptr;
        checked = true;
        given = false;
        has_known = false;
        text = storage.plain || storage.deferred ? std::string_view() : storage.write();
    }
    // The text as the evaluator's stack would hold it.
    std::string_view raw()
    {
        if (word)
            return word->text;
        if (text.empty() && (storage.plain || storage.deferred))
            text = storage.write();
        return text;
    }
    // A computed number whose text is not written yet.
    bool unwritten() const { return !word && text.empty() && (storage.plain || storage.deferred); }
};

// The value of the plain variable a "$name" or "-$name" word names; false when there is none.
bool variable_value(Interp* interp, const PlanNode& word, std::string_view& value)
{
    Var* var = lookup_variable(interp, word.name, &word.slot);
    return var && plain_value(interp, var, value);
}

// The operand an operator's command would read for `v`; false when the evaluator would take
// another path (a missing or typed variable, a value that is no plain word).
bool resolve(Interp* interp, StackValue& v, ArithOperand& operand)
{
    if (!v.word) {
        if (v.storage.plain && v.text.empty()) {
            operand = ArithOperand { nullptr, true, v.storage.value };
            return true;
        }
        if (v.storage.deferred) {
            v.storage.as_operand(operand);
            return true;
        }
        if (!v.given && !v.checked) {
            std::string_view name;
            if (operand_form(v.text, name) != OperandForm::Plain)
                return false;
        }
        if (v.given || !v.checked) {
            read_operand(operand, v.text.data());
            if (v.has_known && !operand.plain) {
                operand.has_reading = true;
                operand.reading = v.known;
            }
            return true;
        }
        read_operand(operand, v.storage.text); // a computed text, with its reading
        return true;
    }
    const PlanNode& node = *v.word;
    if (node.form == OperandForm::Plain) {
        operand = node.literal;
        operand.text = node.text.c_str();
        return true;
    }
    if (node.form == OperandForm::Variable) {
        Var* var = lookup_variable(interp, node.name, &node.slot);
        if (var && !var->parent && reads_own_value(var->type)) { // the usual case: its own value
            read_operand(operand, var->value);
            return true;
        }
    }
    std::string_view value;
    if (!variable_value(interp, node, value))
        return false;
    if (node.form == OperandForm::Variable) {
        read_operand(operand, value.data());
        return true;
    }
    if (value.size() + 2 > sizeof v.storage.text.data)
        return false;
    char* out = v.storage.text.data;
    out[0] = '-';
    value.copy(out + 1, value.size());
    out[value.size() + 1] = '\0';
    read_operand(operand, out);
    return true;
}

// The end of a level with no operator pending: a variable named like the value gives its value
// (declined here), a lone "$name" is that variable's value.
bool end_level(Interp* interp, StackValue& v)
{
    // A computed number begins with a digit or '-': where no variable's name does, none is
    // named like it, and its text can wait.
    if (v.unwritten() && !interp->frame->variables.may_hold_number_name())
        return true;
    std::string_view raw = v.raw();
    if (kestaGetVar(interp, raw))
        return false;
    if (!v.word)
        return v.checked || raw.empty() || raw[0] != '$'; // a value "$name" would be substituted again
    if (v.word->form == OperandForm::Plain)
        return true;
    Var* var = lookup_variable(interp, v.word->name, &v.word->slot);
    std::string_view value;
    if (!var || !plain_value(interp, var, value))
        return false;
    v.has_known = !var->parent && var->value.float_reading(v.known);
    v.word = nullptr;
    v.text = value;
    v.storage.plain = false;
    v.storage.text.has_reading = false;
    v.checked = false;
    return true;
}

class PlanCache {
public:
    bool enabled = std::getenv("KESTA_NO_CACHE") == nullptr;

    const ExpressionPlan* find(std::string_view text)
    {
        if (!enabled || text.size() > kLongestText)
            return nullptr;
        if (m_last_data == text.data() && m_last_size == text.size() && m_last_key == text)
            return m_last_plan;
        size_t hash = std::hash<std::string_view> {}(text);
        auto it = m_plans.find(text);
        if (it == m_plans.end()) {
            // A text is written down on its second sight: texts made once (with a bracket's
            // changing value in them) cost no more than a glance.
            size_t& sighting = m_sightings[hash % kSightings];
            if (sighting != hash) {
                sighting = hash;
                return nullptr;
            }
            if (m_plans.size() >= kMostPlans)
                clear();
            it = m_plans.emplace(std::string(text), record_plan(text)).first;
        }
        m_last_data = text.data();
        m_last_size = text.size();
        m_last_key = it->first;
        m_last_plan = it->second.get();
        return m_last_plan;
    }
    void clear()
    {
        m_plans.clear();
        m_last_data = nullptr;
        m_last_size = 0;
        m_last_key = {};
        m_last_plan = nullptr;
    }

private:
    static constexpr size_t kLongestText = 1024;
    static constexpr size_t kMostPlans = 512;
    static constexpr size_t kSightings = 1024;
    size_t m_sightings[kSightings] = {}; // hashes of texts seen once; a clash only delays a plan
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<const ExpressionPlan>, Hash, std::equal_to<>> m_plans;
    const char* m_last_data = nullptr;
    size_t m_last_size = 0;
    std::string_view m_last_key; // the map's own copy of the last text
    const ExpressionPlan* m_last_plan = nullptr;
};

PlanCache& plans()
{
    static PlanCache state;
    return state;
}

} // namespace

const ExpressionPlan* expression_plan(std::string_view text) { return plans().find(text); }

void clear_expression_plans(bool enabled)
{
    plans().enabled = enabled;
    plans().clear();
}

// The plan of `text` with each of `slots`, a plain number written once in it, turned into a
// step that takes the run's operand of that index.
std::shared_ptr<const ExpressionPlan> record_slot_plan(std::string_view text, std::span<const std::string> slots)
{
    std::shared_ptr<const ExpressionPlan> recorded = record_plan(text);
    if (!recorded)
        return nullptr;
    auto plan = std::make_shared<ExpressionPlan>(*recorded);
    std::vector<int> found(slots.size(), 0);
    for (PlanNode& node : plan->nodes) {
        if (node.step != PlanStep::Word || node.form != OperandForm::Plain)
            continue;
        for (size_t k = 0; k < slots.size(); ++k) {
            if (node.text == slots[k]) {
                node.step = PlanStep::Slot;
                node.count = static_cast<int>(k);
                ++found[k];
            }
        }
    }
    for (int count : found)
        if (count != 1)
            return nullptr; // a value glued to other text, or written elsewhere too
    return plan;
}

bool run_expression_plan(Interp* interp, const ExpressionPlan& plan, std::string& out,
    std::span<const std::string_view> slots, std::span<const double* const> readings, PlanAnswer* answer_out)
{
    const ProcessState& ps = process();
    if (commands_watched(interp) || !interp->frame || ps.eval_depth + 1 >= kMaxEvalDepth || plan.height > kMostHeld)
        return false;
    if (plan.applies && plan.checked_epoch != interp->commands.epoch()) {
        if (!plan.commands_are_builtin(interp))
            return false;
        plan.checked_epoch = interp->commands.epoch();
    }
    // The values are set up as they are pushed: a run sets up no more than it uses.
    struct Held {
        union {
            StackValue value;
        };
        Held() { }
    };
    static_assert(std::is_trivially_destructible_v<StackValue>);
    Held held[kMostHeld];
    auto stack = [&held](size_t i) -> StackValue& { return held[i].value; };
    size_t height = 0;
    // The last operator command's result, which the interpreter result keeps: left where it was
    // computed (`last_at`) and copied out only before that place is given another value.
    ArithValue last_result;
    size_t last_at = SIZE_MAX;
    auto keep_last = [&](size_t at) {
        if (at == last_at) {
            last_result = stack(at).storage;
            last_at = SIZE_MAX;
        }
    };
    bool applied = false;
    for (const PlanNode& node : plan.nodes) {
        switch (node.step) {
        case PlanStep::Word:
            keep_last(height);
            new (&held[height].value) StackValue;
            stack(height).word = &node;
            ++height;
            break;
        case PlanStep::Slot: {
            // An operand given to the run: read as a variable's value taken by a level is.
            keep_last(height);
            StackValue& value = *new (&held[height].value) StackValue;
            value.text = slots[static_cast<size_t>(node.count)];
            value.storage.plain = false;
            value.storage.text.has_reading = false;
            value.checked = false;
            value.given = true;
            if (static_cast<size_t>(node.count) < readings.size() && readings[static_cast<size_t>(node.count)]) {
                value.has_known = true;
                value.known = *readings[static_cast<size_t>(node.count)];
            }
            ++height;
            break;
        }
        case PlanStep::Apply: {
            StackValue& left = stack(height - 2);
            StackValue& right = stack(height - 1);
            ArithOperand a, b;
            if (!resolve(interp, left, a) || !resolve(interp, right, b))
                return false;
            if (node.is_relation) {
                if (!a.plain || !b.plain) {
                    a.text = a.text ? a.text : left.raw().data();
                    b.text = b.text ? b.text : right.raw().data();
                }
                bool holds = false;
                if (!relation_value(node.relation, a, b, false, holds))
                    return false;
                left.storage.set_integer(holds ? 1 : 0);
            } else {
                // The result is computed in the left operand's place: the operators read their
                // operands' texts before they write theirs (and on a fault the plan gives up).
                // Its text is written only when something asks for it.
                if (needs_operand_texts(node.op) && (left.unwritten() || right.unwritten())) {
                    left.raw(); // written now, and read as texts
                    right.raw();
                    if (!resolve(interp, left, a) || !resolve(interp, right, b))
                        return false;
                }
                left.storage.text.has_reading = false;
                if (arith_value(node.op, a, b, 64, left.storage, true) != ArithFault::None)
                    return false;
            }
            left.set_computed();
            last_at = height - 2;
            applied = true;
            --height;
            break;
        }
        case PlanStep::Function: {
            std::string_view arguments[2];
            double known[2] = { 0.0, 0.0 };
            const double* argument_readings[2] = { nullptr, nullptr };
            size_t first = height - static_cast<size_t>(node.count);
            for (int k = 0; k < node.count; ++k) {
                StackValue& argument = stack(first + static_cast<size_t>(k));
                arguments[k] = argument.raw();
                if (!argument.word && argument.checked && !argument.storage.plain && argument.storage.text.has_reading) {
                    known[k] = argument.storage.text.reading();
                    argument_readings[k] = &known[k];
                } else if (!argument.word && argument.has_known) {
                    known[k] = argument.known;
                    argument_readings[k] = &known[k];
                }
            }
            ArithValue value;
            if (!function_value(nullptr, node.function, node.text, arguments, argument_readings, value, true))
                return false;
            keep_last(first);
            StackValue& result = stack(first);
            result.storage = value;
            result.set_computed();
            height = first + 1;
            break;
        }
        case PlanStep::LevelEnd:
            if (!end_level(interp, stack(height - 1)))
                return false;
            break;
        }
    }
    StackValue& answer = stack(0);
    out.assign(answer.raw());
    if (!answer.word && answer.checked && !answer.storage.plain) {
        remember_reading(answer.storage.text);
        if (answer_out && answer.storage.text.has_reading && answer.storage.text.reading_decimals > 0) {
            answer_out->has_reading = true;
            answer_out->reading = answer.storage.text.reading();
        }
    } else if (answer_out && !answer.word && answer.has_known) {
        answer_out->has_reading = true;
        answer_out->reading = answer.known;
    }
    if (applied) {
        interp->result.assign(last_at != SIZE_MAX ? stack(last_at).storage.write() : last_result.write());
        interp->one_command_mode = 0;
    }
    interp->command_counter += static_cast<std::uint32_t>(plan.applies);
    return true;
}

} // namespace kesta
