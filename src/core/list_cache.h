#pragma once
// Lists split once. A command that reads the same list text on every pass of a loop (the
// pattern list of `switch`, the values of `foreach`) asks here instead of splitting it again.
// A text is found by its content, never by its address, so a changed text is never served an
// old split. The elements are shared and never change: a holder keeps them alive after the
// cache has let them go. A text is taken in on its second sight, so a list read once costs
// only a hash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace kesta {

using ListElements = std::vector<std::string>;
struct ParsedScript;

// Which splitter made a list form: the families read lists with different ones.
enum class Splitter : std::uint8_t {
    Plain, // split_list
    Extended, // split_list_ex keeping empty groups (lindex, llength, lsearch)
};

// A value's form as a list: its elements under one splitter. The elements are shared, so a
// command may hold them while the value takes another form.
struct ListForm : Form {
    static constexpr FormKind kKind = FormKind::List;
    ListForm()
        : Form(kKind)
    {
    }
    Splitter splitter = Splitter::Plain;
    bool quote_newline = false; // Extended: a closing quote is followed by a line end
    std::shared_ptr<const ListElements> elements;
    // The elements' steps as scripts, made when an element is first run (switch bodies).
    mutable std::vector<std::shared_ptr<const ParsedScript>> element_scripts;
};

// The elements of `value` under `splitter`, kept as its form (split on first use; with forms
// off, split for this caller alone). `holder` keeps them alive.
const ListElements& value_list(const Value& value, Splitter splitter, std::shared_ptr<const ListElements>& holder,
                               bool* quote_newline = nullptr);
// The list form value_list left on `value`, or null.
const ListForm* list_form(const Value& value, Splitter splitter);

// The elements split_list gives for `text`. Never null: with the cache off, or for a text seen
// once or too large to keep, the split is made for this caller alone.
std::shared_ptr<const ListElements> cached_split_list(std::string_view text);

// Switched off by KESTA_NO_CACHE in the environment; switching clears it.
void set_list_cache(bool enabled);
bool list_cache_enabled();
void clear_list_cache();
struct ListCacheStats {
    std::size_t lists = 0;
    std::size_t bytes = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};
ListCacheStats list_cache_stats();

} // namespace kesta
