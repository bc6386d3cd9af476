// Control flow: conditionals, loops, loop and script exits, labelled jumps, pauses and waits,
// the debugger's halt flag, and the character commands `.` and `sc`.
//
// A condition is a script while the `expression` option is off (the default) and an infix
// expression while it is on. Each command turns the condition's value into true or false by
// its own test, and the tests differ on purpose: `if` and `?` read the value as a float,
// `while` in evaluation mode looks at its characters, `for`, `do` and `while` in expression
// mode read it as a 32-bit integer.
//
// Loops run their body and condition straight from the command's words, which stay put while
// the handler runs: nothing is copied per pass, and the per-pass scratch text is reused.

#include "commands/registry.h"
#include "core/list_form.h"
#include "core/numbers.h"
#include "core/script_cache.h"
#include "expression/expression.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "incw/stack.h"
#include "incw/strings.h"
#include "platform/system.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kesta {

namespace {

    bool expression_mode() { return options().flow_eval == 0; }

    bool iequals(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && lower_char(a[i]) != lower_char(b[i]))
                return false;
        return true;
    }

    // The same for a command's word, read only as far as it can match the keyword.
    bool iequals(const char* word, std::string_view keyword)
    {
        for (char k : keyword) {
            if (*word == '\0' || (*word != k && lower_char(*word) != lower_char(k)))
                return false;
            ++word;
        }
        return *word == '\0';
    }

    // A loop's body or condition, made ready once for all its passes (the command's words stay
    // put while the loop runs), so a pass does not look the text up again.
    class LoopScript {
    public:
        explicit LoopScript(std::string_view text)
            : m_text(text)
        {
        }
        int run(Interp* interp)
        {
            if (!m_ready) {
                if (const std::shared_ptr<const ParsedScript>* kept = word_script(interp, m_text))
                    m_script = *kept;
                else
                    m_script = cached_script(m_text);
                if (!m_script)
                    m_script = owned_script(m_text);
                m_ready = true;
            }
            if (!m_script)
                return hadroEval(interp, m_text);
            return eval_parsed(interp, m_text, *m_script);
        }
        std::string_view text() const { return m_text; }

    private:
        std::string_view m_text;
        std::shared_ptr<const ParsedScript> m_script;
        bool m_ready = false;
    };

    // A condition run in the current mode. `value` is the interpreter result (evaluation mode) or
    // the expression's value kept in `scratch` (expression mode); read it before the next command.
    struct Condition {
        int code = Ok;
        std::string_view value;
        bool has_value = false;
    };

    Condition run_condition(Interp* interp, LoopScript& condition, std::string& scratch)
    {
        Condition c;
        std::string_view text = condition.text();
        if (!expression_mode()) {
            c.code = condition.run(interp);
            c.value = interp->result;
            c.has_value = !interp->result.empty();
            return c;
        }
        scratch.clear();
        c.code = expression_evaluate(interp, text, scratch);
        c.value = scratch;
        c.has_value = interp->expression_error == 0; // the entry sets the flag when no value came
        return c;
    }

    bool float_true(std::string_view value)
    {
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '9')
            return value[0] != '0'; // the usual "0" and "1" of a test command
        return atof_rules(value) != 0.0;
    }

    // `while` in evaluation mode: false for an empty text and for one made only of 0 . + -, so
    // "0.0" and "-0" are false.
    bool while_true(std::string_view value)
    {
        if (value.size() == 1) // the usual "0" and "1" of a test command
            return value[0] != '0' && value[0] != '.' && value[0] != '+' && value[0] != '-';
        return value.find_first_not_of("0.+-") != std::string_view::npos;
    }

    // Loop variables go through the variable setter, so the type rules of variables apply.
    int set_loop_var(Interp* interp, std::string_view name, std::string_view value)
    {
        return set_var(interp, name, value) == 0 ? Ok : Error;
    }

    // ---------------------------------------------------------------------------------------------
    // Conditionals

    // The first condition of `if`. In expression mode the text is flattened onto one line and
    // substituted before the expression entry sees it.
    int if_first_condition(Interp* interp, std::string_view word, bool& truth)
    {
        truth = false;
        if (!expression_mode()) {
            int code = eval_word(interp, word);
            if (code != Ok)
                return code;
            truth = float_true(interp->result);
            return Ok;
        }
        constexpr std::string_view kBlanks = "\r\n\t ";
        size_t first = word.find_first_not_of(kBlanks);
        if (first == std::string_view::npos)
            word = {};
        else
            word = word.substr(first, word.find_last_not_of(kBlanks) - first + 1);
        std::string text;
        text.reserve(word.size());
        for (char c : word)
            if (c != '\r' && c != '\n')
                text += c;
        int code = hadroEval(interp, text, 1);
        if (code != Ok)
            return code;
        if (interp->result.empty())
            return Ok;
        std::string substituted = interp->result; // the entry's own commands may replace the result
        std::string value;
        code = expression_evaluate(interp, substituted, value);
        if (code != Ok)
            return code;
        truth = float_true(value);
        return Ok;
    }

    int if_elseif_condition(Interp* interp, std::string_view word, bool& truth)
    {
        truth = false;
        if (!expression_mode()) {
            int code = eval_word(interp, word);
            if (code != Ok)
                return code;
            truth = float_true(interp->result);
            return Ok;
        }
        std::string value;
        int code = expression_evaluate(interp, word, value);
        if (code != Ok)
            return code;
        truth = float_true(value);
        return Ok;
    }

    int kestaCommandIf(Interp* interp, int argc, char** argv, void*)
    {
        if (argc < 3 || argc == 4 || argc == 7)
            return wrong_args(interp, argc, argv);
        bool truth = false;
        if (int code = if_first_condition(interp, argv[1], truth); code != Ok)
            return code;
        if (truth)
            return eval_word(interp, argv[2]);
        if (argc < 5)
            return Ok; // the result stays as the condition left it
        int end = argc;
        const char* else_body = nullptr;
        if (iequals(argv[argc - 2], "else")) {
            else_body = argv[argc - 1];
            end = argc - 2;
        }
        for (int i = 3; i < end; i += 3) {
            if (!iequals(argv[i], "elseif")) {
                // Printed, not reported: ::errorMsg is left alone.
                console_printf(
                    "%s: expected 'elseif' / 'else': found '%s' as arg %i...\r\n", argv[0], argv[i], i);
                return Error;
            }
            if (i + 2 >= end)
                return wrong_args(interp, argc, argv); // an elseif without its condition or body
            if (int code = if_elseif_condition(interp, argv[i + 1], truth); code != Ok)
                return code;
            if (truth)
                return eval_word(interp, argv[i + 2]);
        }
        if (else_body)
            return eval_word(interp, else_body);
        return Ok;
    }

    // A script kept with its text by a compiled command, its steps made when it first runs.
    class KeptScript {
    public:
        explicit KeptScript(std::string_view text)
            : m_text(text)
        {
        }
        int run(Interp* interp) const
        {
            if (!m_made) {
                m_steps = owned_script(m_text);
                m_made = true;
            }
            return m_steps ? eval_parsed(interp, m_text, *m_steps) : hadroEval(interp, m_text);
        }
        std::string_view text() const { return m_text; }

    private:
        std::string m_text;
        mutable std::shared_ptr<const ParsedScript> m_steps;
        mutable bool m_made = false;
    };

    // `if` whose words are all literal, in evaluation mode: its conditions and bodies keep their
    // steps here, so a run neither looks them up nor reads the keywords again. Expression mode,
    // and every shape the handler refuses, are the handler's.
    class CompiledIf final : public CompiledCommand {
    public:
        int run(Interp* interp, int argc, char**) const override
        {
            if (argc != m_words || expression_mode())
                return kDeclined;
            for (const Branch& branch : m_branches) {
                if (!branch.condition) { // else
                    return branch.body.run(interp);
                }
                int code = branch.condition->run(interp);
                if (code != Ok)
                    return code;
                if (float_true(interp->result))
                    return branch.body.run(interp);
            }
            return Ok; // the result stays as the condition left it
        }

        using Script = KeptScript;
        struct Branch {
            std::optional<Script> condition; // none for else
            Script body;
        };
        int m_words = 0;
        std::vector<Branch> m_branches;
    };

    std::unique_ptr<const CompiledCommand> compile_if(std::span<const SiteWord> words)
    {
        std::vector<std::string_view> texts;
        for (const SiteWord& word : words) {
            std::string_view text;
            if (!literal_word(word, text) || text.find('\0') != std::string_view::npos)
                return nullptr;
            texts.push_back(text);
        }
        size_t n = texts.size();
        if (n < 3 || n == 4 || n == 7)
            return nullptr;
        auto compiled = std::make_unique<CompiledIf>();
        compiled->m_words = static_cast<int>(n);
        compiled->m_branches.push_back({ CompiledIf::Script(texts[1]), CompiledIf::Script(texts[2]) });
        size_t end = n;
        bool has_else = n >= 5 && iequals(texts[n - 2], "else");
        if (has_else)
            end = n - 2;
        for (size_t i = 3; i < end; i += 3) {
            if (i + 2 >= end || !iequals(texts[i], "elseif"))
                return nullptr;
            compiled->m_branches.push_back({ CompiledIf::Script(texts[i + 1]), CompiledIf::Script(texts[i + 2]) });
        }
        if (has_else)
            compiled->m_branches.push_back({ std::nullopt, CompiledIf::Script(texts[n - 1]) });
        return compiled;
    }

    int kestaCommandTernary(Interp* interp, int argc, char** argv, void*)
    {
        interp->expression_error = 0;
        std::string scratch;
        LoopScript condition(argv[1]);
        Condition c = run_condition(interp, condition, scratch);
        if (c.code != Ok) {
            if (expression_mode() && c.has_value)
                set_result(interp, c.value);
            return c.code;
        }
        if (!c.has_value) {
            interp->result.clear();
            return Ok;
        }
        if (float_true(c.value))
            return eval_word(interp, argv[2]);
        if (argc >= 5)
            return eval_word(interp, std::string_view(argv[3]) == ":" ? argv[4] : argv[3]);
        return eval_word(interp, argv[3]);
    }

    // ---------------------------------------------------------------------------------------------
    // switch

    enum class MatchMode { Exact, Wildcard };

    struct SwitchOptions {
        MatchMode mode = MatchMode::Exact;
        bool nocase = false;
        bool eval_patterns = false;
    };

    // A string switched on or a pattern, with its number readings taken once (the string's for
    // all the patterns; a compiled switch keeps its patterns'). A plain decimal (the usual case)
    // is read once; its float reading is the integer itself while that is exact.
    struct SwitchText {
        explicit SwitchText(std::string_view t)
            : text(t)
        {
            constexpr std::int64_t kExactInDouble = std::int64_t { 1 } << 53;
            plain = read_plain_decimal(t, integer);
            if (plain && integer > -kExactInDouble && integer < kExactInDouble) {
                float_literal = false;
                integer_text = true;
                real = static_cast<double>(integer);
                return;
            }
            float_literal = is_float_literal(t);
            integer_text = is_integer_text(t);
            real = atof_rules(t);
            integer = integer_text ? atol64(t) : 0;
        }
        std::string_view text;
        bool plain; // a plain decimal: no float literal, and its integer is its value
        bool float_literal;
        bool integer_text;
        double real;
        std::int64_t integer = 0;
    };

    // A pattern matches a number of the same value first (1.0 matches 1, 007 matches 7), then
    // by text. A plain decimal pattern is no float literal, and reads as its integer.
    bool switch_matches(Interp* interp, const SwitchOptions& o, const SwitchText& pattern, const SwitchText& subject)
    {
        std::string_view value = pattern.text;
        if (value.empty() || interp->expression_error)
            return false;
        if (pattern.plain) {
            if (subject.float_literal && pattern.real == subject.real)
                return true;
            if (subject.integer_text && pattern.integer == subject.integer)
                return true;
        } else {
            if ((subject.float_literal || pattern.float_literal) && pattern.real == subject.real)
                return true;
            if (subject.integer_text && pattern.integer_text && pattern.integer == subject.integer)
                return true;
        }
        if (o.mode == MatchMode::Exact)
            return o.nocase ? iequals(value, subject.text) : value == subject.text;
        return wildcard_match(subject.text, value, o.nocase);
    }

    // "this" holds the string switched on; the lookup is kept while the frame's variables stay
    // the same.
    void set_switch_string(Interp* interp, std::string_view text)
    {
        static VariableSlot this_slot;
        if (Var* var = interp->frame ? lookup_variable(interp, "this", &this_slot) : nullptr)
            assign_var(interp, var, "this", text);
        else
            set_var(interp, "this", text);
    }

    // A matched body's run: a body that sets no result (or whose expression failed) leaves the
    // string as the result; a failure keeps its own result, so the string never hides an
    // error's message.
    int finish_switch_body(Interp* interp, int code, std::string_view subject)
    {
        bool failed = code == Error || code == Stop || code == Exit;
        if (!failed && (interp->result.empty() || interp->expression_error))
            set_result(interp, subject);
        return code == Return ? Ok : code;
    }

    int no_matching_case(Interp* interp, const SwitchText& subject)
    {
        interp->result.clear();
        return report_error(
            interp, "switch: No matching case for '%s'. (Include a 'default' case)\n", subject.text.data());
    }

    // A pattern that is "$" and a variable name (no blanks: "$i + 2" is an expression).
    bool is_variable_pattern(std::string_view pattern)
    {
        return pattern.size() > 1 && pattern[0] == '$'
            && pattern.find_first_of(" \t\r\n") == std::string_view::npos;
    }

    // The value of a variable or array element; false when there is none.
    bool variable_value(Interp* interp, std::string_view name, std::string& out)
    {
        if (Var* var = kestaGetVar(interp, name)) {
            out.assign(var_value(interp, var));
            return true;
        }
        const std::string* element = nullptr;
        if (name.find('(') != std::string_view::npos && name.back() == ')'
            && array_fetch_element(interp, name, &element) && element) {
            out.assign(*element);
            return true;
        }
        return false;
    }

    int kestaCommandSwitch(Interp* interp, int argc, char** argv, void*)
    {
        SwitchOptions o;
        // The words that are not options, wherever they stand; the usual few need no allocation.
        constexpr size_t kInlineOperands = 8;
        std::string_view inline_operands[kInlineOperands];
        std::vector<std::string_view> more_operands;
        std::string_view* operand_words = inline_operands;
        if (static_cast<size_t>(argc) > kInlineOperands) {
            more_operands.resize(static_cast<size_t>(argc));
            operand_words = more_operands.data();
        }
        size_t operand_count = 0;
        for (int i = 1; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "--")
                continue;
            if (word.size() > 1 && word[0] == '-') {
                if (iequals(word, "-glob")) {
                    o.mode = MatchMode::Wildcard;
                    continue;
                }
                if (iequals(word, "-exact")) {
                    o.mode = MatchMode::Exact;
                    continue;
                }
                if (iequals(word, "-nocase")) {
                    o.nocase = true;
                    continue;
                }
                if (iequals(word, "-eval")) {
                    o.eval_patterns = true;
                    continue;
                }
            }
            operand_words[operand_count++] = word;
        }
        const std::span<const std::string_view> operands(operand_words, operand_count);

        // The patterns and bodies: the words after the string, or the elements of its one list
        // (split once for all the calls that switch on the same list text).
        std::shared_ptr<const ListElements> list_holder;
        const ListElements* listed = nullptr;
        size_t pair_words = 0;
        if (operands.size() > 2) {
            if ((operands.size() - 1) % 2 != 0)
                return wrong_args(interp, argc, argv);
            pair_words = operands.size() - 1;
        } else if (operands.size() == 2) {
            listed = &word_list(interp, operands[1], list_holder);
            if (listed->size() % 2 != 0)
                return report_error(interp, "%s: Error: Odd number of switch argument pairs (%li)\n", argv[0],
                    static_cast<long>(listed->size()));
            pair_words = listed->size();
        } else {
            interp->result.clear();
            return report_error(interp, "switch: Invalid argument count\n");
        }
        auto pair_word = [&](size_t i) -> std::string_view {
            return listed ? std::string_view((*listed)[i]) : operands[1 + i];
        };

        // A whole word of the command, so NUL-terminated; the words stay put while this runs.
        const SwitchText subject(operands[0]);
        set_switch_string(interp, subject.text);
        // A flag left by an earlier, unrelated expression must not make every pattern fail here.
        interp->expression_error = 0;

        bool fell_through = false;
        std::string value_text;
        for (size_t i = 0; i < pair_words; i += 2) {
            std::string_view pattern = pair_word(i);
            std::string_view body = pair_word(i + 1);
            bool is_last = i + 2 == pair_words;
            bool matched = fell_through;
            if (!matched && iequals(pattern, "default")) {
                if (!is_last) {
                    interp->result.clear();
                    return report_error(interp, "switch: default statement must appear last\n");
                }
                matched = true;
            }
            if (!matched) {
                bool has_value = true;
                std::string_view value = pattern;
                if (o.mode == MatchMode::Exact && is_variable_pattern(pattern)) {
                    has_value = variable_value(interp, pattern.substr(1), value_text);
                    value = value_text;
                } else if (o.mode == MatchMode::Exact && o.eval_patterns && body != "-") {
                    value_text.clear();
                    if (expression_evaluate(interp, pattern, value_text) != Ok)
                        return Error;
                    value = value_text;
                }
                matched = has_value && switch_matches(interp, o, SwitchText(value), subject);
            }
            if (body == "-") {
                // Falls through: the next pair matches when this one does, or when its pattern is
                // the string itself.
                fell_through = fell_through || matched || pattern == subject.text;
                continue;
            }
            if (!matched)
                continue;
            interp->result.clear();
            int code = Ok;
            if (body != "{}")
                code = listed ? eval_word_element(interp, operands[1], i + 1) : eval_word(interp, body);
            return finish_switch_body(interp, code, subject.text);
        }
        return no_matching_case(interp, subject);
    }

    // `switch STRING {PATTERN BODY ...}` with the pairs written as one literal list and no
    // options: the pairs are split, the patterns' number readings taken and the bodies kept with
    // their steps once, here. A string that the handler would read as an option, and every
    // shape the handler refuses, are the handler's.
    class CompiledSwitch final : public CompiledCommand {
    public:
        int run(Interp* interp, int argc, char** argv) const override
        {
            if (argc != 3)
                return kDeclined;
            std::string_view text = argv[1];
            if (!text.empty() && text[0] == '-') // "--" or, maybe, an option
                return kDeclined;
            const SwitchText subject(text);
            set_switch_string(interp, subject.text);
            interp->expression_error = 0;
            const SwitchOptions o;
            bool fell_through = false;
            std::string value_text;
            for (const auto& owned : m_pairs) {
                const Pair& pair = *owned;
                bool matched = fell_through || pair.is_default;
                if (!matched) {
                    if (pair.variable) {
                        if (variable_value(interp, pair.pattern.text.substr(1), value_text))
                            matched = switch_matches(interp, o, SwitchText(value_text), subject);
                    } else {
                        matched = switch_matches(interp, o, pair.pattern, subject);
                    }
                }
                if (pair.falls_through) {
                    fell_through = fell_through || matched || pair.pattern.text == subject.text;
                    continue;
                }
                if (!matched)
                    continue;
                interp->result.clear();
                int code = pair.empty_body ? Ok : pair.body.run(interp);
                return finish_switch_body(interp, code, subject.text);
            }
            return no_matching_case(interp, subject);
        }

        struct Pair {
            Pair(std::string_view pattern_text, std::string_view body_text)
                : kept_pattern(pattern_text)
                , pattern(kept_pattern)
                , body(body_text)
            {
            }
            Pair(const Pair&) = delete;
            Pair& operator=(const Pair&) = delete;
            std::string kept_pattern;
            SwitchText pattern; // reads kept_pattern
            KeptScript body;
            bool is_default = false;
            bool variable = false;
            bool falls_through = false;
            bool empty_body = false;
        };
        // Each pair stays where it was made: its pattern's readings view its own text.
        std::vector<std::unique_ptr<Pair>> m_pairs;
    };

    std::unique_ptr<const CompiledCommand> compile_switch(std::span<const SiteWord> words)
    {
        std::string_view list;
        if (words.size() != 3 || words[1].expanding || !literal_word(words[2], list) || list.empty()
            || list[0] == '-' || list.find('\0') != std::string_view::npos)
            return nullptr;
        // The pairs as the handler splits them.
        Value list_value(list);
        std::shared_ptr<const ListElements> holder;
        const ListElements& elements = value_list(list_value, Splitter::Plain, holder);
        if (elements.size() == 0 || elements.size() % 2 != 0)
            return nullptr;
        auto compiled = std::make_unique<CompiledSwitch>();
        for (size_t i = 0; i < elements.size(); i += 2) {
            auto pair = std::make_unique<CompiledSwitch::Pair>(elements[i], elements[i + 1]);
            pair->is_default = iequals(pair->kept_pattern, "default");
            if (pair->is_default && i + 2 != elements.size())
                return nullptr; // the handler reports it
            pair->variable = is_variable_pattern(pair->kept_pattern);
            pair->falls_through = pair->body.text() == "-";
            pair->empty_body = pair->body.text() == "{}";
            compiled->m_pairs.push_back(std::move(pair));
        }
        return compiled;
    }

    // ---------------------------------------------------------------------------------------------
    // Loops

    int kestaCommandWhile(Interp* interp, int, char** argv, void*)
    {
        LoopScript condition(argv[1]);
        LoopScript body(argv[2]);
        std::string scratch;
        for (;;) {
            if (!expression_mode()) {
                int code = condition.run(interp);
                if (code == Error || code == Exit || code == Stop)
                    return code;
                if (!while_true(interp->result))
                    return Ok;
            } else {
                scratch.clear();
                expression_evaluate(interp, condition.text(), scratch);
                if (interp->expression_error)
                    return Ok; // a failed condition ends the loop; the entry has reported it
                if (atol32(scratch) == 0)
                    return Ok;
            }
            int code = body.run(interp);
            if (code == Ok || code == Continue)
                continue;
            if (code == Break)
                return Ok;
            return code;
        }
    }

    // The body runs before the first test, so it always runs at least once.
    int kestaCommandFor(Interp* interp, int, char** argv, void*)
    {
        if (hadroEval(interp, argv[1]) != Ok)
            return report_error(interp, "for: Failed to initialise for {%s}\n", argv[1]);
        LoopScript condition(argv[2]);
        LoopScript next(argv[3]);
        LoopScript body(argv[4]);
        std::string scratch;
        for (;;) {
            int code = body.run(interp);
            if (code == Break)
                return Ok;
            if (code != Ok && code != Continue)
                return code;
            if (next.run(interp) != Ok)
                return Error;
            Condition c = run_condition(interp, condition, scratch);
            if (c.code != Ok)
                return c.code;
            if (atol32(c.value) == 0)
                return Ok;
        }
    }

    // do body cond; do body while|until cond (any keyword but "until" means while);
    // do while cond body; do until cond body. The body always runs first.
    int kestaCommandDo(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view body, condition;
        bool until = false;
        if (argc == 3) {
            body = argv[1];
            condition = argv[2];
        } else if (iequals(argv[1], "while") || iequals(argv[1], "until")) {
            until = iequals(argv[1], "until");
            condition = argv[2];
            body = argv[3];
        } else {
            body = argv[1];
            until = std::string_view(argv[2]) == "until";
            condition = argv[3];
        }
        std::string scratch;
        LoopScript body_script(body);
        LoopScript condition_script(condition);
        for (;;) {
            int code = body_script.run(interp);
            if (code == Continue)
                continue; // straight to the next pass: the condition is not tested
            if (code == Return || code == Error || code == Stop || code == Exit)
                return code;
            if (code == Break || code == Goto)
                return Ok;
            Condition c = run_condition(interp, condition_script, scratch);
            if (c.code == Error || c.code == Stop || c.code == Exit) {
                set_result(interp, "0");
                return c.code;
            }
            if (c.code == Return || c.code == Break || c.code == Goto) {
                if (expression_mode() && c.has_value)
                    set_result(interp, c.value);
                return Ok;
            }
            std::int32_t value = atol32(c.value);
            bool ends = until ? value != 0 : (value == 0 || !c.has_value);
            if (ends) {
                set_result(interp, "1");
                return Ok;
            }
        }
    }

    // loop var from to ?step? body, and floop the same in floating point. `to` itself is never
    // used: the loop ends when the value reaches or passes it, leaving the variable there.
    template <typename Number> int counted_loop(Interp* interp, int argc, char** argv)
    {
        constexpr bool is_float = std::is_same_v<Number, double>;
        if (argc < 5)
            return wrong_args(interp, argc, argv);
        auto read = [](std::string_view text) -> Number {
            if constexpr (is_float)
                return atof_rules(text);
            else
                return atol64(text);
        };
        auto write = [](Number value) {
            if constexpr (is_float)
                return format_fixed(value, kFixed15);
            else
                return format_int(value);
        };
        const std::string_view name = argv[1];
        Number current = read(argv[2]);
        const Number to = read(argv[3]);
        Number step = argc >= 6 ? read(argv[4]) : Number(1);
        LoopScript body(argv[argc - 1]);
        if (to < current)
            step = Number(-1); // counting down always goes one at a time
        else if (step == Number(0))
            return report_error(interp, "%s: Invalid increment 0\n", argv[0]);
        for (;;) {
            int set_code = set_loop_var(interp, name, write(current));
            if (set_code != Ok)
                return set_code; // the body could not see its value: stop rather than run blind
            if (step > Number(0) ? current >= to : current <= to)
                return set_code;
            int code = body.run(interp);
            if (Var* var = kestaGetVar(interp, name)) {
                std::string_view text = var_value(interp, var);
                if (!text.empty())
                    current = read(text); // the body may move the loop on
            }
            if constexpr (is_float) {
                current += step;
            } else {
                // Past the end of the 64-bit range the value stops at the limit, which ends the loop.
                if (__builtin_add_overflow(current, step, &current))
                    current = step > 0 ? INT64_MAX : INT64_MIN;
            }
            // The last pass's result is the loop's; another pass replaces it.
            if (code == Ok || code == Continue)
                continue;
            if (code == Break)
                return Ok;
            return code;
        }
    }

    int kestaCommandLoop(Interp* interp, int argc, char** argv, void*)
    {
        return counted_loop<std::int64_t>(interp, argc, argv);
    }

    int kestaCommandFloop(Interp* interp, int argc, char** argv, void*)
    {
        return counted_loop<double>(interp, argc, argv);
    }

    // The lists of one name group and its values, split once for all the calls that loop
    // over the same texts.
    struct ForeachPair {
        std::shared_ptr<const ListElements> names;
        std::shared_ptr<const ListElements> values;
        size_t next = 0;
    };

    int kestaCommandForeach(Interp* interp, int argc, char** argv, void*)
    {
        int body_index = iequals(argv[argc - 1], "-tail") ? argc - 2 : argc - 1;
        int pair_words = body_index - 1;
        if (pair_words % 2 != 0) {
            // Printed, not reported: ::errorMsg is left alone.
            console_printf(
                "%s requires matching pairs of lvalue and rvalue (%i found)\n", argv[0], pair_words);
            return Error;
        }
        std::vector<ForeachPair> pairs(static_cast<size_t>(pair_words / 2));
        size_t most_names = 0, most_values = 0;
        for (size_t p = 0; p < pairs.size(); ++p) {
            // The lists are kept with their words' values: an unchanged list is split once.
            word_list(interp, word_text(interp, argv, 1 + 2 * static_cast<int>(p)), pairs[p].names);
            word_list(interp, word_text(interp, argv, 2 + 2 * static_cast<int>(p)), pairs[p].values);
            most_names = std::max(most_names, pairs[p].names->size());
            most_values = std::max(most_values, pairs[p].values->size());
        }
        if (most_names == 0)
            return report_error(interp, "%s: No loop variables given\n", argv[0]);
        LoopScript body(argv[body_index]);
        size_t passes = (most_values + most_names - 1) / most_names;
        for (size_t pass = 0; pass < passes; ++pass) {
            for (ForeachPair& pair : pairs) {
                for (std::string_view name : *pair.names) {
                    std::string_view value;
                    if (pair.next < pair.values->size())
                        value = (*pair.values)[pair.next++];
                    if (int code = set_loop_var(interp, name, value); code != Ok)
                        return code;
                }
            }
            int code = body.run(interp);
            if (code == Ok || code == Continue)
                continue;
            if (code == Break)
                return Ok;
            return code;
        }
        return Ok;
    }

    // Removes a variable of the current scope, if there is one.
    void unset_iterator(Interp* interp, std::string_view name)
    {
        if (Var* var = kestaGetVar(interp, name))
            remove_var(interp, var);
    }

    int kestaCommandArrayForeach(Interp* interp, int argc, char** argv, void*)
    {
        const std::string_view value_name = argv[2];
        const std::string_view key_name = argc == 5 ? std::string_view(argv[3]) : std::string_view();
        LoopScript body(argv[argc - 1]);
        if (kestaGetVar(interp, value_name))
            return report_error(interp, "%s: Value iterator '%s' already exists\n", argv[0], argv[2]);
        if (!key_name.empty() && kestaGetVar(interp, key_name))
            return report_error(interp, "%s: Subscript iterator '%s' already exists\n", argv[0], argv[3]);
        Var* array = kestaGetVar(interp, argv[1]);
        if (array)
            array = resolve_link(array);
        if (!array || array->type != VarArray)
            return report_error(interp, "%s: '%s' is not an array\n", argv[0], argv[1]);
        if (!array->table)
            return report_error(interp, "%s: Array '%s' does not exist\n", argv[0], argv[1]);

        // The keys are taken in table order first and each value is fetched when its turn comes,
        // so a body that adds or removes elements cannot pull the walk out from under itself. The
        // table is held so that unsetting the array inside the body is safe too.
        std::shared_ptr<hash_table> table = array->table;
        std::vector<std::string> keys = table->keys();
        int code = Ok;
        for (const std::string& key : keys) {
            const std::string* value = nullptr;
            if (!table->get(key, &value))
                continue; // removed by an earlier pass
            code = set_loop_var(interp, value_name, value ? std::string_view(*value) : std::string_view());
            if (code == Ok && !key_name.empty())
                code = set_loop_var(interp, key_name, key);
            if (code != Ok)
                break;
            code = body.run(interp);
            if (code == Ok || code == Continue) {
                code = Ok;
                continue;
            }
            if (code == Break)
                code = Ok;
            break;
        }
        unset_iterator(interp, value_name);
        if (!key_name.empty())
            unset_iterator(interp, key_name);
        return code;
    }

    // ---------------------------------------------------------------------------------------------
    // Exits and jumps

    // One handler for both: it answers to its own name, and any other name does nothing.
    int kestaCommandBreak(Interp*, int, char** argv, void*)
    {
        std::string_view name = argv[0];
        if (name.starts_with("::"))
            name.remove_prefix(2);
        if (name == "break")
            return Break;
        if (name == "continue")
            return Continue;
        return Ok;
    }

    int kestaCommandExit(Interp* interp, int argc, char** argv, void*)
    {
        if (argc < 2)
            return end_script_with(interp, argv[0], "");
        set_result(interp, argv[1]);
        return end_script_with(interp, argv[0], argv[1]);
    }

    int kestaCommandStop(Interp*, int, char**, void*) { return process().source_flag > 0 ? Exit : Stop; }

    int kestaCommandGoto(Interp* interp, int, char** argv, void*)
    {
        set_result(interp, argv[1]);
        return Goto;
    }

    // The pair index (element index of the label) of `label`, or -1.
    long find_label(const ListElements& elements, std::string_view label, bool nocase)
    {
        for (size_t i = 0; i + 1 < elements.size(); i += 2)
            if (nocase ? iequals(elements[i], label) : elements[i] == label)
                return static_cast<long>(i);
        return -1;
    }

    // goto_block {label script ...}: the scripts run in order; a pair labelled "goto" or "gosub"
    // jumps to the label its script names, a script ending with `goto` jumps to the label in its
    // result, and a gosub comes back after the one script it called.
    int kestaCommandGotoBlock(Interp* interp, int argc, char** argv, void*)
    {
        if (argc < 2)
            return report_error(interp, "%s: Invalid argument\n", argv[0]);
        std::shared_ptr<const ListElements> held;
        const ListElements& elements = word_list(interp, word_text(interp, argv, 1), held);
        if (elements.size() < 2 || elements.size() % 2 != 0)
            return report_error(interp, "%s: Invalid argument\n", argv[0]);

        std::unique_ptr<Stack> returns; // made on the first gosub
        size_t position = 0;
        while (position < elements.size()) {
            std::string_view label = elements[position];
            std::string_view script = elements[position + 1];
            if (label == "goto" || label == "gosub") {
                long target = find_label(elements, script, false);
                if (target < 0)
                    return report_error(interp, "goto: label '%s' not found\n", std::string(script).c_str());
                if (label == "gosub") {
                    if (!returns)
                        returns = std::make_unique<Stack>(1000, true);
                    returns->pushstr(std::to_string(position));
                }
                position = static_cast<size_t>(target);
                continue;
            }
            if (!label.empty())
                set_var(interp, "this", label);
            interp->result.clear();
            int code = script.empty() ? Ok : hadroEval(interp, script);
            if (code == Goto) {
                std::string wanted = interp->result;
                long target = find_label(elements, wanted, true);
                if (target < 0)
                    return report_error(interp, "goto: label '%s' not found\n", wanted.c_str());
                position = static_cast<size_t>(target);
                continue;
            }
            if (code == Break)
                return Ok;
            if (code == Ok || code == Continue || code == Return) {
                std::optional<std::string> back;
                if (returns && !returns->is_empty())
                    back = returns->pop();
                position = back ? static_cast<size_t>(atol64(*back)) + 2 : position + 2;
                continue;
            }
            return code;
        }
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Debugger flag

    int kestaCommandHalt(Interp*, int, char**, void*)
    {
        if (options().breakpoints)
            process().step_mode = 1;
        return Ok;
    }

    int kestaCommandResume(Interp*, int, char**, void*)
    {
        process().step_mode = 0;
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Pauses and waits

    // Sleeps any number of milliseconds, in pieces the platform call takes.
    void sleep_long(std::uint64_t ms)
    {
        while (ms > 0) {
            int piece = ms > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
            platform::sleep_ms(piece);
            ms -= static_cast<std::uint64_t>(piece);
        }
    }

    int kestaCommandSleep(Interp* interp, int, char** argv, void*)
    {
        std::int64_t ms = atol64(argv[1]);
        sleep_long(ms > 0 ? static_cast<std::uint64_t>(ms) : 0); // a negative time does not sleep
        set_result(interp, "1");
        return Ok;
    }

    // No event queue: the wait always comes first, then the script runs.
    int kestaCommandAfter(Interp* interp, int argc, char** argv, void*)
    {
        std::int32_t ms = atol32(argv[1]);
        std::string script;
        for (int i = 2; i < argc; ++i) {
            if (i > 2)
                script += ' ';
            script += argv[i];
        }
        platform::sleep_ms(ms < 0 ? 0 : ms);
        return hadroEval(interp, script);
    }

    bool assigned(Var* var) { return var && (var->changed || resolve_link(var)->changed); }

    // vwait name ?timeout?: returns once the variable exists with its assigned mark set, or when
    // the timeout (in milliseconds; 0 or none waits without limit) has passed. It checks every
    // 10 milliseconds.
    int kestaCommandVwait(Interp* interp, int argc, char** argv, void*)
    {
        const std::string_view name = argv[1];
        std::int32_t timeout = argc >= 3 ? atol32(argv[2]) : 0;
        const std::uint64_t start = platform::monotonic_ms();
        while (!assigned(kestaGetVar(interp, name))) {
            if (timeout < 0)
                break; // a time already past
            if (timeout > 0 && platform::monotonic_ms() - start >= static_cast<std::uint64_t>(timeout))
                break;
            platform::sleep_ms(10);
        }
        set_result(interp, "1");
        return Ok;
    }

    int kestaCommandTimer(Interp* interp, int, char**, void*)
    {
        set_result(interp, format_uint(platform::monotonic_ms()));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // Characters

    int kestaCommandDot(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        if (argc >= 3 && std::string_view(argv[2]) == "-var") {
            if (Var* var = kestaGetVar(interp, argv[1]))
                text = var_value(interp, var);
        }
        set_result(interp, text.substr(0, 1));
        return Ok;
    }

    // sc a b: the 1-based position of the first difference, the position just past the shorter
    // text when one is a prefix of the other, or 0 when they are equal.
    int kestaCommandSc(Interp* interp, int argc, char** argv, void*)
    {
        bool nocase = false, verbose = false, expand = false;
        for (int i = 3; i < argc; ++i) {
            if (iequals(argv[i], "-nocase"))
                nocase = true;
            else if (iequals(argv[i], "-verbose"))
                verbose = true;
            else if (iequals(argv[i], "-expand"))
                expand = true;
        }
        const char* a = argv[1];
        const char* b = argv[2];
        std::string_view left = a, right = b;
        size_t common = std::min(left.size(), right.size());
        size_t i = 0;
        while (i < common && (nocase ? lower_char(left[i]) == lower_char(right[i]) : left[i] == right[i]))
            ++i;
        long position = static_cast<long>(i) + 1;
        if (i < common) {
            if (verbose) {
                if (expand)
                    console_printf("%s: Mismatch at char %li, '%.20s'... != '%20s'...\n", argv[0], position,
                        a + i, b + i);
                else
                    console_printf(
                        "%s: Mismatch at char %li, '%c' != '%c'\n", argv[0], position, left[i], right[i]);
            }
            set_result_int(interp, position);
            return Ok;
        }
        if (left.size() != right.size()) {
            if (verbose) {
                console_printf("%s: String length mismatch:", argv[0]);
                if (left.size() > right.size())
                    console_printf("lvalue > rvalue, remaining '%.30s'...\n", a + i);
                else
                    console_printf("lvalue < rvalue, remaining '%.30s'...\n", b + i);
            }
            set_result_int(interp, position);
            return Ok;
        }
        if (verbose)
            console_printf("%s: Strings match at length %li\n", argv[0], static_cast<long>(left.size()));
        set_result(interp, "0");
        return Ok;
    }

    const CommandEntry kEntries[] = {
        { ".", kestaCommandDot, 2, -1 },
        { "?", kestaCommandTernary, 4, -1 },
        { "after", kestaCommandAfter, 3, -1 },
        { "array_foreach", kestaCommandArrayForeach, 4, 5 },
        { "break", kestaCommandBreak, 1, 1 },
        { "continue", kestaCommandBreak, 1, 1 },
        { "do", kestaCommandDo, 3, 4 },
        { "exit", kestaCommandExit },
        { "floop", kestaCommandFloop },
        { "for", kestaCommandFor, 5, 5 },
        { "foreach", kestaCommandForeach, 4, -1 },
        { "goto", kestaCommandGoto, 2, -1 },
        { "goto_block", kestaCommandGotoBlock },
        { "halt", kestaCommandHalt },
        { "if", kestaCommandIf, 0, -1, compile_if },
        { "loop", kestaCommandLoop },
        { "resume", kestaCommandResume },
        { "sc", kestaCommandSc, 3, -1 },
        { "sleep", kestaCommandSleep, 2, 2 },
        { "stop", kestaCommandStop },
        { "switch", kestaCommandSwitch, 3, -1, compile_switch },
        { "timer", kestaCommandTimer },
        { "vwait", kestaCommandVwait, 2, -1 },
        { "while", kestaCommandWhile, 3, 3 },
    };

} // namespace

extern const CommandFamily kControlCommands { kEntries };

} // namespace kesta
