// List commands: building, reading and changing list strings. Each command splits its list
// with its own splitter and writes its result with its own element rule; those pairings are
// what scripts see at the edges (tabs, empty groups, braces glued to words), so they are kept
// command by command rather than unified.

#include "commands/list.h"

#include "commands/registry.h"
#include "core/list_form.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "core/random.h"
#include "incw/console.h"
#include "incw/strings.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace kesta {

namespace {

    // The answer of lsearch when nothing matches or the list word is empty. With -all, an empty
    // set of matches gives "{}" instead.
    constexpr std::string_view kNotFound = "-1";

    // Case-insensitive prefix test: "END-2" and "Endx" both begin with "end".
    bool starts_with_nocase(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
    }


    // Only the space byte counts here; the SpaceOnly rule braces on it, while the other rule
    // defers to has_blank.
    bool has_space(std::string_view text) { return text.find(' ') != std::string_view::npos; }

    // Byte-wise order of unsigned bytes, optionally with ASCII letters folded to lower case.
    int compare_bytes(std::string_view a, std::string_view b, bool nocase)
    {
        if (!nocase)
            return a.compare(b); // memcmp's order: unsigned bytes
        // With folding, "Apple" and "apple" compare equal. When one text is a prefix of the other,
        // the shorter sorts first, so "ab" comes before "abc".
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            auto x = static_cast<unsigned char>(lower_char(a[i]));
            auto y = static_cast<unsigned char>(lower_char(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }

    // The element rules of the list builders that do not use list_join.
    enum class Braces { SpaceOrTab, SpaceOnly };

    // Writes one element of a space-separated list. An empty element becomes "{}" so the next
    // split still sees it, and an element the rule finds a blank in is wrapped whole, "a b"
    // becoming "{a b}". Nothing inside the element is escaped.
    void append_element(std::string& out, std::string_view element, Braces rule)
    {
        if (element.empty()) {
            out += "{}";
            return;
        }
        bool wrap = rule == Braces::SpaceOrTab ? has_blank(element) : has_space(element);
        if (wrap)
            out += '{';
        out += element;
        if (wrap)
            out += '}';
    }

    // Cuts trailing space bytes only; tabs and other blanks stay.
    std::string_view trim_right_spaces(std::string_view text)
    {
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    }

    // ---------------------------------------------------------------------------------------------

    int kestaCommandList(Interp* interp, int argc, char** argv, void*)
    {
        // list_join decides the quoting of every argument; no arguments give an empty result.
        set_result(interp, argc > 1 ? list_join(argc - 1, argv + 1) : std::string());
        return Ok;
    }

    int kestaCommandLLength(Interp* interp, int argc, char** argv, void*)
    {
        std::shared_ptr<const ListElements> holder;
        // value_list may hand back elements already kept with the word's value; holder keeps them
        // alive while size() is read.
        set_result_int(interp, static_cast<long long>(
            value_list(word_value(interp, argc, argv, 1), Splitter::Extended, holder).size()));
        return Ok;
    }

    // An index word of lindex is numeric when it holds only digits, signs and points, with at
    // most one point after its first byte.
    bool is_index_text(std::string_view text)
    {
        // "1.5" and "-3" pass, and "1.2.3" does not. A point as the first byte is not counted, so
        // ".5.5" passes with its second point. The empty test guards begin() + 1.
        if (!is_loose_numeric(text))
            return false;
        return text.empty() || std::count(text.begin() + 1, text.end(), '.') <= 1;
    }

    // A text of fewer than two elements answers any index with itself, its outer braces removed:
    // everything up to the first '{' goes, and the text ends before the last brace after it when
    // that brace closes.
    std::string_view without_outer_braces(std::string_view text)
    {
        // "x {a b} y" gives "a b", "{a}" gives "a", and "abc" comes back unchanged. When the last
        // brace after the first '{' is another '{', the text keeps everything after the first '{'.
        size_t open = text.find('{');
        if (open == std::string_view::npos)
            return text;
        std::string_view rest = text.substr(open + 1);
        size_t last = rest.find_last_of("{}");
        if (last != std::string_view::npos && rest[last] == '}')
            rest = rest.substr(0, last);
        return rest;
    }

    int lindex_quote_error(Interp* interp, char** argv)
    {
        // Used wherever a split reports a quoted element followed by "\r\n". The result is set to
        // "0" after the report, and the command returns Error.
        report_error(interp, "%s: List element in quotes followed by \"\\r\\n\" instead of space\n", argv[0]);
        set_result(interp, "0");
        return Error;
    }

    int kestaCommandLIndex(Interp* interp, int argc, char** argv, void*)
    {
        Value list_value = word_value(interp, argc, argv, 1);
        std::string_view list = list_value;
        // lindex with no index answers the list word itself; otherwise it walks one level per
        // index. A non-plain index word is a list of indexes, so "lindex L {1 2}" walks like
        // "lindex L 1 2". An index outside a level gives an empty result and Ok.
        if (argc == 2) {
            set_result(interp, list_value);
            return Ok;
        }
        // The list word's elements are kept with its value: an unchanged list is split once.
        std::shared_ptr<const ListElements> holder;
        bool quote_newline = false;
        auto top_elements = [&]() -> const ListElements& {
            return value_list(list_value, Splitter::Extended, holder, &quote_newline);
        };
        std::vector<std::string> elements;
        std::string_view first_index = argv[2];
        // The "end" form is recognised only as the first index word and returns at once from the
        // top level; index words after it are not applied. "end-1" on "a b c" selects 2 - 1 = 1,
        // "b", and "end-9" clamps to 0, "a".
        if (starts_with_nocase(first_index, "end")) {
            const ListElements& all = top_elements();
            if (quote_newline)
                return lindex_quote_error(interp, argv);
            auto count = static_cast<long long>(all.size());
            if (count < 1) {
                set_result(interp, "");
                return Ok;
            }
            long long last = count - 1;
            long long selected = last;
            if (first_index.size() > 3 && first_index[3] == '-') {
                // The bound passed with the number keeps last - n from overflowing. A word after
                // "end-" that is not an integer in range is an error.
                CheckedInteger n = read_checked(first_index.substr(4), last - INT64_MAX);
                if (!n.ok)
                    return report_error(interp, "%s: Integer '%s' out of range\n", argv[0], argv[2]);
                selected = std::clamp<long long>(last - n.value, 0, last);
            }
            set_result(interp, std::string_view(all[static_cast<size_t>(selected)]));
            return Ok;
        }

        // The element reached so far: a view of the list word's kept elements, or read out of
        // the element before it.
        std::string owned;
        std::string_view current = list;
        // While `current` is an element of the list word's kept elements: which one, and the
        // form that keeps them (and, split once, that element's own elements).
        const ListForm* form = nullptr;
        size_t top_index = 0;
        std::shared_ptr<const ListForm::ElementList> nested;
        std::vector<std::string> indexes;
        for (int a = 2; a < argc; ++a) {
            // The usual index word, a plain decimal, is a list of itself alone.
            std::int64_t plain_index = 0;
            bool plain = read_plain_decimal(argv[a], plain_index);
            size_t index_count = 1;
            if (!plain) {
                indexes.clear();
                int count = split_list_ex(argv[a], indexes, &quote_newline, false, true);
                if (quote_newline)
                    return lindex_quote_error(interp, argv);
                // An index word that splits into nothing answers the whole list word, whatever
                // level had been reached.
                if (count < 1) {
                    set_result(interp, list);
                    return Ok;
                }
                // Only the first index of a word is checked this way; any later ones go through
                // atol64 as they are.
                if (!is_index_text(indexes[0])) {
                    set_result(interp, "");
                    return Error;
                }
                index_count = indexes.size();
            }
            for (size_t k = 0; k < index_count; ++k) {
                long long index = plain ? plain_index : atol64(indexes[k]);
                // A level whose text had no '{' and fewer than two elements leaves current on the
                // list word's own bytes. The next index word then starts again from the top.
                if (current.data() == list.data()) { // still the list word itself
                    const ListElements& all = top_elements();
                    // A level of fewer than two elements answers with its own text without outer
                    // braces, whatever index is asked.
                    if (all.size() < 2) {
                        current = without_outer_braces(current);
                        break;
                    }
                    // The quote check comes after the fewer-than-two test, so a text of one such
                    // element still answers itself.
                    if (quote_newline)
                        return lindex_quote_error(interp, argv);
                    if (index < 0 || index >= static_cast<long long>(all.size())) {
                        current = {};
                        break;
                    }
                    current = all[static_cast<size_t>(index)]; // the holder keeps it
                    // Remembering the form and position lets the next index reach this element's
                    // own elements through element_list, split once and kept, instead of splitting
                    // its text again.
                    form = list_form(list_value, Splitter::Extended);
                    top_index = static_cast<size_t>(index);
                    continue;
                }
                if (form) { // an element of the word's list: its elements are kept too
                    nested = element_list(*form, top_index);
                    form = nullptr;
                    const ListElements& inner = nested->elements;
                    if (inner.size() < 2) {
                        current = without_outer_braces(current);
                        break;
                    }
                    if (nested->quote_newline)
                        return lindex_quote_error(interp, argv);
                    if (index < 0 || index >= static_cast<long long>(inner.size())) {
                        current = {};
                        break;
                    }
                    current = inner[static_cast<size_t>(index)]; // `nested` keeps it
                    continue;
                }
                // From the third level on, and for elements that are not kept, the text is
                // measured and split here.
                if (!list_length_at_least(current, 2)) {
                    current = without_outer_braces(current);
                    break;
                }
                elements.clear();
                // Only the element asked for is read out (none for an index below 0); without a
                // quote in the text the reading stops there, as nothing after it can matter.
                size_t wanted = index < 0 ? kEveryElement - 1 : static_cast<size_t>(index);
                int enough = INT_MAX;
                if (index >= 0 && index < INT_MAX && current.find('"') == std::string_view::npos)
                    enough = static_cast<int>(index) + 1;
                // elements[0] receives the one element asked for, so the returned count, not the
                // vector's size, is compared with the index. For index 2 in "a b c d", enough is 3
                // and the split stops after "c".
                int count = split_list_ex(current, elements, &quote_newline, false, true, wanted, enough);
                if (quote_newline)
                    return lindex_quote_error(interp, argv);
                if (index < 0 || index >= count) {
                    current = {};
                    break;
                }
                // current now views owned. The next level's split reads current before owned is
                // overwritten with that level's element.
                owned = std::move(elements[0]);
                current = owned;
            }
        }
        // When the answer is the element held in owned, it is moved into the result. A view into
        // the list word or into kept elements is copied.
        if (current.data() == owned.data() && current.size() == owned.size())
            interp->result = std::move(owned);
        else
            set_result(interp, current);
        return Ok;
    }

    int kestaCommandLRange(Interp* interp, int argc, char** argv, void*)
    {
        long long first = atol64(argv[2]);
        // An empty list word answers "{}", not an empty string, whatever the indexes.
        if (!*argv[1]) {
            set_result(interp, "{}");
            return Ok;
        }
        std::shared_ptr<const ListElements> holder; // an unchanged list is not split again
        const ListElements& elements = value_list(word_value(interp, argc, argv, 1), Splitter::Plain, holder);
        long long count = static_cast<long long>(elements.size());
        std::string_view last_text = argv[3];
        long long last;
        // Only lower-case "end" is recognised here, unlike lreplace, and "end-N" stops at 0. On "a
        // b c d", the indexes 1 end-1 give last 2 and the result "b c".
        if (last_text.starts_with("end")) {
            last = count - 1;
            if (last_text.size() > 3 && last_text[3] == '-')
                last = std::max<long long>(count - 1 - atol64(last_text.substr(4)), 0);
        } else {
            last = atol64(last_text);
        }
        // A negative first or a last past the end is an error. A first after last, or an empty
        // list, returns Ok with the result untouched.
        if (first < 0 || last + 1 > count)
            return report_error(interp, "%s: Invalid range value in %lli %lli\n", argv[0], first, last);
        if (count < 1 || first > last)
            return Ok; // the result is left as it was
        std::string out;
        for (long long i = first; i <= last; ++i) {
            if (i > first)
                out += ' ';
            // An element split as "{}" is passed empty so append_element writes it back as "{}".
            // Other elements go through the SpaceOrTab rule.
            append_element(out,
                elements[static_cast<size_t>(i)] == "{}" ? "" : elements[static_cast<size_t>(i)],
                Braces::SpaceOrTab);
        }
        interp->result = std::move(out);
        // The selected elements, as split, are kept with the result so a later split of that exact
        // result can reuse them.
        if (forms_enabled())
            keep_joined_list(interp->result,
                std::make_shared<ListElements>(elements.begin() + first, elements.begin() + last + 1));
        return Ok;
    }

    // lreplace's index reader: "end" (any case) is the last index, 'end-N' counts back from it
    // (not below 0), other words beginning with "end" are 0; false for a number out of range.
    bool lreplace_index(std::string_view text, long long last_index, long long& index)
    {
        CheckedInteger number;
        if (!starts_with_nocase(text, "end"))
            number = read_checked(text);
        else if (text.size() == 3)
            number.value = last_index;
        else if (text[3] == '-' && text.size() > 4) {
            number = read_checked(text.substr(4), last_index - INT64_MAX); // last_index - N stays in range
            // With last index 4, "end-2" gives 2 and "end-9" gives 0.
            number.value = std::max<long long>(last_index - number.value, 0);
        }
        index = number.value;
        return number.ok;
    }

    int kestaCommandLReplace(Interp* interp, int argc, char** argv, void*)
    {
        // The list, first and last are all needed to know what to replace.
        if (argc < 4)
            return wrong_args(interp, argc, argv);
        std::vector<std::string> elements;
        // count sets what "end" means and how many elements exist after the replaced run.
        long long count = split_list(argv[1], elements);
        long long first = 0, last = 0;
        for (int i : { 2, 3 })
            if (!lreplace_index(argv[i], count - 1, i == 2 ? first : last))
                return report_error(interp, "%s: Integer '%s' out of range\n", argv[0], argv[i]);
        // A negative first is read as 0.
        first = std::max<long long>(first, 0);
        // Empty elements are written "{}" everywhere below so that they survive the next split.
        if (!*argv[1]) {
            // With an empty list, only first 0 is accepted and last is not checked. The result is
            // just the new words.
            if (first != 0)
                return report_error(interp, "%s: List doesn't contain element %lli\n", argv[0], first);
            std::string out;
            for (int i = 4; i < argc; ++i) {
                if (i > 4)
                    out += ' ';
                append_element(out, argv[i], Braces::SpaceOrTab);
            }
            interp->result = std::move(out);
            return Ok;
        }
        if (first > last)
            return report_error(interp, "%s: Error, start index > end index\n", argv[0]);
        if (count < 1)
            return report_error(interp, "%s: Failed to process arguments\n", argv[0]);

        std::string out;
        bool new_elements = argc > 4;
        // The elements before first are joined by list_join, up to the whole list when first is
        // past the end. "lreplace {a b} 5 5 X" therefore gives "a b X".
        if (first > 0) {
            out = list_join(elements, static_cast<int>(std::min(first, count)));
            if (new_elements)
                out += ' ';
        }
        // "lreplace {a b c d} 1 2 X" gives "a", then "X", then "d": "a X d".
        for (int i = 4; i < argc; ++i) {
            if (i > 4)
                out += ' ';
            append_element(out, argv[i], Braces::SpaceOrTab);
        }
        if (last < count - 1) { // a last index past the end leaves nothing after it
            out += ' ';
            for (long long i = last + 1; i < count; ++i) {
                if (i > last + 1)
                    out += ' ';
                append_element(out, elements[static_cast<size_t>(i)], Braces::SpaceOrTab);
            }
        }
        out.resize(trim_right_spaces(out).size());
        interp->result = std::move(out);
        // The kept elements are the same three runs as the text: those before first, the new words
        // as given, and those after last.
        if (forms_enabled()) {
            auto kept = std::make_shared<ListElements>();
            if (first > 0)
                kept->append(elements.begin(), elements.begin() + std::min(first, count));
            for (int i = 4; i < argc; ++i)
                kept->emplace_back(argv[i]);
            if (last < count - 1)
                kept->append(elements.begin() + last + 1, elements.end());
            keep_joined_list(interp->result, std::move(kept));
        }
        return Ok;
    }

    int kestaCommandLReverse(Interp* interp, int, char** argv, void*)
    {
        std::vector<std::string> elements;
        split_list(argv[1], elements);
        std::string out;
        // The elements are written from last to first with the SpaceOrTab rule; the reversed
        // elements are then kept with the result.
        for (size_t i = elements.size(); i-- > 0;) {
            append_element(out, elements[i], Braces::SpaceOrTab);
            if (i > 0)
                out += ' ';
        }
        interp->result = std::move(out);
        if (forms_enabled())
            keep_joined_list(interp->result, std::make_shared<ListElements>(elements.rbegin(), elements.rend()));
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // lsearch

    struct SearchOptions {
        // glob is on by default and -exact turns it off. sort sorts the searched part before
        // searching, inline answers elements instead of positions, all collects every match, and
        // start is the first position looked at.
        bool glob = true;
        bool sort = false;
        bool decreasing = false;
        bool negate = false;
        bool nocase = false;
        bool inline_elements = false;
        bool all = false;
        long long start = 0;
    };

    bool element_matches(std::string_view element, std::string_view pattern, const SearchOptions& options)
    {
        // Glob patterns go through wildcard_match with the same case flag; otherwise the whole
        // text must be equal, folded when nocase is set.
        if (options.glob)
            return wildcard_match(element, pattern, options.nocase);
        return options.nocase ? equal_nocase(element, pattern) : element == pattern;
    }

    // Searches the elements from the start index on; writes the result as lsearch gives it.
    std::string search_elements(const ListElements& given, std::string_view pattern, const SearchOptions& options)
    {
        // Positions answered are positions in the searched order, so with -sort they refer to the
        // sorted sequence, not the list. A start past the end is pulled back to the last element,
        // which is then the only one searched.
        auto count = static_cast<long long>(given.size());
        if (count < 1)
            return std::string(kNotFound);
        long long start = std::min(options.start, count - 1);
        std::vector<std::string_view> sorted;
        if (options.sort) {
            sorted.assign(given.begin(), given.end());
            bool nocase = options.nocase, decreasing = options.decreasing;
            // Only elements from start on are sorted; earlier ones keep their places and are never
            // looked at. The sort is stable, so equal elements keep list order.
            std::stable_sort(sorted.begin() + start, sorted.end(), [&](std::string_view a, std::string_view b) {
                int order = compare_bytes(a, b, nocase);
                return decreasing ? order > 0 : order < 0;
            });
        }
        std::string collected;
        // Room for any 64-bit decimal with its sign; write_int returns how many bytes it wrote.
        char number[24];
        for (long long i = start; i < count; ++i) {
            std::string_view element = options.sort ? sorted[static_cast<size_t>(i)] : given[static_cast<size_t>(i)];
            // With -not, an element is taken when it does not match.
            if (element_matches(element, pattern, options) == options.negate)
                continue;
            if (!options.all) {
                if (options.inline_elements)
                    return element.empty() ? std::string("{}") : std::string(element);
                return std::string(number, write_int(number, i));
            }
            if (options.inline_elements)
                append_element(collected, element, Braces::SpaceOnly);
            else
                collected.append(number, write_int(number, i));
            // Every collected item gets a space after it, and the trailing one is trimmed at the
            // end. "a b a" with pattern a and -all gives "0 2", and no match gives "{}".
            collected += ' ';
        }
        if (!options.all)
            return std::string(kNotFound);
        collected.resize(trim_right_spaces(collected).size());
        return collected.empty() ? std::string("{}") : collected;
    }

    int kestaCommandLSearch(Interp* interp, int argc, char** argv, void*)
    {
        SearchOptions options;
        int option_words = 0;
        // Every word is looked at, the list and the pattern too: they are found by position after
        // the options are counted, so a pattern beginning with "-" is taken for an option.
        for (int i = 1; i < argc; ++i) {
            std::string_view word = word_text(interp, argv, i); // the list's length is known
            // Options match in any case. "-sorted", "-increasing", "-integer", "-real" and
            // "-ascii" are accepted and change nothing.
            if (equal_nocase(word, "-glob"))
                options.glob = true;
            else if (equal_nocase(word, "-exact"))
                options.glob = false;
            else if (equal_nocase(word, "-sort"))
                options.sort = true;
            else if (equal_nocase(word, "-sorted") || equal_nocase(word, "-increasing"))
                ;
            else if (equal_nocase(word, "-decreasing"))
                options.decreasing = true;
            else if (equal_nocase(word, "-not"))
                options.negate = true;
            else if (equal_nocase(word, "-start") && i + 1 < argc) {
                std::string_view value = argv[++i];
                // A -start value beginning with '-' is refused. Other values go through atol64,
                // and results below zero become 0.
                if (value.starts_with('-'))
                    return report_error(interp, "%s: %s argument -start '%s'\n", argv[0], "Invalid", argv[i]);
                options.start = std::max<long long>(atol64(value), 0);
                // -start counts its value word as an option word too, so the value is not taken
                // for the list or the pattern.
                ++option_words;
            } else if (equal_nocase(word, "-nocase"))
                options.nocase = true;
            else if (equal_nocase(word, "-integer") || equal_nocase(word, "-real")
                || equal_nocase(word, "-ascii"))
                ;
            else if (equal_nocase(word, "-inline"))
                options.inline_elements = true;
            else if (equal_nocase(word, "-all"))
                options.all = true;
            else if (word.starts_with('-'))
                return report_error(interp, "%s: Unhandled option '%s'\n", argv[0], argv[i]);
            else
                continue;
            ++option_words;
        }
        // The list is taken to be the word right after as many words as were counted as options,
        // so options must come before it.
        int list_word = 1 + option_words;
        // An empty list word answers "-1" before the word count is checked.
        if (list_word < argc && !*argv[list_word]) {
            set_result(interp, kNotFound);
            return Ok;
        }
        // Exactly two words besides the options, the list and the pattern, must remain.
        if (argc - 1 - option_words != 2)
            return report_error(interp, "%s: Search arg is missing\n", argv[0]);
        std::shared_ptr<const ListElements> holder;
        const ListElements& elements
            = value_list(word_value(interp, argc, argv, list_word), Splitter::Extended, holder);
        interp->result = search_elements(elements, word_text(interp, argv, list_word + 1), options);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // lsort

    enum class SortBy { Bytes, NoCase, Integer, Real };

    int kestaCommandLSort(Interp* interp, int argc, char** argv, void*)
    {
        bool descending = false, nocase = false, integer = false, real = false;
        // Words after the list choose the order, and unknown words are ignored. -integer wins over
        // -real, which wins over -nocase; -descending and -decreasing mean the same.
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (equal_nocase(word, "-descending") || equal_nocase(word, "-decreasing"))
                descending = true;
            else if (equal_nocase(word, "-nocase"))
                nocase = true;
            else if (equal_nocase(word, "-integer"))
                integer = true;
            else if (equal_nocase(word, "-real"))
                real = true;
        }
        SortBy by = integer ? SortBy::Integer : real ? SortBy::Real : nocase ? SortBy::NoCase : SortBy::Bytes;

        // The list's elements, kept with its value when they are read again unchanged (the form
        // keeps empty groups, which this split drops: a list with one splits here).
        std::string_view list = argv[1];
        const Value* value = word_ref(interp, argv, 1);
        // If argv[1] names a variable, its value is sorted rather than the word itself, so "lsort
        // a" sorts a's value when a exists.
        if (Var* var = kestaGetVar(interp, list)) {
            list = var_value(interp, var);
            value = plain_value_ref(interp, var);
        }
        std::shared_ptr<const ListElements> kept;
        // Kept elements are used only with forms enabled and only when none is empty; otherwise
        // the text is split again.
        if (value && forms_enabled()) {
            value_list(*value, Splitter::Extended, kept);
            if (std::any_of(kept->begin(), kept->end(), [](std::string_view e) { return e.empty(); }))
                kept.reset();
        }
        ListElements split;
        if (!kept)
            split_list_ex(list, split);
        const ListElements& elements = kept ? *kept : split;
        size_t count = elements.size();
        if (count < 1) {
            set_result(interp, "");
            return Ok;
        }
        // Sort positions by precomputed keys: numbers are read once per element, not per comparison.
        std::vector<size_t> order(count);
        std::iota(order.begin(), order.end(), size_t { 0 });
        // Descending swaps the arguments of the same less-than, so the sort stays stable both
        // ways: equal keys keep list order.
        auto sort_by = [&](auto less) {
            if (descending)
                std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(b, a); });
            else
                std::stable_sort(order.begin(), order.end(), less);
        };
        if (by == SortBy::Integer) {
            std::vector<std::int64_t> keys(count);
            for (size_t i = 0; i < count; ++i)
                keys[i] = atol64(elements[i]);
            // "10 9 -1" with -integer sorts by 10, 9 and -1 and gives "-1 9 10". Compared as
            // bytes, the same list gives "-1 10 9".
            sort_by([&](size_t a, size_t b) { return keys[a] < keys[b]; });
        } else if (by == SortBy::Real) {
            std::vector<double> keys(count);
            for (size_t i = 0; i < count; ++i)
                keys[i] = atof_rules(elements[i]);
            sort_by([&](size_t a, size_t b) { return keys[a] < keys[b]; });
        } else {
            bool fold = by == SortBy::NoCase;
            std::vector<std::string_view> texts(elements.begin(), elements.end());
            if (fold)
                sort_by([&](size_t a, size_t b) { return compare_bytes(texts[a], texts[b], true) < 0; });
            else
                sort_by([&](size_t a, size_t b) { return texts[a] < texts[b]; });
        }
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            if (i)
                out += ' ';
            // An empty element is written "{}" so that the sorted list keeps it.
            append_element(out, elements[order[i]], Braces::SpaceOnly);
        }
        interp->result = std::move(out);
        if (forms_enabled()) { // the sorted elements are the result's, when it reads them back as they are
            auto sorted = std::make_shared<ListElements>();
            // Room for count elements and for the list's bytes is reserved before filling.
            sorted->reserve(count, list.size());
            for (size_t i = 0; i < count; ++i)
                sorted->push_back(elements[order[i]]);
            keep_joined_list(interp->result, std::move(sorted));
        }
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // lset

    struct LsetFailure {
        // Null until a level fails; the failing level sets a format with one %s, for the command
        // name.
        const char* message = nullptr; // a format with the command name
    };

    // Trims spaces and tabs at both ends; other blanks stay.
    std::string_view trim_blanks(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // Replaces the element at indexes[level...] of text; each level is rebuilt with list_join.
    bool lset_level(std::string_view text, const std::vector<long long>& indexes, size_t level,
        std::string_view value, std::string& out, LsetFailure& failure)
    {
        // Each level is trimmed, split loosely, has its element replaced (or rebuilt from the next
        // level first) and is rejoined with list_join. An index at or past the count fails with a
        // message that tells the innermost level from an outer one. Nothing is written back here,
        // so a failure changes no variable.
        std::vector<std::string> elements;
        auto count = static_cast<long long>(split_list_loose(trim_blanks(text), elements));
        long long index = indexes[level];
        bool innermost = level + 1 == indexes.size();
        if (index >= count) {
            failure.message = innermost ? "%s: Element index value >= list element count\n"
                                        : "%s: Element index > total list count\n";
            return false;
        }
        auto& element = elements[static_cast<size_t>(index)];
        if (innermost) {
            // An empty value is stored as "{}" so the rejoined level keeps the element.
            element = value.empty() ? std::string("{}") : std::string(value);
        } else {
            std::string inner;
            if (!lset_level(element, indexes, level + 1, value, inner, failure))
                return false;
            element = std::move(inner);
        }
        out = list_join(elements);
        return true;
    }

    int kestaCommandLSet(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view name = argv[1];
        Var* var = kestaGetVar(interp, name);
        // A missing variable is created empty first; then only plain variables are accepted.
        if (!var) {
            if (int code = set_var(interp, name, ""); code != Ok)
                return code;
            var = kestaGetVar(interp, name);
            if (!var)
                return report_error(interp, "%s: Variable '%s' not found\n", argv[0], argv[1]);
        }
        if (var->type != VarAuto)
            return report_error(interp, "%s: Variable '%s' type %s not handled\n", argv[0], argv[1],
                var_type_name(var->type));
        std::string_view value = argv[argc - 1];
        // With no index, or an empty index word, the value replaces the whole variable.
        if (argc == 3 || !*argv[2])
            return set_var(interp, name, value) == 0 ? Ok : Error;

        std::string index_text = argv[2];
        // Index words between the name and the value are joined with spaces and split again. "lset
        // v 1 2 X" and "lset v {1 2} X" both reach element 2 of element 1.
        for (int i = 3; i < argc - 1; ++i) {
            index_text += ' ';
            index_text += argv[i];
        }
        std::string current(var_value(interp, var));
        std::vector<long long> indexes;
        // An index text beginning with "end" is one index only: "end" itself, or "end-N" with N an
        // integer. "end 0" is refused because the byte after "end" is not '-'. On "a b c", "end-1"
        // gives 3 - 1 - 1 = 1.
        if (index_text.starts_with("end")) {
            std::vector<std::string> unused;
            long long count = split_list_loose(current, unused, true);
            if (count < 1)
                return report_error(interp, "%s: Invalid index value %li\n", argv[0], 0L);
            long long back = 0;
            if (index_text.size() > 3) {
                if (index_text[3] != '-' || !is_integer_text(index_text.substr(4)))
                    return report_error(interp, "%s: Invalid end argument\n", argv[0]);
                back = atol64(std::string_view(index_text).substr(4));
            }
            // An N that reaches past the first element is refused as well.
            if (back < 0 || count - 1 - back < 0)
                return report_error(interp, "%s: Invalid end argument\n", argv[0]);
            indexes.push_back(count - 1 - back);
        } else {
            std::vector<std::string> words;
            split_list_loose(index_text, words);
            for (const std::string& word : words) {
                long long index = atol64(word);
                // A negative index would select nothing sensible: refused before anything changes.
                if (index < 0)
                    return report_error(interp, "%s: Invalid index value %lli\n", argv[0], index);
                indexes.push_back(index);
            }
            // An index text that splits into nothing is an error with an empty result.
            if (indexes.empty()) {
                set_result(interp, "");
                return report_error(interp, "%s: Invalid index into element list\n", argv[0]);
            }
        }
        std::string rebuilt;
        LsetFailure failure;
        if (!lset_level(current, indexes, 0, value, rebuilt, failure)) {
            report_error(interp, failure.message, argv[0]);
            set_result(interp, "");
            return Error;
        }
        // The variable is written only after every level succeeded, and the result is the new
        // value.
        if (int code = replace_value(interp, var, name, rebuilt); code != Ok)
            return code;
        interp->result = std::move(rebuilt);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------

    // Appends lappend's words (argv[2] on) to `text` as list elements; `first` when they follow
    // an empty value (no space before the first).
    void lappend_words(std::string& text, bool first, int argc, char** argv)
    {
        for (int i = 2; i < argc; ++i) {
            // When `first` is set, the first word gets no leading space: an empty value plus b
            // gives "b", and "a" plus b gives "a b".
            if (!first || i > 2)
                text += ' ';
            std::string_view word = argv[i];
            if (has_specials(word)) // escaped first; a word without them is its own escaped form
                append_element(text, escape_specials(word), Braces::SpaceOnly);
            else
                append_element(text, word, Braces::SpaceOnly);
        }
    }

    // lappend to an array element: the element (empty when missing) grows as a variable would,
    // and is stored back through the array store.
    int lappend_element(Interp* interp, int argc, char** argv, std::string_view array, std::string_view subscript)
    {
        if (Var* var = kestaGetVar(interp, array)) {
            // An existing array, or what resolve_link gives for it when it has no table, must be
            // plain or an array. A missing one is not checked here and goes straight to the store.
            Var* holder = var->table ? var : resolve_link(var);
            if (holder->type != VarAuto && holder->type != VarArray)
                return report_error(interp, "lappend: Can't lappend to existing var type in %s\n", argv[1]);
        }
        const std::string* old = nullptr;
        std::string value;
        // A missing element, or one fetched without a value, starts empty, so its first word gets
        // no leading space.
        if (array_fetch(interp, array, subscript, &old) && old)
            value = *old;
        lappend_words(value, value.empty(), argc, argv);
        if (int code = array_store(interp, array, subscript, value); code != Ok)
            return code;
        // The result is the element's whole new value.
        set_result(interp, value);
        return Ok;
    }

    int kestaCommandLAppend(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view name = argv[1];
        std::string_view array, subscript;
        // A name containing '(' that split_element_name can divide goes to the element path. Any
        // other name, parentheses included, is a plain variable.
        if (name.find('(') != std::string_view::npos && split_element_name(name, array, subscript))
            return lappend_element(interp, argc, argv, array, subscript);
        Var* var = word_variable(interp, name); // a lookup kept with the word
        if (!var) {
            // A missing variable is created empty; set_var's code is not checked, and the lookup
            // after it decides.
            set_var(interp, name, "");
            var = kestaGetVar(interp, name);
            if (!var) {
                // Printed directly, as the command has always done, not through the error report.
                if (options().verbose || process().debug)
                    console_printf("lappend: variable '%s' does not exist\n", argv[1]);
                return Error;
            }
        }
        if (var->type != VarAuto)
            return report_error(interp, "lappend: Can't lappend to existing var type in %s\n", argv[1]);
        std::string added;
        // Only the added words are built here, and append_value attaches them to the stored value.
        // The first added word has no leading space when the stored value is empty.
        lappend_words(added, var_value(interp, var).empty(), argc, argv);
        if (int code = append_value(interp, var, name, added); code != Ok)
            return code;
        // The result is the variable's whole value after the append.
        set_result_var(interp, var);
        return Ok;
    }

    int kestaCommandLAssign(Interp* interp, int argc, char** argv, void*)
    {
        std::vector<std::string> elements;
        // Elements are assigned in order. Variables beyond the elements get the two bytes "{}",
        // and elements beyond the variables come back as a list_join list. When every element was
        // used, the result is left alone.
        int count = split_list_ex(argv[1], elements, nullptr, false, true);
        int used = 0;
        for (int i = 2; i < argc; ++i) {
            std::string_view value
                = used < count ? std::string_view(elements[static_cast<size_t>(used++)]) : "{}";
            // A failed set_var returns Error at once; variables already assigned keep their new
            // values.
            if (set_var(interp, argv[i], value) != 0)
                return Error;
        }
        if (used < count) {
            std::vector<std::string> rest(elements.begin() + used, elements.end());
            set_result(interp, list_join(rest));
        }
        return Ok;
    }

    int kestaCommandLCount(Interp* interp, int argc, char** argv, void*)
    {
        bool use_var = false;
        // "-var" anywhere after the first word makes the first word a variable name whose value is
        // counted.
        for (int i = 2; i < argc; ++i)
            use_var = use_var || std::string_view(argv[i]) == "-var";
        std::string_view text = argv[1];
        Var* var = nullptr;
        if (use_var) {
            var = kestaGetVar(interp, argv[1]);
            if (!var)
                return report_error(interp, "%s: Value not found\n", argv[0]);
            text = var_value(interp, var);
        }
        // Bytes is_space accepts are trimmed from both ends before counting.
        std::string_view trimmed = text;
        while (!trimmed.empty() && is_space(trimmed.front()))
            trimmed.remove_prefix(1);
        while (!trimmed.empty() && is_space(trimmed.back()))
            trimmed.remove_suffix(1);
        std::vector<std::string> unused;
        int count = split_list(trimmed, unused, true);
        // The variable's own value is trimmed too.
        if (var && var->type == VarAuto && trimmed.size() != text.size()) {
            std::string copy(trimmed);
            replace_value(interp, var, argv[1], copy, false);
        }
        set_result_int(interp, count);
        return Ok;
    }

    int kestaCommandIsList(Interp* interp, int, char** argv, void*)
    {
        std::string_view text = argv[1];
        while (!text.empty() && is_space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && is_space(text.back()))
            text.remove_suffix(1);
        std::vector<std::string> unused;
        // The text is trimmed as lcount does, and the answer is whether the split reports at least
        // one element.
        set_result_bool(interp, split_list(text, unused, true) >= 1);
        return Ok;
    }

    int kestaCommandLMap(Interp* interp, int, char** argv, void*)
    {
        std::vector<std::string> elements;
        split_list(argv[2], elements);
        std::string out;
        // For each element of the second word, apply is called with the first word and that
        // element.
        for (const std::string& element : elements) {
            std::vector<std::string> words { "apply", argv[1], element };
            int code = call_command(interp, words);
            // An Error is reported with the substitution code. Any other code that is not Ok, such
            // as a break, ends the loop and is returned as it is, discarding the collected text.
            if (code == Error)
                return report_error(interp, "%s: Error %li calling [apply %s %s]\n", argv[0],
                    static_cast<long>(interp->last_substitution_code), argv[1], element.c_str());
            if (code != Ok)
                return code;
            if (!out.empty())
                out += ' ';
            append_element(out, interp->result, Braces::SpaceOrTab);
        }
        // Only a list with no elements gives "{}" here, since every appended result writes at
        // least "{}".
        interp->result = out.empty() ? std::string("{}") : std::move(out);
        return Ok;
    }

    int kestaCommandLRand(Interp* interp, int, char** argv, void*)
    {
        std::vector<std::string> elements;
        int count = split_list_ex(argv[1], elements, nullptr, false, true);
        // The draw is made before the count is looked at, so an empty list still uses one draw.
        std::int32_t pick = random_in_range(0, count - 1);
        if (count < 1) {
            set_result(interp, "");
            return Ok;
        }
        // The clamp keeps an out-of-range draw inside the list; the chosen element is moved out of
        // the split.
        interp->result = std::move(elements[static_cast<size_t>(std::clamp(pick, 0, count - 1))]);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // join and split

    void join_piece(std::string& out, std::string_view piece, std::string_view separator, bool& written)
    {
        // The separator goes before every piece but the first. A piece "{}" is written as one
        // space, so empty elements stay visible between separators.
        if (written)
            out += separator;
        written = true;
        if (piece == "{}")
            out += ' ';
        else
            out += piece;
    }

    int kestaCommandJoin(Interp* interp, int argc, char** argv, void*)
    {
        // A missing or empty separator means one space.
        std::string_view separator = argc > 2 && *argv[2] ? std::string_view(argv[2]) : " ";
        std::vector<std::string> elements;
        split_list(argv[1], elements);
        std::string out;
        bool written = false;
        for (const std::string& element : elements) {
            // "{}" is excluded so an empty element reaches join_piece as itself and becomes a
            // space.
            if (element != "{}" && element.starts_with('{')) {
                // Flattens one level: an element that is one braced group is split inside its braces.
                std::string_view inner = element;
                if (match_bracket(inner, '{', '}') == static_cast<int>(inner.size()))
                    inner = inner.substr(1, inner.size() - 2);
                std::vector<std::string> pieces;
                split_list(inner, pieces);
                for (const std::string& piece : pieces)
                    join_piece(out, piece, separator, written);
                continue;
            }
            join_piece(out, element, separator, written);
        }
        interp->result = std::move(out);
        return Ok;
    }

    // Bytes that the character mode of split writes in braces.
    bool split_braced_byte(char c)
    {
        // In character mode, "a b" gives "a { } b".
        return c == '\b' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '$';
    }

    int kestaCommandSplit(Interp* interp, int argc, char** argv, void*)
    {
        std::string_view text = argv[1];
        bool literal = false;
        const char* array = nullptr;
        const char* separators = nullptr;
        // The first word that is not -literal or an -array pair is the separator set, and later
        // ones are ignored. Without a separator or -array, the text comes back unchanged.
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word == "-literal")
                literal = true;
            else if (equal_nocase(word, "-array") && i + 1 < argc)
                array = argv[++i];
            else if (!separators)
                separators = argv[i];
        }
        if (!separators && !array) {
            set_result(interp, text);
            return Ok;
        }
        // The -array variable must not exist yet.
        if (array && kestaGetVar(interp, array))
            return report_error(interp, "%s: Array variable '%s' exists\n", "split", array);

        // An empty separator word, or -array without a separator, splits into single bytes.
        if (!separators || !*separators) {
            if (text.empty()) {
                set_result(interp, "");
                return Ok;
            }
            if (array) {
                char number[24];
                // Each byte is stored at subscripts 0, 1, 2 and so on, and the result is the byte
                // count.
                for (size_t i = 0; i < text.size(); ++i) {
                    std::string_view subscript(number, write_int(number, static_cast<std::int64_t>(i)));
                    std::string_view value = text.substr(i, 1);
                    if (array_store(interp, array, subscript, value) != Ok) {
                        std::string s(subscript), v(value);
                        return report_error(interp, "%s: Failed to set array %s(%s)=%s\n", "split", array,
                            s.c_str(), v.c_str());
                    }
                }
                set_result_int(interp, static_cast<long long>(text.size()));
                return Ok;
            }
            std::string out(text.size() * 4, '\0'); // room for "{c} " per byte, cut to size after
            char* at = out.data();
            // Each byte after the first costs one separator and at most three bytes, so four bytes
            // per input byte always fit.
            for (size_t i = 0; i < text.size(); ++i) {
                if (i)
                    *at++ = ' ';
                if (split_braced_byte(text[i])) {
                    *at++ = '{';
                    *at++ = text[i];
                    *at++ = '}';
                } else {
                    *at++ = text[i];
                }
            }
            out.resize(static_cast<size_t>(at - out.data()));
            interp->result = std::move(out);
            return Ok;
        }

        StringVector fields;
        // -literal splits at each occurrence of the whole separator text; otherwise the split is
        // made at any byte of it.
        if (literal)
            split_at_text(text, fields, separators, true);
        else
            split_at_chars(text, fields, separators);
        // An empty text has no fields by the separator-text rule; it is taken as one empty field,
        // as the separator-byte rule gives.
        if (fields.empty())
            fields.emplace_back();
        // Fields are stored at subscripts from 0. On success the result is left as it was.
        if (array) {
            char number[24];
            for (size_t i = 0; i < fields.size(); ++i) {
                std::string_view subscript(number, write_int(number, static_cast<std::int64_t>(i)));
                if (array_store(interp, array, subscript, fields[i]) != Ok) {
                    std::string s(subscript);
                    return report_error(interp, "%s: Failed to set array %s(%s)=%s\n", "split", array,
                        s.c_str(), fields[i].c_str());
                }
            }
            return Ok;
        }
        // A single field is returned as it is, never braced, even when it holds spaces.
        if (fields.size() == 1) {
            interp->result = std::move(fields[0]);
            return Ok;
        }
        std::string out;
        out.reserve(text.size() + fields.size() * 2);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += ' ';
            // With several fields, each goes through the SpaceOrTab rule, and an empty field
            // becomes "{}".
            append_element(out, fields[i], Braces::SpaceOrTab);
        }
        interp->result = std::move(out);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // map and range

    int map_failure_pairs(Interp* interp, char** argv, std::string_view mapping, int count)
    {
        std::string m(mapping);
        // %.25s shows at most 25 bytes of the mapping.
        return report_error(
            interp, "%s: %s unpaired arglist: '%.25s...' argcount: %i\n", argv[0], "Error", m.c_str(), count);
    }

} // namespace

int kestaCommandMap(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    // An optional -nocase comes first, then the key/value list. The last word is either the text
    // or the name of a plain variable whose non-empty value is mapped and written back.
    bool nocase = equal_nocase(argv[1], "-nocase");
    std::string_view mapping = nocase ? argv[2] : argv[1];
    if (nocase && argc < 4)
        return wrong_args(interp, argc, argv);
    std::string_view last = argv[argc - 1];
    Var* var = kestaGetVar(interp, last);
    // A variable of any other type is ignored, and the word itself is mapped.
    if (var && var->type != VarAuto)
        var = nullptr; // only a plain variable's value is mapped and replaced
    std::string_view text = last;
    if (var && !var_value(interp, var).empty())
        text = var_value(interp, var);

    // The pairs are split once for the mapping's value (a literal mapping keeps them with its script).
    std::shared_ptr<const ListElements> holder;
    const ListElements& pairs = value_list(word_value(interp, argc, argv, nocase ? 2 : 1), Splitter::Extended, holder);
    int count = static_cast<int>(pairs.size());
    // The pairs must be non-zero and even in number, and keys must be non-empty; empty values are
    // allowed.
    if (count == 0 || count % 2 != 0)
        return map_failure_pairs(interp, argv, mapping, count);
    for (int i = 0; i < count; i += 2)
        if (pairs[static_cast<size_t>(i)].empty())
            return report_error(interp, "%s: %s list lvalue %i is empty: {}\n", argv[0], "Error", i);

    // Keys are tried in list order at each position; a first-byte table skips keys that cannot
    // match, so long texts cost about one look per byte.
    bool can_start[256] = {};
    for (int i = 0; i < count; i += 2) {
        auto first = static_cast<unsigned char>(pairs[static_cast<size_t>(i)][0]);
        can_start[first] = true;
        // With -nocase, both cases of each key's first byte are marked.
        if (nocase) {
            can_start[static_cast<unsigned char>(lower_char(static_cast<char>(first)))] = true;
            can_start[static_cast<unsigned char>(upper_char(static_cast<char>(first)))] = true;
        }
    }
    std::string out;
    out.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        bool replaced = false;
        if (can_start[static_cast<unsigned char>(text[position])]) {
            std::string_view rest = text.substr(position);
            // The first key that matches wins, not the longest, and replaced text is not looked at
            // again: "map {a 1 ab 2} ab" gives "1b".
            for (int i = 0; i < count; i += 2) {
                std::string_view key = pairs[static_cast<size_t>(i)];
                if (key.size() > rest.size())
                    continue;
                std::string_view here = rest.substr(0, key.size());
                if (nocase ? equal_nocase(here, key) : here == key) {
                    out += pairs[static_cast<size_t>(i) + 1];
                    position += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) { // this byte and those up to the next that may start a key, at once
            size_t run = position + 1;
            while (run < text.size() && !can_start[static_cast<unsigned char>(text[run])])
                ++run;
            out.append(text.substr(position, run - position));
            position = run;
        }
    }
    // The variable receives the mapped text, which is also the result.
    if (var)
        replace_value(interp, var, last, out);
    interp->result = std::move(out);
    return Ok;
}

namespace {

    void range_bytes(std::string& out, int from, int to, std::string_view separator)
    {
        // Writes each byte from `from` to `to`, both included, upward or downward, each followed
        // by the separator, the last one too. 'a' to 'c' with "," gives "a,b,c,".
        int step = from <= to ? 1 : -1;
        for (int v = from;; v += step) {
            if (v & 0xff) { // a zero byte cannot be part of a text
                out += static_cast<char>(v);
                out += separator;
            }
            if (v == to)
                break;
        }
    }

    int kestaCommandRange(Interp* interp, int argc, char** argv, void*)
    {
        int specs = argc;
        std::string_view separator;
        // A trailing "-separator X" pair is taken off. Each other word is split at spaces into
        // specs, and specs without '-' add nothing.
        if (argc >= 4 && equal_nocase(argv[argc - 2], "-separator")) {
            separator = argv[argc - 1];
            specs = argc - 2;
        }
        std::string out;
        for (int i = 1; i < specs; ++i) {
            StringVector parts;
            split_at_text(argv[i], parts, " ", false);
            for (const std::string& part : parts) {
                // A '-' as the second byte makes a range of characters, so "1-5" gives "12345"
                // rather than bytes 1 to 5. "65-70" takes the decimal path, clamped to 0..255.
                if (part.size() >= 2 && part[1] == '-') {
                    // Through signed char, bytes 0x80 and above become negative. "a-" therefore
                    // ends at -1: it counts down from 97 through 1, skips 0, and ends on byte
                    // 0xFF.
                    int from = static_cast<signed char>(part[0]);
                    int to
                        = part.size() >= 3 ? static_cast<signed char>(part[2]) : static_cast<signed char>(-1);
                    range_bytes(out, from, to, separator);
                } else if (size_t dash = part.find('-'); dash != std::string::npos) {
                    auto from
                        = static_cast<int>(std::clamp<std::int64_t>(atol64(part.substr(0, dash)), 0, 255));
                    auto to
                        = static_cast<int>(std::clamp<std::int64_t>(atol64(part.substr(dash + 1)), 0, 255));
                    range_bytes(out, from, to, separator);
                }
            }
        }
        interp->result = std::move(out);
        return Ok;
    }

    int kestaCommandAnyAll(Interp* interp, int argc, char** argv, void*)
    {
        // any and all share this handler, and argv[0] chooses. Every argument is read with atol32
        // without stopping early. any is true when some argument is nonzero, all when none is
        // zero.
        bool any = std::string_view(argv[0]) == "any";
        bool outcome = !any;
        for (int i = 1; i < argc; ++i) {
            bool nonzero = atol32(argv[i]) != 0;
            if (any && nonzero)
                outcome = true;
            if (!any && !nonzero)
                outcome = false;
        }
        set_result_bool(interp, outcome);
        return Ok;
    }

    // ---------------------------------------------------------------------------------------------
    // setl, setr, cset: overwrite bytes of a variable's value without changing its length

    Var* overwrite_target(Interp* interp, char** argv)
    {
        // The target must exist, be plain and not be constant. Each failure is reported here and
        // answered with null, and the caller returns Error.
        Var* var = kestaGetVar(interp, argv[1]);
        if (!var) {
            report_error(interp, "%s: Variable '%s' not found\n", argv[0], argv[1]);
            return nullptr;
        }
        if (var->type != VarAuto || var->is_constant) {
            report_error(interp, "%s: Cannot assign to variable %s of type %s\n", argv[0], argv[1],
                var->is_constant ? "const" : var_type_name(var->type));
            return nullptr;
        }
        return var;
    }

    int kestaCommandSetL(Interp* interp, int, char** argv, void*)
    {
        // setl overwrites from the left without changing the length. "abcdef" with "XY" becomes
        // "XYcdef", and with "123456789" it becomes "123456".
        Var* var = overwrite_target(interp, argv);
        if (!var)
            return Error;
        std::string value(var_value(interp, var));
        std::string_view text = argv[2];
        if (value.empty())
            return report_error(interp, "%s: Target string is empty\n", argv[0]);
        value.replace(
            0, std::min(text.size(), value.size()), text.substr(0, std::min(text.size(), value.size())));
        // false keeps the variable from being marked as changed.
        replace_value(interp, var, argv[1], value, false);
        // The result is the text's length, 2 or 9 in those examples, not the number of bytes
        // written.
        set_result_int(interp, static_cast<long long>(text.size()));
        return Ok;
    }

    int kestaCommandSetR(Interp* interp, int, char** argv, void*)
    {
        // setr overwrites from the right: "abcdef" with "XY" becomes "abcdXY", with result 2. A
        // longer text has its first bytes replace the whole value, with the value's length as
        // result. An empty value stays empty with result 0.
        Var* var = overwrite_target(interp, argv);
        if (!var)
            return Error;
        std::string value(var_value(interp, var));
        std::string_view text = argv[2];
        size_t written;
        if (text.size() <= value.size()) {
            value.replace(value.size() - text.size(), text.size(), text);
            written = text.size();
        } else {
            value.assign(text.substr(0, value.size()));
            written = value.size();
        }
        replace_value(interp, var, argv[1], value, false);
        set_result_int(interp, static_cast<long long>(written));
        return Ok;
    }

    int kestaCommandCSet(Interp* interp, int argc, char** argv, void*)
    {
        Var* var = overwrite_target(interp, argv);
        if (!var)
            return Error;
        std::string value(var_value(interp, var));
        std::string_view text = argv[2];
        auto length = static_cast<long long>(text.size());
        // c is the text's length unless a positive fourth word no larger than that length limits
        // it.
        long long n = argc > 3 ? atol64(argv[3]) : 0;
        long long c = n > 0 && length >= n ? n : length;
        if (value.empty()) {
            set_result(interp, "0");
            return Ok;
        }
        auto l = static_cast<long long>(value.size());
        long long k = std::min(c, l);
        // The centre is found in floating point and truncated, as it always has been.
        auto offset = static_cast<long long>(static_cast<double>(l) / 2.0 - static_cast<double>(k) / 2.0);
        // "abcdefgh" with "XY" gives k 2 and offset 4 - 1 = 3, so "abcXYfgh". For "abcdefg", 3.5 -
        // 1 = 2.5 is truncated to 2, giving "abXYefg".
        offset = std::clamp<long long>(offset, 0, l - k);
        value.replace(
            static_cast<size_t>(offset), static_cast<size_t>(k), text.substr(0, static_cast<size_t>(k)));
        replace_value(interp, var, argv[1], value, false);
        // The result is c even when the value is shorter, so it can exceed the bytes written.
        set_result_int(interp, c);
        return Ok;
    }

    const CommandEntry kEntries[] = {
        { "any", kestaCommandAnyAll, 2, -1 },
        { "all", kestaCommandAnyAll, 2, -1 },
        { "cset", kestaCommandCSet, 3, -1 },
        { "is_list", kestaCommandIsList, 2, 2 },
        { "join", kestaCommandJoin, 2, -1 },
        { "lappend", kestaCommandLAppend, 3, -1 },
        { "lassign", kestaCommandLAssign, 3, -1 },
        { "lcount", kestaCommandLCount, 2, -1 },
        { "lindex", kestaCommandLIndex, 2, -1 },
        { "list", kestaCommandList },
        { "llength", kestaCommandLLength, 2, -1 },
        { "lmap", kestaCommandLMap, 3, -1 },
        { "lrand", kestaCommandLRand, 2, -1 },
        { "lrange", kestaCommandLRange, 4, -1 },
        { "lreplace", kestaCommandLReplace },
        { "lreverse", kestaCommandLReverse, 2, -1 },
        { "lsearch", kestaCommandLSearch, 3, -1 },
        { "lset", kestaCommandLSet, 3, -1 },
        { "lsort", kestaCommandLSort, 2, -1 },
        { "map", kestaCommandMap },
        { "range", kestaCommandRange, 2, -1 },
        { "setl", kestaCommandSetL, 3, -1 },
        { "setr", kestaCommandSetR, 3, -1 },
        { "split", kestaCommandSplit, 2, -1 },
    };

} // namespace

bool list_contains(std::string_view list, std::string_view value, bool glob, bool nocase)
{
    // An empty list contains nothing. Otherwise each element is matched as lsearch matches, glob
    // or exact, with the case flag.
    if (list.empty())
        return false;
    std::vector<std::string> elements;
    split_list_ex(list, elements, nullptr, false, true);
    SearchOptions options;
    options.glob = glob;
    options.nocase = nocase;
    for (const std::string& element : elements)
        if (element_matches(element, value, options))
            return true;
    return false;
}

int replace_value(Interp* interp, Var* var, std::string_view name, std::string_view value, bool assigned)
{
    // A variable with a parent is written back by name through set_var. Otherwise its value and
    // size are replaced in place, and changed is set only when assigned is true.
    if (var->parent)
        return set_var(interp, name, value) == 0 ? Ok : Error;
    var->value.assign(value);
    var->size = static_cast<int>(var->value.size());
    if (assigned)
        var->changed = 1;
    return Ok;
}

int append_value(Interp* interp, Var* var, std::string_view name, std::string_view text)
{
    // append_in_place is tried first. With a parent, the whole value is rebuilt and set by name;
    // otherwise the text is appended in place, and the variable is always marked changed.
    if (append_in_place(interp, var, text))
        return Ok;
    if (var->parent) {
        std::string value(var_value(interp, var));
        value += text;
        return set_var(interp, name, value) == 0 ? Ok : Error;
    }
    var->value.append(text);
    var->size = static_cast<int>(var->value.size());
    var->changed = 1;
    return Ok;
}

extern const CommandFamily kListCommands { kEntries };

} // namespace kesta
