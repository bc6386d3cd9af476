#include "core/value.h"

#include <cstdlib>

namespace kesta {

bool forms_enabled()
{
    static const bool enabled = std::getenv("KESTA_NO_CACHE") == nullptr;
    return enabled;
}

const std::string& Value::empty_text()
{
    static const std::string empty;
    return empty;
}

void Value::assign_elsewhere(std::string_view text)
{
    if (m_rep && m_rep->refs == 1) {
        // `text` may lie inside our own buffer or our form: the form goes once it is copied.
        std::unique_ptr<Form> kept = std::move(m_rep->form);
        m_rep->text.assign(text.data(), text.size());
        return;
    }
    if (text.empty()) {
        release();
        return;
    }
    auto* rep = new ValueRep;
    rep->text.assign(text.data(), text.size());
    release(); // after the copy: `text` may be ours
    m_rep = rep;
}

Value& Value::operator=(std::string&& text)
{
    if (m_rep && m_rep->refs == 1) {
        std::unique_ptr<Form> kept = std::move(m_rep->form);
        m_rep->text = std::move(text);
        return *this;
    }
    release();
    if (!text.empty()) {
        m_rep = new ValueRep;
        m_rep->text = std::move(text);
    }
    return *this;
}

void Value::clear_elsewhere()
{
    if (m_rep && m_rep->refs == 1) {
        m_rep->form.reset();
        m_rep->text.clear();
        return;
    }
    release();
}

std::string& Value::edit()
{
    if (!m_rep) {
        m_rep = new ValueRep;
    } else if (m_rep->refs > 1) {
        auto* rep = new ValueRep;
        rep->text = m_rep->text;
        --m_rep->refs;
        m_rep = rep;
    } else {
        m_rep->form.reset();
    }
    return m_rep->text;
}

std::string Value::take()
{
    std::string out;
    if (m_rep && m_rep->refs == 1)
        out = std::move(m_rep->text);
    else if (m_rep)
        out = m_rep->text;
    release();
    return out;
}

} // namespace kesta
