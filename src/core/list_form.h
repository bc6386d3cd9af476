#pragma once
// Lists split once: a value keeps its elements under one splitter as its form, so a command
// that reads the same list on every pass of a loop (the pattern list of `switch`, the values
// of `foreach`, a long list indexed with `lindex`) splits it only when its text changes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_elements.h"
#include "core/value.h"

namespace kesta {

struct ParsedScript;

// Which splitter made a list form: the families read lists with different ones.
enum class Splitter : std::uint8_t {
    Plain, // split_list
    Extended, // split_list_ex keeping empty groups (lindex, llength, lsearch)
};

// A value's form as a list: its elements under each splitter asked for, so a loop that reads
// one list with commands of both kinds (`foreach` and `lindex`, `lrange` and `llength`) splits
// it once for each. The elements are shared, so a command may hold them while the value takes
// another form.
struct ListForm : Form {
    static constexpr FormKind kKind = FormKind::List;
    ListForm()
        : Form(kKind)
    {
    }
    std::shared_ptr<const ListElements> split[2]; // by Splitter; null until asked for
    bool quote_newline = false; // Extended: a closing quote is followed by a line end
    // The Plain elements' steps as scripts, made when an element is first run (switch bodies).
    mutable std::vector<std::shared_ptr<const ParsedScript>> element_scripts;
    // The Extended elements' own elements, split when an element is first indexed into (the
    // rows of a matrix read with `lindex $m $i $j`); see element_list.
    struct ElementList {
        ListElements elements;
        bool quote_newline = false;
    };
    mutable std::vector<std::shared_ptr<const ElementList>> element_lists;
    const std::shared_ptr<const ListElements>& elements(Splitter splitter) const
    {
        return split[static_cast<size_t>(splitter)];
    }
};

// The elements of `value` under `splitter`, kept in its form (split on first use; with forms
// off, split for this caller alone). `holder` keeps them alive.
const ListElements& value_list(const Value& value, Splitter splitter, std::shared_ptr<const ListElements>& holder,
                               bool* quote_newline = nullptr);
// Gives `value`, whose text was just written as `elements` joined by single spaces, those
// elements as its form under both splitters, when each is a plain word (letters, digits and
// . _ + - : , / @ =) that both give back as it stands; else leaves the value without one.
void keep_joined_list(const Value& value, std::shared_ptr<const ListElements> elements);
// The list form holding `value`'s elements under `splitter`, or null.
const ListForm* list_form(const Value& value, Splitter splitter);
// Element `index` of the form's Extended elements as a list under the same splitter (empty
// groups kept), split on first use and kept with the form.
std::shared_ptr<const ListForm::ElementList> element_list(const ListForm& form, size_t index);

} // namespace kesta
