// The macro preprocessor's main pass and the source checks. The pass walks the script once,
// character by character, appending to a new text; directives act as they are met, so a macro
// is known from its #define line on. The counters it keeps decide at the end which problem, if
// any, is reported.

#include "mpp/mpp.h"
#include "incw/strings.h"

#include "core/dates.h"
#include "core/kesta.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/stack.h"
#include "mpp/optimise.h"
#include "platform/clock.h"
#include "platform/system.h"

#include <memory>
#include <optional>
#include <vector>

namespace kesta {

namespace {

    // A run of the script longer than this many bytes is never looked up as a macro;
    // try_macro_word copies it as it stands.
    constexpr size_t kMaxMacroWord = 1024;
    // A cycle ends after 100 lookups with whichever name is current; with A defined as B and B as
    // A, the word A yields A again after the even number of steps.
    constexpr int kMaxChainSteps = 100; // a macro whose value names a macro, and so on
    // The bound on resolve_chain when a #define value is itself a macro name, so the stored value
    // is resolved once at definition time.
    constexpr int kMaxDefineSteps = 1000;
    // Only the first 1000 unclosed brace lines are remembered; deeper braces are still counted by
    // m_open_braces and m_brace_balance.
    constexpr size_t kMaxOpenBraceLines = 1000;
    // The constructor seeds exactly these three entries, so macro-word expansion in pass and
    // condition_text is attempted only once the table holds more, and a script without #define
    // pays no lookups.
    constexpr int kBuiltinMacroCount = 3; // True, False, __LINE__

    // Global and never reset, so it keeps the value from an earlier run until a later "{*}" is met
    // outside quotes.
    long g_expand_line = 0; // the line of the last "{*}", read by the evaluator's diagnostics
    // Makes the HTML header in checks appear at most once per process, however many gateway runs
    // report problems.
    bool g_cgi_header_printed = false;

    // preprocess_error_text maps a code c to entry -c; checks prints entries 1 to 4 and 9 by
    // index, and the last entry is the answer for any code outside this table.
    const char* const kErrorTexts[] = {
        "Premature EOF",
        "#if(def) without matching #endif, or nested #if(def)",
        "Unexpected #endif",
        "Invalid Hex or Octal escape sequence",
        "Mismatched double quotes",
        "{} brace mismatch",
        "[] bracket mismatch",
        "() bracket mismatch",
        "Empty return string",
        "Unhandled error",
        "Unknown error",
    };

    bool is_blank(char c) { return c == ' ' || c == '\t'; }
    bool is_line_break(char c) { return c == '\r' || c == '\n'; }
    // Digits count too, so a word may start with a digit and "1ST" is looked up as one word.
    bool is_word_start(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    bool is_octal(char c) { return c >= '0' && c <= '7'; }


    // Strips spaces, tabs, CR and LF from both ends; an all-blank text becomes empty because end
    // stops at start.
    void trim_blanks(std::string& text)
    {
        size_t start = 0;
        while (start < text.size() && (is_blank(text[start]) || is_line_break(text[start])))
            ++start;
        size_t end = text.size();
        while (end > start && (is_blank(text[end - 1]) || is_line_break(text[end - 1])))
            --end;
        text = text.substr(start, end - start);
    }

    // The characters that end a macro word in the script, and the separators between the words of
    // a macro's value.
    bool ends_macro_word(char c)
    {
        // Opening brackets, semicolons and double quotes are absent, so in the script "A;" or
        // "A(x)" is looked up as one whole word; condition_text ends a word at either set.
        return c == '\'' || c == '\r' || c == '\n' || c == '\t' || c == '}' || c == ']' || c == ')'
            || c == ' ';
    }
    // Each separator is copied alone by expand_words_once, so in a value "(X) + 1" the X is
    // replaced but in "X+1" the whole "X+1" is the word.
    bool separates_value_words(char c)
    {
        return c == ' ' || c == '\t' || c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')'
            || c == '\'' || c == ';';
    }

    // Messages for failed #if or #exec expressions and unclosed comments in them are printed only
    // under this test; the error is recorded either way.
    bool diagnostics_on() { return options().verbose || process().debug; }

    // Keys are tried in order USER, LOGNAME, USERNAME; an entry "USER=" with nothing after is
    // skipped by the size test, and the empty text means none was found.
    std::string user_name()
    {
        for (const char* key : { "USER", "LOGNAME", "USERNAME" }) {
            std::string_view name = key;
            for (const std::string& entry : platform::environment())
                if (entry.size() > name.size() + 1 && entry.compare(0, name.size(), name) == 0
                    && entry[name.size()] == '=')
                    return entry.substr(name.size() + 1);
        }
        return {};
    }

    // One object serves one run: run calls pass, then the optimiser, then checks, and all of them
    // share the counters below.
    class Preprocessor {
    public:
        // __LINE__ is stored as "0" here and rewritten by set_line_macro before each expansion
        // that could reach it.
        Preprocessor(std::string_view input, int evaluate_conditions, const PreprocessContext& context,
            Interp* scratch)
            : m_in(input)
            , m_evaluate(evaluate_conditions != 0)
            , m_context(context)
            , m_scratch(scratch)
        {
            m_macros.set_str("True", "1");
            m_macros.set_str("False", "0");
            m_macros.set_str("__LINE__", "0");
        }

        int run(std::string& script);

    private:
        // The main pass.
        void pass();
        void skipping_step();
        void line_feed();
        void backslash();
        void block_comment();
        bool blanks_before_directive() const;
        bool try_macro_word();
        void directive();
        void append(char c);

        // Directives.
        void define(size_t position);
        void undefine(size_t position);
        void conditional(std::string_view name, size_t position);
        void run_condition(bool is_if, size_t position);
        void echo(size_t position);
        void exit_directive(size_t position);
        void list_macros();
        bool condition_text(std::string_view line, std::string& text, bool echo);

        // Macros.
        bool is_macro(std::string_view name) const { return m_macros.find(name) != nullptr; }
        std::string expand_word(std::string_view word);
        std::string expand_words_once(std::string_view text);
        std::string resolve_chain(std::string_view value, int limit) const;
        void set_line_macro() { m_macros.set_str("__LINE__", std::to_string(m_line + 1)); }

        // Helpers.
        size_t line_end(size_t from) const;
        std::string_view rest_of_line(size_t from) const;
        void skip_to_line_end() { m_pos = line_end(m_pos); }
        void record_error() { m_error_line = m_line + 1; }
        void end_pass() { m_ended = true; }
        char last_output() const { return m_out.empty() ? '\0' : m_out.back(); }
        int checks();
        std::string builtin_value(std::string_view name) const;

        // Views the caller's script; run overwrites that script only after the pass and checks, so
        // nothing may read m_in after that point.
        std::string_view m_in;
        bool m_evaluate;
        const PreprocessContext& m_context;
        // The interpreter that evaluates #if and #exec and that optimise_expressions works with;
        // preprocess owns it for the run.
        Interp* m_scratch;
        PairList m_macros;
        std::string m_out;
        size_t m_pos = 0;
        // Example: for "xFOO" where xFOO is no macro, the pass would otherwise try "FOO" when it
        // reaches the F.
        size_t m_no_expand_until = 0; // inside a word that is no macro
        long m_line = 0; // counted from 0
        // Toggled only by append, so a quote written directly to m_out, such as the two characters
        // of an escaped \", never changes it.
        bool m_in_quotes = false;
        // While set, skipping_step looks only for line feeds, #else and #endif.
        bool m_skipping = false;
        bool m_ended = false;
        // Set when a message has already been printed; checks then returns PreprocessEmpty without
        // adding its own.
        bool m_abandoned = false;
        bool m_exit_with_value = false;
        bool m_invalid_escape = false;
        // +1 at #if, #ifdef and #ifndef, -1 at #endif; #endif requires it to reach exactly 0, so
        // only one level of conditional is accepted.
        int m_nesting = 0;

        // The counters behind the checks; lines are 1-based, 0 means none.
        long m_quote_count = 0;
        long m_brace_balance = 0;
        // Lines of still-open braces, most recent last, capped at kMaxOpenBraceLines.
        std::vector<long> m_open_brace_lines;
        // Unclosed braces, never below 0; a surplus '}' lowers only m_brace_balance.
        long m_open_braces = 0;
        long m_last_closed_open_line = 0;
        long m_last_close_brace_line = 0;
        long m_bracket_balance = 0;
        long m_last_open_bracket_line = 0;
        long m_last_close_bracket_line = 0;
        long m_paren_balance = 0;
        // The line of the last directive or #builtin, used in the conditional messages of checks.
        long m_directive_line = 0;
        long m_error_line = 0;
    };

    // Returns the position of the line feed itself, not past it, so callers that jump here leave
    // the '\n' for line_feed to count and maybe drop.
    size_t Preprocessor::line_end(size_t from) const
    {
        size_t end = m_in.find('\n', from);
        return end == std::string_view::npos ? m_in.size() : end;
    }

    std::string_view Preprocessor::rest_of_line(size_t from) const
    {
        // Trailing carriage returns are dropped so lines ending in CR LF read like lines ending in
        // LF.
        std::string_view line = m_in.substr(from, line_end(from) - from);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    // Stops at the first text that is no macro or after limit lookups; with A defined as B and B
    // as 7, A gives 7 after two lookups and the third, of "7", fails.
    std::string Preprocessor::resolve_chain(std::string_view value, int limit) const
    {
        std::string current(value);
        for (int step = 0; step < limit; ++step) {
            const std::string* next = m_macros.get_str(current);
            if (!next)
                break;
            current = *next;
        }
        return current;
    }

    // Replaces each word once; a replaced word's value is not looked at again.
    std::string Preprocessor::expand_words_once(std::string_view text)
    {
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            if (separates_value_words(text[i])) {
                out += text[i++];
                continue;
            }
            size_t end = i;
            while (end < text.size() && !separates_value_words(text[end]))
                ++end;
            std::string_view word = text.substr(i, end - i);
            const std::string* value = m_macros.get_str(word);
            out += value ? std::string_view(*value) : word;
            i = end;
        }
        return out;
    }

    // A macro's value for a word of the script: the chain of macro names followed, every macro
    // word of the result replaced once, and surrounding double quotes removed.
    std::string Preprocessor::expand_word(std::string_view word)
    {
        // Rewritten first so that a chain or value reaching __LINE__ gives the current 1-based
        // line.
        set_line_macro();
        // Example: A defined as B, B as "x C", C as 3: the chain gives "x C" (no macro of that
        // name), and the single word pass gives "x 3".
        std::string value = expand_words_once(resolve_chain(word, kMaxChainSteps));
        // Only a matching pair at both ends goes; a lone '"' stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }

    // The only path that counts quotes and brackets; text written straight to m_out (macro values,
    // escapes, builtins) is not counted, and brackets inside quotes are not counted either.
    void Preprocessor::append(char c)
    {
        if (c == '"') {
            m_in_quotes = !m_in_quotes;
            ++m_quote_count;
        } else if (!m_in_quotes) {
            long line = m_line + 1;
            switch (c) {
            case '{':
                ++m_brace_balance;
                ++m_open_braces;
                // Beyond the cap the line is not recorded, but the open count still rises.
                if (m_open_brace_lines.size() < kMaxOpenBraceLines)
                    m_open_brace_lines.push_back(line);
                break;
            case '}':
                --m_brace_balance;
                m_last_close_brace_line = line;
                // A surplus close lowers the balance only; the open-line stack is left alone.
                if (m_open_braces > 0) {
                    // Pops only when every open brace has a recorded line; with 1002 open, the
                    // first two closes only lower the count and the third pops the line of the
                    // 1000th brace.
                    if (static_cast<long>(m_open_brace_lines.size()) == m_open_braces) {
                        m_last_closed_open_line = m_open_brace_lines.back();
                        m_open_brace_lines.pop_back();
                    }
                    --m_open_braces;
                }
                break;
            case '[':
                ++m_bracket_balance;
                m_last_open_bracket_line = line;
                break;
            case ']':
                --m_bracket_balance;
                m_last_close_bracket_line = line;
                break;
            case '(':
                ++m_paren_balance;
                break;
            case ')':
                --m_paren_balance;
                break;
            default:
                break;
            }
        }
        m_out += c;
        ++m_pos;
    }

    void Preprocessor::line_feed()
    {
        // Outside quotes an odd count can come only from define's unclosed value, since append
        // toggles the state and the count together; the run is abandoned, so checks adds no
        // message of its own.
        if (!m_in_quotes && m_error_line == 0 && m_quote_count % 2 != 0) {
            DiagnosticScope diagnostic;
            console_printf("Error: Quote mismatch near line %li (Count:%li)\n", m_line + 1, m_quote_count);
            console_printf("       Check \\path escapes, \" combinations and mismatched \"quotes\n");
            record_error();
            m_abandoned = true;
            end_pass();
            return;
        }
        // The line is counted before a blank line is dropped, so later line numbers stay true to
        // the input.
        ++m_line;
        ++m_pos;
        // Inside quotes every line feed is kept as it is.
        if (!m_in_quotes) {
            // Blank lines disappear: a line feed right after another (carriage returns between
            // them included) is dropped.
            size_t end = m_out.size();
            while (end > 0 && m_out[end - 1] == '\r')
                --end;
            // Example: with output "a\n\r", the next LF trims the CR and appends nothing; line
            // feeds before any output are dropped too.
            if (end == 0 || m_out[end - 1] == '\n') {
                m_out.resize(end);
                return;
            }
        }
        m_out += '\n';
    }

    // Runs for every backslash the pass meets, inside quotes too, so escapes are translated in
    // strings.
    void Preprocessor::backslash()
    {
        size_t next = m_pos + 1;
        // Every consecutive CR and LF after the backslash is consumed, so blank lines following a
        // continuation also vanish; m_line counts each LF.
        if (next < m_in.size() && is_line_break(m_in[next])) {
            // A continued line: the backslash and the line breaks go, the lines still count.
            m_pos = next;
            while (m_pos < m_in.size() && is_line_break(m_in[m_pos])) {
                if (m_in[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            }
            return;
        }
        // A backslash at the very end of the script is copied as it is.
        if (next >= m_in.size()) {
            m_out += '\\';
            ++m_pos;
            return;
        }
        char c = m_in[next];
        // With escapes off both characters are copied together, so a "\"" never toggles the quote
        // state.
        if (!options().escape) {
            m_out += '\\';
            m_out += c;
            m_pos += 2;
            return;
        }
        switch (c) {
        case 'x': {
            // Exactly two hex digits are required; "\x4G" or a script ending after "\x4" ends the
            // pass with the bad-escape state.
            int high = next + 1 < m_in.size() ? hex_digit_value(m_in[next + 1]) : -1;
            int low = next + 2 < m_in.size() ? hex_digit_value(m_in[next + 2]) : -1;
            if (high < 0 || low < 0) {
                m_invalid_escape = true;
                end_pass();
                return;
            }
            // Example: "\x41" gives 'A', and the four input bytes (backslash, x, two digits) are
            // consumed.
            int value = high * 16 + low;
            if (value == 0)
                m_out += "\\x00"; // a NUL would end the text
            else if (value == '"')
                m_out += "\\x22"; // a quote would upset the quote count
            else
                m_out += static_cast<char>(value);
            m_pos += 4;
            return;
        }
        case 'r':
            m_out += '\r';
            break;
        case 'n':
            m_out += '\n';
            break;
        case 'a':
            m_out += '\a';
            break;
        case 'b':
            m_out += '\b';
            break;
        case 'f':
            m_out += '\f';
            break;
        case 't':
            m_out += '\t';
            break;
        case 'v':
            m_out += '\v';
            break;
        default:
            // Up to three octal digits starting with c, folded to 8 bits: "\101" gives 'A', "\777"
            // gives 511 & 255 = 255, and a zero result such as "\0" becomes '?'; 8 and 9 are not
            // octal and fall to the default.
            if (is_octal(c)) {
                int value = 0;
                size_t end = next;
                while (end < m_in.size() && end < next + 3 && is_octal(m_in[end]))
                    value = value * 8 + (m_in[end++] - '0');
                value &= 0xFF;
                m_out += value == 0 ? '?' : static_cast<char>(value);
                m_pos = end;
                return;
            }
            m_out += '\\'; // \" and \\ among them: both characters stay
            m_out += c;
            break;
        }
        // The two-character escapes advance past the backslash and the letter; their output
        // bypasses append, so "\{" keeps both characters but is not counted as a brace.
        m_pos += 2;
    }

    void Preprocessor::block_comment()
    {
        size_t end = m_in.find("*/", m_pos + 2);
        if (end == std::string_view::npos) {
            // Everything after an unclosed comment would be lost: report it instead.
            DiagnosticScope diagnostic;
            console_printf("Error: Mismatched /* ... */ comment\n");
            record_error();
            end_pass();
            return;
        }
        // Lines inside the comment are still counted so later line numbers stay right.
        for (size_t i = m_pos; i < end; ++i)
            if (m_in[i] == '\n')
                ++m_line;
        m_pos = end + 2;
    }

    // Case-insensitive; these names after '#' are replaced by their values inline instead of being
    // read as directives.
    bool is_builtin_macro(std::string_view word)
    {
        for (const char* name : { "__LINE__", "__FILE__", "__DATE__", "__TIME__", "__USER__", "__HOST__" })
            if (equal_nocase(word, name))
                return true;
        return false;
    }

    // The letters, digits and underscores right after '#'; empty when '#' is followed by anything
    // else.
    std::string_view directive_word(std::string_view text, size_t hash)
    {
        size_t end = hash + 1;
        while (end < text.size() && is_word_start(text[end]))
            ++end;
        return text.substr(hash + 1, end - hash - 1);
    }

    // Also true for an unknown word or an empty one, so blanks before any '#' comment are dropped,
    // wherever on the line; blanks before "#__DATE__" and the other builtins stay.
    bool Preprocessor::blanks_before_directive() const
    {
        size_t i = m_pos;
        while (i < m_in.size() && is_blank(m_in[i]))
            ++i;
        return i < m_in.size() && m_in[i] == '#' && !is_builtin_macro(directive_word(m_in, i));
    }

    // The word runs from m_pos to the first character of ends_macro_word; a value that expands to
    // the empty text leaves the word as it stands, and only a replacement returns true.
    bool Preprocessor::try_macro_word()
    {
        size_t end = m_pos;
        while (end < m_in.size() && !ends_macro_word(m_in[end]))
            ++end;
        std::string_view word = m_in.substr(m_pos, end - m_pos);
        if (word.size() <= kMaxMacroWord && is_macro(word)) {
            std::string value = expand_word(word);
            if (!value.empty()) {
                m_out += value;
                m_pos = end;
                return true;
            }
        }
        m_no_expand_until = end; // the rest of this word is read as it stands
        return false;
    }

    // Quotes, comments and backslashes are not looked at here, and nested #if lines are not
    // counted, so the first "#else" or "#endif" met, even inside a string, ends the skipped
    // branch.
    void Preprocessor::skipping_step()
    {
        char c = m_in[m_pos];
        if (c == '\n') {
            ++m_line;
            ++m_pos;
            return;
        }
        if (c == '#') {
            std::string_view name = directive_word(m_in, m_pos);
            // "# endif" with a blank gives an empty word and does not end skipping.
            if (equal_nocase(name, "else") || equal_nocase(name, "endif")) {
                directive();
                return;
            }
        }
        ++m_pos;
    }

    // The last return is reached only for __HOST__, since directive calls this just for the six
    // names of is_builtin_macro.
    std::string Preprocessor::builtin_value(std::string_view name) const
    {
        if (equal_nocase(name, "__LINE__"))
            return std::to_string(m_line + 1);
        if (equal_nocase(name, "__FILE__"))
            return m_context.file_name.empty() ? "<unknown>" : std::string(m_context.file_name);
        if (equal_nocase(name, "__DATE__"))
            return format_date("Ymd", platform::local_now());
        if (equal_nocase(name, "__TIME__"))
            return format_date("H:i:s", platform::local_now());
        if (equal_nocase(name, "__USER__")) {
            std::string user = user_name();
            return user.empty() ? "<unknown>" : user;
        }
        return m_context.host_name.empty() ? "<unknown>" : std::string(m_context.host_name);
    }

    // Called at a '#' outside quotes that does not follow a '#' in the output, and from
    // skipping_step for #else and #endif.
    void Preprocessor::directive()
    {
        size_t next = m_pos + 1;
        if (next < m_in.size() && (m_in[next] == '#' || is_blank(m_in[next]))) {
            skip_to_line_end(); // "##", "# " and "#<tab>" start a comment
            return;
        }
        std::string_view name = directive_word(m_in, m_pos);
        // The first byte after the directive word.
        size_t after = m_pos + 1 + name.size();
        if (is_builtin_macro(name)) {
            m_directive_line = m_line + 1;
            m_out += builtin_value(name);
            m_pos = after;
            return;
        }
        struct Entry {
            const char* name;
            int kind;
        };
        enum { Define, Undef, Ifdef, Ifndef, If, Else, Endif, Exec, Echo, Exit, Deflist };
        constexpr Entry kDirectives[] = { { "define", Define }, { "undef", Undef }, { "ifdef", Ifdef },
            { "ifndef", Ifndef }, { "if", If }, { "else", Else }, { "endif", Endif }, { "exec", Exec },
            { "echo", Echo }, { "exit", Exit }, { "deflist", Deflist } };
        // Matching is case-insensitive, so "#IFDEF" works; the names differ, so at most one entry
        // matches.
        int kind = -1;
        for (const Entry& entry : kDirectives)
            if (equal_nocase(name, entry.name))
                kind = entry.kind;
        if (kind < 0) {
            skip_to_line_end(); // an unknown "#word" is a comment
            return;
        }
        // Recorded only for known directives; unknown words and "##" comments leave it unchanged.
        m_directive_line = m_line + 1;
        switch (kind) {
        // define places m_pos itself, past any continued value lines.
        case Define:
            define(after);
            return;
        case Undef:
            undefine(after);
            break;
        case Ifdef:
        case Ifndef:
            conditional(name, after);
            break;
        case If:
        case Exec:
            run_condition(kind == If, after);
            break;
        case Else:
            if (m_nesting <= 0) {
                // An #else outside any block would drop the rest of the script unseen.
                record_error();
                end_pass();
                return;
            }
            // Outside a skipped branch this starts skipping; inside one, skipping_step brought us
            // here and this ends it.
            m_skipping = !m_skipping;
            break;
        case Endif:
            // Nonzero afterwards means either a stray #endif (0 to -1) or one closing a nested
            // block (2 to 1); checks tells them apart by the sign.
            --m_nesting;
            m_skipping = false;
            if (m_nesting != 0) {
                record_error(); // nested or stray
                end_pass();
                return;
            }
            break;
        case Echo:
            echo(after);
            break;
        // end_pass has run, so m_pos is not moved.
        case Exit:
            exit_directive(after);
            return;
        case Deflist:
            list_macros();
            break;
        }
        // The rest of the line is skipped and its '\n' left for line_feed; once the pass has ended
        // the position is left where it stopped.
        if (!m_ended)
            m_pos = line_end(m_pos);
    }

    void Preprocessor::define(size_t position)
    {
        size_t i = position;
        while (i < m_in.size() && is_blank(m_in[i]))
            ++i;
        // The name is the first run of non-blank characters, so "#define A=1" names "A=1" with
        // value "1".
        size_t name_start = i;
        while (i < m_in.size() && !is_blank(m_in[i]) && !is_line_break(m_in[i]))
            ++i;
        std::string name(m_in.substr(name_start, i - name_start));
        while (i < m_in.size() && is_blank(m_in[i]))
            ++i;
        std::string value;
        // A quoted value continues over backslash-newline, keeps \" as both characters, and ends
        // at the closing quote or, unclosed, at the line feed.
        if (i < m_in.size() && m_in[i] == '"') {
            ++i;
            bool closed = false;
            while (i < m_in.size()) {
                char c = m_in[i];
                if (c == '\\' && i + 1 < m_in.size() && is_line_break(m_in[i + 1])) {
                    ++i; // a backslash before the line break continues the value
                    while (i < m_in.size() && is_line_break(m_in[i])) {
                        if (m_in[i] == '\n')
                            ++m_line;
                        ++i;
                    }
                    continue;
                }
                if (c == '\\' && i + 1 < m_in.size() && m_in[i + 1] == '"') {
                    value += "\\\"";
                    i += 2;
                    continue;
                }
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // An unclosed value stops at its line; the line feed is left for the pass.
                if (c == '\n')
                    break;
                value += c;
                ++i;
            }
            if (!closed)
                ++m_quote_count; // the value's opening quote is left unmatched
            while (!value.empty() && value.back() == '\r')
                value.pop_back();
        } else {
            // An unquoted value runs to the line break or to a '#' not after a backslash; with
            // "a\#b" both the backslash and the '#' stay in the value.
            while (i < m_in.size() && !is_line_break(m_in[i])) {
                if (m_in[i] == '#' && (i == 0 || m_in[i - 1] != '\\'))
                    break; // a comment
                value += m_in[i++];
            }
        }
        // Leading blanks were skipped before the value, so only the tail needs trimming.
        while (!value.empty() && is_blank(value.back()))
            value.pop_back();
        // "#define DEBUG" and a quoted empty value both define the name as 1.
        if (value.empty())
            value = "1";
        // Resolved now, not at use: after #define A 5, #define B A, #define A 6, B still gives 5.
        if (is_macro(value))
            value = resolve_chain(value, kMaxDefineSteps);
        if (!name.empty()) {
            m_macros.set_str(name, value.empty() ? std::string("1") : value);
            // Only this exact lower-case name sets the process flag; #undef of the same name
            // clears it.
            if (name == "ndebug")
                process().ndebug = 1;
        }
        // Anything after a closing quote is dropped: in "#define A "x" junk" the value is x.
        m_pos = line_end(i);
    }

    void Preprocessor::undefine(size_t position)
    {
        // The name is the first run of non-blank characters after the directive.
        std::string_view line = rest_of_line(position);
        size_t start = 0;
        while (start < line.size() && is_blank(line[start]))
            ++start;
        size_t end = start;
        while (end < line.size() && !is_blank(line[end]))
            ++end;
        std::string_view name = line.substr(start, end - start);
        if (name.empty() || name == "__LINE__")
            return; // the line macro stays: it is rewritten before every use
        m_macros.remove(name);
        if (name == "ndebug")
            process().ndebug = 0;
    }

    void Preprocessor::conditional(std::string_view directive_name, size_t position)
    {
        // An empty name counts as undefined, so a bare "#ifdef" skips its block and a bare
        // "#ifndef" keeps it.
        std::string_view line = rest_of_line(position);
        size_t start = 0;
        while (start < line.size() && is_blank(line[start]))
            ++start;
        size_t end = start;
        while (end < line.size() && !is_blank(line[end]))
            ++end;
        std::string_view name = line.substr(start, end - start);
        // Counted for both outcomes so the matching #endif balances.
        ++m_nesting;
        bool defined = !name.empty() && is_macro(name);
        bool wanted = equal_nocase(directive_name, "ifdef") ? defined : !defined;
        if (!wanted)
            m_skipping = true;
    }

    // The text of an #if, #exec or #echo line: comment removed, blanks trimmed, one pair of
    // quotes, braces or brackets removed (not for #echo, which removes only quotes), macros
    // substituted. False after an unclosed "/*" (reported).
    bool Preprocessor::condition_text(std::string_view line, std::string& text, bool is_echo)
    {
        text.clear();
        bool quoted = false;
        // Quote tracking here serves only to keep a '#' inside quotes from being read as the
        // comment start.
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"' && (i == 0 || line[i - 1] != '\\'))
                quoted = !quoted;
            if (c == '#' && !quoted && (i == 0 || line[i - 1] != '\\'))
                break; // a trailing comment
            text += c;
        }
        for (;;) {
            size_t open = text.find("/*");
            if (open == std::string::npos)
                break;
            size_t close = text.find("*/", open + 2);
            if (close == std::string::npos) {
                DiagnosticScope diagnostic;
                // For #echo the message is always printed; for #if and #exec only under
                // diagnostics_on. The error is recorded and the pass ended either way.
                if (is_echo)
                    console_printf("Error: Mismatched /* ... */ comment\n");
                else if (diagnostics_on())
                    console_printf("Error: Mismatched /* ... */ comment found\n");
                record_error();
                end_pass();
                return false;
            }
            text.erase(open, close + 2 - open);
        }
        trim_blanks(text);
        // Only \r, \n and \t are translated, before the quotes come off: #echo "a\tb" prints a, a
        // tab, b.
        if (is_echo) {
            std::string translated;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size()
                    && (text[i + 1] == 'r' || text[i + 1] == 'n' || text[i + 1] == 't')) {
                    char e = text[++i];
                    translated += e == 'r' ? '\r' : e == 'n' ? '\n' : '\t';
                } else {
                    translated += text[i];
                }
            }
            text = std::move(translated);
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
        } else if (text.size() >= 2
            && ((text.front() == '"' && text.back() == '"') || (text.front() == '{' && text.back() == '}')
                || (text.front() == '[' && text.back() == ']'))) {
            text = text.substr(1, text.size() - 2);
            trim_blanks(text);
        }
        if (m_macros.count() > kBuiltinMacroCount) {
            set_line_macro();
            std::string substituted;
            size_t i = 0;
            while (i < text.size()) {
                if (!is_word_start(text[i])) {
                    substituted += text[i++];
                    continue;
                }
                size_t end = i;
                // A word here ends at either separator set, unlike in the script, and a non-word
                // byte such as '$' is copied alone, so the X in "$X" is looked up.
                while (end < text.size() && !ends_macro_word(text[end]) && !separates_value_words(text[end]))
                    ++end;
                std::string_view word = std::string_view(text).substr(i, end - i);
                // A macro whose expansion is empty keeps its word.
                std::string value = is_macro(word) ? expand_word(word) : std::string();
                substituted += value.empty() ? std::string(word) : value;
                i = end;
            }
            text = std::move(substituted);
        }
        return true;
    }

    void Preprocessor::run_condition(bool is_if, size_t position)
    {
        // #exec runs the expression for its effect and opens no block.
        if (is_if)
            ++m_nesting;
        std::string text;
        if (!condition_text(rest_of_line(position), text, false))
            return;
        // Unevaluated, an #if keeps its block and #exec does nothing, yet the nesting is still
        // counted so #endif balances.
        if (!m_evaluate)
            return; // not evaluated: an #if block is kept
        int code = hadroEval(m_scratch, text);
        if (code != Ok) {
            DiagnosticScope diagnostic;
            if (diagnostics_on())
                console_printf("Error: Error in #if or #exec macro expression '%s'\n", text.c_str());
            record_error();
            end_pass();
            return;
        }
        // Only #if acts on the result: one that atof_rules reads as 0 skips the lines until #else
        // or #endif.
        if (is_if && atof_rules(m_scratch->result) == 0)
            m_skipping = true;
    }

    // Printed at once during the pass, so the text appears even if the script fails its checks
    // later.
    void Preprocessor::echo(size_t position)
    {
        std::string text;
        if (!condition_text(rest_of_line(position), text, true))
            return;
        if (text.empty())
            console_write("\n");
        else
            console_printf("%s\n", text.c_str());
    }

    void Preprocessor::exit_directive(size_t position)
    {
        // "#exit" then one character then a value: the run ends early but succeeds (-12).
        if (position + 1 < m_in.size() && !is_line_break(m_in[position])
            && !is_line_break(m_in[position + 1]))
            m_exit_with_value = true;
        // Cleared so an #exit inside an #if block is not reported as an open conditional.
        m_nesting = 0;
        m_skipping = false;
        end_pass();
    }

    void Preprocessor::list_macros()
    {
        // The seeded entries are listed too; keys are padded or cut to 30 characters, and non-text
        // values show as empty.
        for (const PairNode& node : m_macros) {
            const char* value = node.value.type == PairValue::Text ? node.value.text.c_str() : "";
            console_printf("%-30.30s\t%s\n", node.key.text.c_str(), value);
        }
        console_write("\n");
    }

    void Preprocessor::pass()
    {
        // The order matters: skipping comes first, line feeds and backslashes are handled even
        // inside quotes, and comments, blanks, macros and directives only outside them.
        while (m_pos < m_in.size() && !m_ended) {
            if (m_skipping) {
                skipping_step();
                continue;
            }
            char c = m_in[m_pos];
            if (c == '\n') {
                line_feed();
                continue;
            }
            if (c == '\\') {
                backslash();
                continue;
            }
            if (!m_in_quotes) {
                if (c == '/' && m_pos + 1 < m_in.size() && m_in[m_pos + 1] == '*') {
                    block_comment();
                    continue;
                }
                // Only the line is recorded; the "{*}" itself is still copied.
                if (c == '{' && m_in.substr(m_pos, 3) == "{*}")
                    g_expand_line = m_line + 1;
                if (is_blank(c) && blanks_before_directive()) {
                    // blanks_before_directive found a '#' after these blanks, so this loop stops
                    // inside the text.
                    while (is_blank(m_in[m_pos]))
                        ++m_pos;
                    continue;
                }
                // '#' is no word start, so a macro lookup never takes a directive's place.
                if (m_pos >= m_no_expand_until && is_word_start(c) && m_macros.count() > kBuiltinMacroCount
                    && try_macro_word())
                    continue;
                // A '#' right after one already in the output, for example one ending a macro
                // value, is copied as text.
                if (c == '#' && last_output() != '#') {
                    directive();
                    continue;
                }
            }
            append(c);
        }
        // A script of only directives, comments and blank lines thus ends empty, which checks
        // reports as PreprocessEmpty.
        trim_blanks(m_out);
    }

    // Returns the output length when all is well, else the code of the first problem in this
    // order: open conditional, stray #endif, bad escape, quotes, braces, brackets, parentheses,
    // empty output, recorded error.
    int Preprocessor::checks()
    {
        ProcessState& ps = process();
        if (!ps.cgi)
            reset_colour();
        bool balanced = m_nesting == 0 && !m_invalid_escape && m_quote_count % 2 == 0 && m_brace_balance == 0
            && m_bracket_balance == 0 && m_paren_balance == 0;
        // The usual path, with no messages and no header.
        if (m_error_line == 0 && balanced && !m_out.empty())
            return static_cast<int>(m_out.size());
        if (m_abandoned)
            return PreprocessEmpty; // its own message was printed
        std::optional<DiagnosticScope> diagnostic; // a gateway's page keeps its messages
        if (!ps.cgi)
            diagnostic.emplace();
        // In gateway mode the page needs its content header before any message.
        if (ps.cgi && !g_cgi_header_printed) {
            console_printf("%s<font color=\"grey\"><pre>", "Content-type: text/html\r\n\r\n");
            g_cgi_header_printed = true;
        }
        if (m_error_line)
            console_printf("Preprocessor error near line %li\n", m_error_line);
        if (m_nesting > 0) {
            console_printf("Error: %s near line: %li\n", kErrorTexts[1], m_directive_line);
            console_printf("       Did you intend a macro '#if' or the comment '# if' ?\n");
            return PreprocessOpenConditional;
        }
        if (m_nesting < 0) {
            console_printf("Error: %s near line: %li\n", kErrorTexts[2], m_directive_line);
            return PreprocessUnexpectedEndif;
        }
        if (m_invalid_escape) {
            console_printf("Error: %s near line %li\n", kErrorTexts[3], m_line + 1);
            return PreprocessBadEscape;
        }
        if (m_quote_count % 2 != 0) {
            console_printf("Error: %s (%li)\n", kErrorTexts[4], m_quote_count);
            return PreprocessQuoteMismatch;
        }
        if (m_brace_balance != 0) {
            if (m_error_line)
                console_printf("Error: Near line %li\n", m_error_line);
            // The most recent still-open brace, or, when none is recorded, the opening line of the
            // last brace closed.
            long open_line = m_open_brace_lines.empty() ? m_last_closed_open_line : m_open_brace_lines.back();
            console_printf("Error: %i too many %c braces\n", static_cast<int>(std::labs(m_brace_balance)),
                m_brace_balance > 0 ? '{' : '}');
            console_printf("Error: Open brace started at line %li, last closing brace at %li\n", open_line,
                m_last_close_brace_line);
            return PreprocessBraceMismatch;
        }
        if (m_bracket_balance != 0) {
            if (m_error_line)
                console_printf("Error: Near line %li\n", m_error_line);
            bool more_open = m_bracket_balance > 0;
            console_printf("Error: %i too many '%c' brackets. Missing '%c' bracket(s) near line %li\n",
                static_cast<int>(std::labs(m_bracket_balance)), more_open ? '[' : ']', more_open ? ']' : '[',
                more_open ? m_last_open_bracket_line : m_last_close_bracket_line);
            return PreprocessBracketMismatch;
        }
        if (m_paren_balance != 0) {
            if (m_error_line)
                console_printf("Error: Near line %li\n", m_error_line);
            console_printf("Error: %i too many %c brackets\n", static_cast<int>(std::labs(m_paren_balance)),
                m_paren_balance > 0 ? '(' : ')');
            return PreprocessParenthesisMismatch;
        }
        // Everything balanced yet nothing left after trimming.
        if (m_out.empty())
            return PreprocessEmpty;
        if (m_error_line) {
            console_printf("%s near line %i\n", kErrorTexts[9], static_cast<int>(m_error_line));
            return PreprocessUnhandled;
        }
        if (ps.cgi)
            console_printf("</pre>\n");
        return static_cast<int>(m_out.size());
    }

    int Preprocessor::run(std::string& script)
    {
        pass();
        // The same tests as in checks plus the abandoned state, so the optimiser sees only a
        // complete, balanced text.
        bool clean = !m_abandoned && m_error_line == 0 && m_nesting == 0 && !m_invalid_escape
            && m_quote_count % 2 == 0 && m_brace_balance == 0 && m_bracket_balance == 0
            && m_paren_balance == 0;
        if (clean && !m_out.empty()) {
            mpp::BalanceChange change;
            // A failure empties the output and marks the run abandoned, so checks returns
            // PreprocessEmpty without a message of its own.
            if (!mpp::optimise_expressions(m_scratch, m_out, change)) {
                m_abandoned = true;
                m_out.clear();
            } else {
                // The optimiser reports the bracket counts it changed, and checks judges the
                // balance after them.
                m_brace_balance += change.braces;
                m_bracket_balance += change.brackets;
            }
        }
        int code = checks();
        if (code < 0)
            return code; // the script text stays as it was
        script = std::move(m_out);
        // An early exit replaces the length with PreprocessEarlyExit, though the new text has
        // already been stored.
        return m_exit_with_value ? PreprocessEarlyExit : code;
    }

} // namespace

int preprocess(std::string& script, int evaluate_conditions, const PreprocessContext& context)
{
    // An empty script returns 0 before any scratch interpreter is built.
    if (script.empty())
        return 0;
    // The scratch interpreter for #if and #exec lives for this run only; the interpreter in use
    // and the autoexec option are put back however the run ends.
    struct Scratch {
        Interp interp;
        // Member initialisers run before the constructor body, so the interpreter in use and the
        // autoexec option are read before interp_init or the reset to 0 can change them.
        Interp* previous = process().interp;
        int saved_autoexec = options().autoexec;
        Scratch()
        {
            options().autoexec = 0; // an unknown word in #if must not start a program
            interp_init(&interp);
            register_core_commands(&interp, 0);
            set_core_variables(&interp, 0, nullptr);
        }
        ~Scratch()
        {
            // The scratch interpreter is torn down first, then the earlier interpreter and the
            // option are put back.
            interp_teardown(&interp);
            process().interp = previous;
            options().autoexec = saved_autoexec;
        }
    };
    // Held by unique_ptr so the destructor restores the process state on every way out of this
    // function.
    auto scratch = std::make_unique<Scratch>();
    return Preprocessor(script, evaluate_conditions, context, &scratch->interp).run(script);
}

const char* preprocess_error_text(int code)
{
    // Example: -4 gives "Mismatched double quotes" and 0 gives "Premature EOF"; positive codes and
    // codes below -10 give "Unknown error".
    int index = -code;
    if (index < 0 || index >= static_cast<int>(std::size(kErrorTexts)))
        return kErrorTexts[10];
    return kErrorTexts[index];
}

// The line of the last "{*}" seen outside quotes by any run, 0 if none.
long preprocessor_expand_line() { return g_expand_line; }

int prepare_script(std::string& script, std::string_view file_name)
{
    // With the option off the script is returned untouched with code 0.
    if (!options().preprocessor)
        return 0;
    PreprocessContext context;
    context.file_name = file_name;
    // The option's value doubles as the evaluate flag, so any nonzero setting evaluates #if and
    // #exec.
    int code = preprocess(script, options().preprocessor, context);
    if (code > 0 || code == PreprocessEarlyExit) // "#exit 1" ends the script early but it still runs
        number_literal_pass(script);
    return code;
}

} // namespace kesta
