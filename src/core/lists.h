#pragma once
// List strings: the four splitters (each command family reads lists with a fixed one), the
// joiner, and the two escape helpers. Splitters never fail: unbalanced braces or quotes take
// the rest of the text. A missing ("null") element arrives as an empty string.

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_elements.h"

namespace kesta {

// Joins texts as list elements: "{}" for an empty one, braces round one holding a space or
// tab unless it starts with '{'; nothing is escaped. `max` >= 1 limits the count.
std::string list_join(const std::vector<std::string>& items, int max = 0);
std::string list_join(int count, char** items, int max = 0);

// Each returns the number of elements; with count_only the vector is left alone. Otherwise the
// vector must come empty: a splitter given a non-empty one returns 0 and leaves it as it is.
// A null element (an empty group such as {}) arrives as an empty string.
int split_list(std::string_view text, std::vector<std::string>& out, bool count_only = false);
int split_list(std::string_view text, ListElements& out);
// `only` keeps just the element of that index in `out` (none when there is no such element).
// `enough` stops the reading once that many elements are out; otherwise the count and the quote
// flag cover the whole text.
inline constexpr size_t kEveryElement = static_cast<size_t>(-1);
int split_list_ex(std::string_view text, std::vector<std::string>& out, bool* quote_newline = nullptr,
                  bool count_only = false, bool keep_empty = false, size_t only = kEveryElement,
                  int enough = INT_MAX);
int split_list_ex(std::string_view text, ListElements& out, bool* quote_newline = nullptr, bool keep_empty = false);
// Plain words between spaces (no quote, brace, tab, line end or NUL, nor backslash when
// `backslash_special`) are what both splitters make of them, the runs between the spaces, and
// after a space each splitter starts afresh: the words are cut into `out` directly up to the
// first that holds another byte, and where that word starts is returned (the text's size
// when every word was cut), for the splitter to go on from.
size_t cut_plain_words(std::string_view text, ListElements& out, bool backslash_special);
int list_length(std::string_view text);
// list_length(text) >= count, reading no further than needed.
bool list_length_at_least(std::string_view text, int count);
int split_list_loose(std::string_view text, std::vector<std::string>& out, bool count_only = false);
int split_records(std::string_view text, std::vector<std::string>& out);

std::string escape_specials(std::string_view text);
// Whether the text holds a byte that escape_specials escapes.
bool has_specials(std::string_view text);
void unescape_controls(std::string& text);

} // namespace kesta
