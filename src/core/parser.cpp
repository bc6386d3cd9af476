/*
 * Splits a script into tokens one call at a time: next() reads the current byte and hands the work
 * to string_piece, braced_word, command or variable, each of which sets start and end around its
 * span and leaves position just past it. The type of the previous token, kept in type, decides
 * what the next byte means. A '#' is a comment only after a line end. A '{' or '"' opens a braced
 * or quoted word only when the previous token was not a variable or a command. in_quotes carries
 * an open double quote across tokens, so a quoted word broken by "$" or "[" goes on in the tokens
 * after them.
 */
#include "core/parser.h"

#include <cstring>

namespace kesta {

namespace {

// A line feed counts as blank here, so a run of blanks that holds one is reported as a line end.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

// Maps a TokenType to its enumerator name; any value outside 0 to PT_UNKNOWN gives "?".
const char* token_type_name(int type)
{
    static const char* const names[] = { "PT_ESC", "PT_STR", "PT_CMD", "PT_VAR", "PT_SEP", "PT_EOL",
        "PT_EOF", "PT_FLOAT", "PT_NONE", "PT_EXPAND", "PT_UNKNOWN" };
    return type >= 0 && type <= PT_UNKNOWN ? names[type] : "?";
}

void Parser::init(std::string_view script)
{
    text = script.data();
    position = script.data();
    // The text ends at its first NUL, as a C string would.
    const void* nul = script.empty() ? nullptr : std::memchr(script.data(), 0, script.size());
    limit = nul ? static_cast<const char*>(nul) : script.data() + script.size();
    // type starts as PT_EOL, so the first token is read as the start of a command (a '#' there is
    // a comment), and an empty text gives PT_EOF on the first call.
    start = end = nullptr;
    type = PT_EOL;
    in_quotes = 0;
    has_subscript = 0;
    subscript_start = subscript_end = nullptr;
    subscript_length = 0;
}

int Parser::next()
{
    for (;;) {
        // A parser never initialised, or one given a view with null data, has no position and
        // reports PT_EOF on every call.
        if (!position) {
            type = PT_EOF;
            return 0;
        }
        if (position >= limit) {
            // The text always ends with one EOL before EOF.
            type = (type == PT_EOL || type == PT_EOF) ? PT_EOF : PT_EOL;
            // The end token is empty: end is start - 1, so token() has length 0.
            start = position;
            end = position - 1;
            return 0;
        }
        char c = *position;
        switch (c) {
        case ' ':
        case '\t':
        case '\r': {
            // Inside an open quote, blanks belong to the word.
            if (in_quotes)
                return string_piece();
            start = position;
            bool line_end = false;
            while (position < limit && is_blank(*position)) {
                if (*position == '\n' || *position == '\r')
                    line_end = true;
                ++position;
            }
            end = position - 1;
            // For "a \n b", the run " \n " after "a" is read in one piece and gives PT_EOL, not
            // PT_SEP; a lone '\r' is a line end too.
            if (line_end)
                type = PT_EOL;
            else if (type != PT_EOL) // only overwritten: blanks right after an EOL stay EOL
                type = PT_SEP;
            return 0;
        }
        case '\n':
        case ';':
            if (in_quotes)
                return string_piece();
            // Every blank, line feed and ';' that follows is taken in, so "a;; \n b" gives one
            // PT_EOL between the two words.
            start = position;
            while (position < limit && (is_blank(*position) || *position == ';'))
                ++position;
            end = position - 1;
            type = PT_EOL;
            return 0;
        case '#':
            if (type == PT_EOL) {
                // A comment runs to the line feed; a trailing backslash does not continue it.
                while (position < limit && *position != '\n')
                    ++position;
                // The line feed is left unread, so the next pass turns it into the PT_EOL that
                // ends the comment's line.
                continue;
            }
            return string_piece();
        case '$':
            return variable();
        case '[':
            command();
            return 0;
        default:
            return string_piece();
        }
    }
}

int Parser::string_piece()
{
    int previous = type;
    // After a variable or command token, a '{' or '"' is a plain character of the same word.
    bool new_word = previous == PT_SEP || previous == PT_EOL || previous == PT_STR || previous == PT_EXPAND
        || previous == PT_ESC;
    if (new_word) {
        if (*position == '{') {
            ++position;
            if (limit - position >= 2 && position[0] == '*' && position[1] == '}') {
                position += 2;
                // A "{*}" directly followed by a space or tab is a parse error; otherwise
                // PT_EXPAND is an empty token that stands before the word it marks.
                if (position < limit && (*position == ' ' || *position == '\t'))
                    return 1; // a "{*}" followed by nothing
                start = position;
                end = position - 1;
                type = PT_EXPAND;
                return 0;
            }
            braced_word();
            return 0;
        }
        if (*position == '"') {
            // The opening quote is skipped, and in_quotes stays set until the closing quote, even
            // across the substitutions that break up the word.
            in_quotes = 1;
            ++position;
        }
    }
    start = position;
    for (;;) {
        if (position >= limit) {
            end = position - 1;
            break;
        }
        char c = *position;
        // Outside quotes, a blank or ';' ends the piece and is left for next().
        if (!in_quotes && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';')) {
            end = position - 1;
            break;
        }
        if (c == '"') {
            // For the text "" the closing quote comes first, so end is start - 1 and the token is
            // empty.
            if (in_quotes) {
                in_quotes = 0;
                end = position - 1;
                ++position;
                break;
            }
            in_quotes = 1; // the quote stays part of a bare word's token
            ++position;
            continue;
        }
        if (c == '$' || c == '[') {
            // A '$' or '[' right before a quote is kept as text; any other '$' or '[' ends the
            // piece so that next() reads the substitution, with in_quotes still set.
            if (position + 1 < limit && position[1] == '"') {
                ++position;
                continue;
            }
            end = position - 1;
            break;
        }
        if (c == '\\' && limit - position >= 2) {
            // In quotes, a backslash before one of these characters is passed together with it, so
            // an escaped quote does not close the word; before any other character only the
            // backslash is passed. Outside quotes each pair is passed whole. No escape is
            // translated.
            if (in_quotes) {
                char n = position[1];
                bool protect = n == '$' || n == '"' || n == '{' || n == '}' || n == '[' || n == '(' || n == ')'
                    || n == ']' || n == '\\' || n == ' ';
                position += protect ? 2 : 1;
            } else {
                position += 2;
            }
            continue;
        }
        ++position;
    }
    // Every bare or quoted piece is PT_ESC; only a braced word is PT_STR.
    type = PT_ESC;
    return 0;
}

void Parser::braced_word()
{
    start = position;
    int depth = 1;
    bool quoted = false;
    while (position < limit) {
        char c = *position;
        if (c == '\\' && position + 1 < limit) {
            position += 2; // a pair, or an escaped character: neither counts
            continue;
        }
        // A double quote opens a stretch in which braces are not counted, so in {a "}" b} the word
        // ends at the last brace.
        if (c == '"' && !(position > text && position[-1] == '\\')) {
            quoted = !quoted;
        } else if (c == '}' && !quoted) {
            if (--depth == 0)
                break;
        } else if (c == '{' && !quoted) {
            ++depth;
        }
        ++position;
    }
    end = position - 1;
    if (position < limit)
        ++position; // the closing brace; an unclosed brace takes the rest of the text
    type = PT_STR;
}

void Parser::command()
{
    ++position;
    start = position;
    // brackets counts the '[' still open outside braces and deepest records the most reached: "[a
    // [b [c]]]" gives 3, kept in bracket_nesting.
    int brackets = 1;
    int deepest = 1;
    int braces = 0;
    bool quoted = false;
    while (position < limit) {
        char c = *position;
        // Quotes toggle even inside braces, braces are counted only outside quotes, and brackets
        // count only outside braces, so "[x {]}]" closes at the last ']'.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '[' && braces == 0) {
            if (++brackets > deepest)
                deepest = brackets;
        } else if (c == ']' && braces == 0) {
            if (--brackets == 0)
                break;
        } else if (c == '\\') {
            // A backslash skips the byte after it; a backslash at the very end is taken into the
            // token and ends the scan.
            if (position + 1 >= limit) {
                ++position;
                break;
            }
            ++position;
        } else if (c == '{' && !quoted) {
            ++braces;
        } else if (c == '}' && !quoted && braces > 0) {
            --braces;
        }
        ++position;
    }
    // An unclosed '[' takes the rest of the text as its command, and no error is given.
    end = position - 1;
    if (position < limit && *position == ']')
        ++position;
    bracket_nesting = deepest;
    type = PT_CMD;
}

int Parser::variable()
{
    const char* dollar = position;
    ++position;
    start = position;
    // The subscript fields are reset first, so a variable without a subscript never shows the
    // previous token's.
    has_subscript = 0;
    subscript_start = subscript_end = nullptr;
    subscript_length = 0;
    // Extra '$' signs stay in the token: "$$x" gives a PT_VAR whose text is "$x".
    while (position < limit && *position == '$')
        ++position;
    // A '(' or ')' right after the dollars is a parse error.
    if (position < limit && (*position == '(' || *position == ')'))
        return 1;
    if (limit - position >= 2 && position[0] == ':' && position[1] == ':')
        position += 2;
    int braces = 0;
    bool braced_end = false;
    while (position < limit) {
        char c = *position;
        // A '{' anywhere in the name opens a braced part, which can nest and ends the name at its
        // matching '}'; the braces stay in the token, so "${a b}" gives "{a b}".
        if (braces > 0) {
            if (c == '}') {
                if (--braces == 0) {
                    end = position;
                    ++position;
                    braced_end = true;
                    break;
                }
            } else if (c == '{') {
                ++braces;
            }
            ++position;
            continue;
        }
        if (c == '{') {
            ++braces;
            ++position;
            continue;
        }
        if (is_variable_name_char(c)) {
            ++position;
            continue;
        }
        // "::" joins the parts of a name, but not when a third ':' follows it.
        if (c == ':' && position + 1 < limit && position[1] == ':' && !(position + 2 < limit && position[2] == ':')) {
            position += 2;
            continue;
        }
        break;
    }
    if (braces > 0)
        return 1; // "${" without its "}"
    // With no name after it, the '$' is a one-character PT_STR, as in "$ x".
    if (position == start) {
        start = dollar; // a lone "$"
        end = dollar;
        type = PT_STR;
        return 0;
    }
    if (!braced_end)
        end = position - 1;
    type = PT_VAR;
    // A '(' right after the name opens a subscript that ends at its matching ')': "$a(b(c))" gives
    // the subscript "b(c)" with length 4, and position moves past it. Without a matching ')' there
    // is no subscript, and the '(' is left for the next token.
    if (position < limit && *position == '(') {
        int depth = 0;
        for (const char* p = position; p < limit; ++p) {
            if (*p == '(') {
                ++depth;
            } else if (*p == ')' && --depth == 0) {
                has_subscript = 1;
                subscript_start = position + 1;
                subscript_end = p;
                subscript_length = static_cast<int>(p - position - 1);
                position = p + 1;
                break;
            }
        }
    }
    return 0;
}

} // namespace kesta
