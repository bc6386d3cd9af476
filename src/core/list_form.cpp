// List forms: the elements of a value under one splitter, kept with it.

#include "core/list_form.h"

#include "core/lists.h"

namespace kesta {

const ListForm* list_form(const Value& value, Splitter splitter)
{
    const ListForm* form = value.form_as<ListForm>();
    return form && (form->splitter == splitter || form->every_splitter) ? form : nullptr;
}

const ListElements& value_list(const Value& value, Splitter splitter, std::shared_ptr<const ListElements>& holder,
                               bool* quote_newline)
{
    if (const ListForm* form = list_form(value, splitter)) {
        holder = form->elements;
        if (quote_newline)
            *quote_newline = form->quote_newline;
        return *holder;
    }
    auto elements = std::make_shared<ListElements>();
    bool quote = false;
    if (splitter == Splitter::Plain)
        split_list(value, *elements);
    else
        split_list_ex(value, *elements, &quote, false, true);
    if (quote_newline)
        *quote_newline = quote;
    holder = elements;
    if (forms_enabled() && !value.empty()) {
        auto form = std::make_unique<ListForm>();
        form->splitter = splitter;
        form->quote_newline = quote;
        form->elements = std::move(elements);
        value.set_form(std::move(form));
    }
    return *holder;
}

} // namespace kesta
