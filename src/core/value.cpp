#include "core/value.h"

#include <cstdlib>
#include <vector>

namespace kesta {

namespace {

// Dropped records kept for reuse. Never destroyed: values may be released by destructors that
// run after any other static's. Only one thread runs the interpreter at a time.
class RepBlocks {
public:
    void* take()
    {
        if (m_free.empty())
            return ::operator new(sizeof(ValueRep));
        void* block = m_free.back();
        m_free.pop_back();
        return block;
    }
    void give(void* block)
    {
        if (m_free.size() < kMostKept)
            m_free.push_back(block);
        else
            ::operator delete(block);
    }

private:
    static constexpr size_t kMostKept = 4096;
    std::vector<void*> m_free;
};

RepBlocks& rep_blocks()
{
    static RepBlocks& blocks = *new RepBlocks;
    return blocks;
}

} // namespace

void* ValueRep::operator new(size_t size)
{
    return size == sizeof(ValueRep) ? rep_blocks().take() : ::operator new(size);
}

void ValueRep::operator delete(void* block, size_t size)
{
    if (size == sizeof(ValueRep))
        rep_blocks().give(block);
    else
        ::operator delete(block);
}

const bool detail::forms_on = std::getenv("KESTA_NO_CACHE") == nullptr;

void Value::assign_elsewhere(std::string_view text)
{
    if (m_rep && m_rep->refs == 1) {
        // `text` may lie inside our own buffer or our form: the form goes once it is copied.
        std::unique_ptr<Form> kept = std::move(m_rep->form);
        m_rep->reading = 0;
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
        m_rep->reading = 0;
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
        m_rep->reading = 0;
        m_rep->text.clear();
        return;
    }
    release();
}

std::string& Value::edit_elsewhere()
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
        m_rep->reading = 0;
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
