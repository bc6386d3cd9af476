// The three other list splitters. Each keeps its own edge behaviour (tabs, bytes glued to a
// closing brace or quote, empty groups) because the commands that read with it rely on it.
#include "core/lists.h"

namespace kesta {

namespace {

bool is_list_blank(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }
bool is_tab_or_space(char c) { return c == '\t' || c == ' '; }
// A byte the splitter behind foreach treats as plain text in every state.
bool is_ordinary(char c)
{
    return c != '"' && c != '{' && c != '}' && c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

std::string_view until_nul(std::string_view text)
{
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

void trim_tabs_and_spaces(std::string& text)
{
    while (!text.empty() && is_tab_or_space(text.back()))
        text.pop_back();
}

// The splitter behind foreach, lindex and llength. A tab between words is dropped rather than
// taken as a separator, a byte glued to a closing brace or quote joins the element, and an
// empty group between separators is kept as a null element.
template <class Out>
int split_ex(std::string_view text, Out& out, bool* quote_newline, bool count_only, bool keep_empty, size_t only,
             int enough, bool appending = false)
{
    if (quote_newline)
        *quote_newline = false;
    if (!count_only && !appending && !out.empty())
        return 0; // the holder must come empty
    text = until_nul(text);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_list_blank(text[begin]))
        ++begin;
    while (end > begin && is_list_blank(text[end - 1]))
        --end;

    int count = 0;
    int depth = 0;
    bool quoted = false;
    char previous = '\0';
    bool pending_split = false;
    std::string element;
    bool have_element = false; // a missing element is emitted as a null one
    bool fresh = true;
    bool quote_closed = false;
    bool braced = false;

    // Whether the element being read is wanted in `out` (all, or the one asked for).
    auto building = [&] { return !count_only && (only == kEveryElement || static_cast<size_t>(count) == only); };
    auto emit = [&] {
        if (building())
            out.push_back(std::move(element));
        ++count;
        element.clear();
        have_element = false;
    };
    auto reset = [&] {
        pending_split = false;
        quote_closed = false;
        braced = false;
        fresh = true;
        previous = ' ';
    };

    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c == '\t' && depth == 0 && !quoted)
            continue; // neither separates nor joins; the previous byte stays
        if (!quoted && c == '\r' && i + 1 < end && text[i + 1] == '\n')
            c = text[++i]; // a CRLF counts as its LF

        if (c == '"' && depth == 0) {
            quoted = !quoted;
            if (!quoted) {
                quote_closed = true;
                if (quote_newline && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n'))
                    *quote_newline = true;
            }
        }
        bool blank = c == ' ' || c == '\r' || c == '\n';
        if (!quoted) {
            if (c == '{') {
                if (++depth == 1)
                    braced = true;
            } else if (c == '}') {
                if (depth-- == 1)
                    braced = true;
            } else if (blank && depth == 0 && previous != ' ' && previous != '\r' && previous != '\n') {
                pending_split = true;
            }
        }

        if (!quoted && (c == '\n' || c == '\r')) {
            if (depth == 0 && previous != '\0' && previous != ' ') {
                if (count_only || have_element || keep_empty)
                    emit();
                if (count >= enough)
                    return count;
                reset();
                continue;
            }
            if (depth > 0) {
                if (building())
                    element += c;
                have_element = true;
                fresh = false;
                previous = '\0';
                continue;
            }
        }

        if (keep_empty && (quote_closed || braced))
            fresh = false;
        if (!pending_split || previous == ' ') {
            bool skip = (c == '"' && depth == 0) || (c == '{' && depth <= 1) || (c == '}' && depth <= 0)
                || (blank && depth == 0 && !quoted);
            if (!skip) {
                have_element = true;
                fresh = false;
                // A run of bytes with no meaning to the splitter joins the element as it is:
                // byte by byte they would change nothing but the last byte seen.
                size_t run = i + 1;
                if (is_ordinary(c))
                    while (run < end && is_ordinary(text[run]))
                        ++run;
                if (building())
                    element.append(text.data() + i, run - i);
                if (run > i + 1) {
                    i = run - 1;
                    c = text[i];
                }
            }
        } else {
            emit(); // in its current state, a missing element as a null one
            if (count >= enough)
                return count;
            reset();
        }
        previous = c;
    }
    if (have_element || (keep_empty && !fresh))
        emit();
    return count;
}

} // namespace

int split_list_ex(std::string_view text, std::vector<std::string>& out, bool* quote_newline, bool count_only,
                  bool keep_empty, size_t only, int enough)
{
    return split_ex(text, out, quote_newline, count_only, keep_empty, only, enough);
}


int split_list_ex(std::string_view text, ListElements& out, bool* quote_newline, bool keep_empty)
{
    if (!out.empty())
        return 0; // the holder must come empty
    out.reserve_for(text);
    // Plain words are cut out directly up to the first element with a byte that needs the
    // splitter; it goes on from there as it would from the start of a text.
    size_t rest = cut_plain_words(text, out, false);
    int count = static_cast<int>(out.size());
    if (quote_newline)
        *quote_newline = false;
    if (rest < text.size())
        count += split_ex(text.substr(rest), out, quote_newline, false, keep_empty, kEveryElement, INT_MAX, true);
    out.trim_reserve();
    return count;
}

int split_list_loose(std::string_view text, std::vector<std::string>& out, bool count_only)
{
    if (!count_only && !out.empty())
        return 0; // the holder must come empty
    text = until_nul(text);
    int count = 0;
    std::string element;
    // Elements are trimmed of trailing tabs and spaces and kept only when something is left.
    auto finish = [&] {
        trim_tabs_and_spaces(element);
        if (!element.empty()) {
            ++count;
            if (!count_only)
                out.push_back(element);
        }
        element.clear();
    };

    size_t i = 0;
    size_t n = text.size();
    while (i < n && is_tab_or_space(text[i]))
        ++i;
    while (i < n) {
        char c = text[i];
        if (c == '"') {
            finish();
            size_t close = text.find('"', i + 1); // no escapes inside quotes
            size_t stop = close == std::string_view::npos ? n : close;
            std::string_view group = text.substr(i + 1, stop - i - 1);
            if (!group.empty()) { // kept unchanged, blanks included
                ++count;
                if (!count_only)
                    out.emplace_back(group);
            }
            i = stop + 1;
            continue;
        }
        if (c == '{') {
            finish();
            int depth = 1;
            size_t j = i + 1;
            for (; j < n; ++j) {
                if (text[j] == '{')
                    ++depth;
                else if (text[j] == '}' && --depth == 0)
                    break;
            }
            element.assign(text.substr(i + 1, j - i - 1)); // inner braces stay
            finish();
            i = j + 1;
            continue;
        }
        if (c == '\n' || c == '\t' || c == ' ' || (c == '\r' && i + 1 < n && text[i + 1] == '\n')) {
            finish();
            i += c == '\r' ? 2 : 1;
            continue;
        }
        element += c; // a lone CR and backslashes are ordinary bytes
        ++i;
    }
    finish();
    return count;
}

// Reads struct member definitions: one record a line, and a top-level braced group is a
// record of its own.
int split_records(std::string_view text, std::vector<std::string>& out)
{
    if (!out.empty())
        return 0; // the holder must come empty
    text = until_nul(text);
    int count = 0;
    int depth = 0;
    std::string record;
    auto finish = [&] {
        trim_tabs_and_spaces(record);
        if (!record.empty()) {
            out.push_back(record);
            ++count;
        }
        record.clear();
    };

    size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (depth == 0) {
            if (c == '\n' || (c == '\r' && i + 1 < n && text[i + 1] == '\n')) {
                if (c == '\r')
                    ++i;
                finish();
                continue;
            }
            if (c == '{') {
                finish();
                depth = 1;
                continue;
            }
            if (c == '}') { // a stray closing brace only ends the record
                finish();
                continue;
            }
            if (record.empty() && is_tab_or_space(c))
                continue; // blanks at the start of a record
            record += c;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            finish();
            continue;
        }
        if (record.empty() && is_tab_or_space(c))
            continue;
        record += c;
    }
    finish();
    return count;
}

} // namespace kesta
