// List forms: the elements of a value under one splitter, kept with it.

#include "core/list_form.h"

#include "core/lists.h"

namespace kesta {

// Gives back the form only when it already holds elements under this splitter, so a form split
// only with the other splitter yields null here.
const ListForm* list_form(const Value& value, Splitter splitter)
{
    const ListForm* form = value.form_as<ListForm>();
    return form && form->elements(splitter) ? form : nullptr;
}

// Expects the form to hold Extended elements and `index` to be within them. The cache vector is
// resized whenever its length differs from the element count, and each element is split at most
// once and then shared.
std::shared_ptr<const ListForm::ElementList> element_list(const ListForm& form, size_t index)
{
    const ListElements& elements = *form.elements(Splitter::Extended);
    if (form.element_lists.size() != elements.size())
        form.element_lists.resize(elements.size());
    std::shared_ptr<const ListForm::ElementList>& kept = form.element_lists[index];
    if (!kept) {
        auto made = std::make_shared<ListForm::ElementList>();
        made->elements.reserve_for(elements[index]);
        split_list_ex(elements[index], made->elements, &made->quote_newline, true);
        made->elements.trim_reserve();
        kept = std::move(made);
    }
    return kept;
}

// A split already kept for this splitter is handed back without splitting again. Otherwise the
// text is split, and the result is kept on the value's existing form, or on a new one, beside any
// split made with the other splitter.
const ListElements& value_list(const Value& value, Splitter splitter, std::shared_ptr<const ListElements>& holder,
                               bool* quote_newline)
{
    ListForm* form = value.form_as<ListForm>();
    if (form && form->elements(splitter)) {
        holder = form->elements(splitter);
        if (quote_newline)
            *quote_newline = form->quote_newline;
        return *holder;
    }
    auto elements = std::make_shared<ListElements>();
    bool quote = false;
    if (splitter == Splitter::Plain)
        split_list(value, *elements);
    else
        split_list_ex(value, *elements, &quote, true);
    if (quote_newline)
        *quote_newline = quote;
    holder = elements;
    // An empty value never gets a form, and with forms off the split stays with this caller's
    // `holder` alone.
    if (forms_enabled() && !value.empty()) {
        if (!form) {
            auto made = std::make_unique<ListForm>();
            form = made.get();
            value.set_form(std::move(made));
        }
        if (splitter == Splitter::Extended)
            form->quote_newline = quote;
        form->split[static_cast<size_t>(splitter)] = std::move(elements);
    }
    return *holder;
}

void keep_joined_list(const Value& value, std::shared_ptr<const ListElements> elements)
{
    if (!forms_enabled() || value.empty() || value.form() || elements->empty())
        return;
    // Counts the single spaces between elements and then adds each element's length. For example,
    // {"a","bc"} gives 1+1+2 = 4, which matches "a bc".
    size_t joined = elements->size() - 1;
    for (std::string_view element : *elements) {
        joined += element.size();
        // An empty element would have been written as {}, so this text cannot be the plain join.
        if (element.empty())
            return;
        for (char c : element) {
            bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.'
                || c == '_' || c == '+' || c == '-' || c == ':' || c == ',' || c == '/' || c == '@' || c == '=';
            if (!plain)
                return;
        }
    }
    if (joined != value.size())
        return; // not the text the elements make
    auto form = std::make_unique<ListForm>();
    form->split[static_cast<size_t>(Splitter::Plain)] = elements;
    form->split[static_cast<size_t>(Splitter::Extended)] = std::move(elements);
    value.set_form(std::move(form));
}

} // namespace kesta
