#pragma once
// Values: an immutable, reference-counted text with at most one internal form beside it (a
// list's elements, a script's steps, a variable name's lookup). Variables, the interpreter's
// result and the evaluator's words share values instead of copying their text; a holder that
// is alone with a value may change it in place (that is what keeps a loop of appends linear).
// A form is a pure function of the text and the rule that built it: any change of the text
// drops it, so a form can never make a command see something the text does not say.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kesta {

enum class FormKind : std::uint8_t {
    List, // elements under the splitters asked for (see ListForm)
    Script, // a script's compiled steps
    Name, // a variable name's last lookup
    Dict, // a dictionary's first index of each key (see src/commands/dict.cpp)
};

// An internal form kept beside a value's text.
struct Form {
    explicit Form(FormKind k)
        : kind(k)
    {
    }
    virtual ~Form() = default;
    const FormKind kind;
};

struct ValueRep {
    std::uint32_t refs = 1;
    // The text read as a number (see Value::integer_reading), kept beside it until the text
    // changes: 0 not read yet, 1 a plain decimal whose value is `integer`, 2 no plain decimal,
    // 3 no plain decimal but a float literal whose value is `integer`'s bits as a double.
    std::uint8_t reading = 0;
    std::int64_t integer = 0;
    std::string text;
    std::unique_ptr<Form> form;
    // Records come from a free list: a procedure's arguments and a loop's words make and drop
    // them at every call.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

namespace detail {
extern const bool forms_on;
} // namespace detail
// Whether values carry their forms (KESTA_NO_CACHE turns them off, read once at start-up).
inline bool forms_enabled() { return detail::forms_on; }

class Value {
public:
    Value() = default;
    // Explicit: a text never turns into a value (and an allocation) behind a comparison's back.
    explicit Value(std::string_view text) { assign(text); }
    explicit Value(const char* text) { assign(std::string_view(text)); }
    explicit Value(std::string&& text) { *this = std::move(text); }
    Value(const Value& other)
        : m_rep(other.m_rep)
    {
        if (m_rep)
            ++m_rep->refs;
    }
    Value(Value&& other) noexcept
        : m_rep(std::exchange(other.m_rep, nullptr))
    {
    }
    ~Value() { release(); }
    Value& operator=(const Value& other)
    {
        if (other.m_rep)
            ++other.m_rep->refs;
        release();
        m_rep = other.m_rep;
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            release();
            m_rep = std::exchange(other.m_rep, nullptr);
        }
        return *this;
    }
    Value& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    Value& operator=(const char* text)
    {
        assign(std::string_view(text));
        return *this;
    }
    Value& operator=(const std::string& text)
    {
        assign(std::string_view(text));
        return *this;
    }
    Value& operator=(std::string&& text);

    // Reading
    const std::string& text() const { return m_rep ? m_rep->text : kEmptyText; }
    operator std::string_view() const { return text(); }
    operator const std::string&() const { return text(); }
    const char* c_str() const { return text().c_str(); }
    const char* data() const { return text().data(); }
    size_t size() const { return m_rep ? m_rep->text.size() : 0; }
    size_t length() const { return size(); }
    bool empty() const { return !m_rep || m_rep->text.empty(); }
    char operator[](size_t i) const { return text()[i]; }
    char back() const { return text().back(); }
    char front() const { return text().front(); }
    size_t find(char c, size_t from = 0) const { return text().find(c, from); }
    size_t find(std::string_view s, size_t from = 0) const { return text().find(s, from); }
    std::string substr(size_t from, size_t count = std::string::npos) const { return text().substr(from, count); }
    bool operator==(std::string_view other) const { return std::string_view(text()) == other; }
    bool operator==(const char* other) const { return std::string_view(text()) == other; }
    bool operator==(const Value& other) const { return m_rep == other.m_rep || text() == other.text(); }

    // Writing: in place while this holder is alone with the text, else on a fresh copy.
    // Flattened, so that every out-of-line copy of it copies the bytes itself: each file that
    // does not inline it makes a copy, the linker keeps one, and a copy that calls the library's
    // append instead makes each short store some ten instructions dearer.
    [[gnu::flatten]] void assign(std::string_view text)
    {
        // The usual case inline: a short text into this holder's own buffer, which fits it.
        // The library's general assignment is several times slower for the small values
        // loops store.
        if (m_rep && m_rep->refs == 1 && !m_rep->form) {
            m_rep->reading = 0;
            std::string& to = m_rep->text;
            const char* begin = to.data();
            bool inside = text.data() >= begin && text.data() <= begin + to.capacity();
            if (!inside && text.size() <= 16 && text.size() <= to.size()) {
                // A counter's next value, say: no longer than the last, copied without the library.
                if (text.size() < to.size())
                    to.resize(text.size());
                copy_short(to.data(), text.data(), text.size());
                return;
            }
            if (!inside && text.size() <= to.capacity()) {
                to.clear();
                to.append(text.data(), text.size());
                return;
            }
        }
        assign_elsewhere(text);
    }
    void assign(const char* text, size_t length) { assign(std::string_view(text, length)); }
    void clear()
    {
        if (m_rep && m_rep->refs == 1 && !m_rep->form) {
            m_rep->reading = 0;
            m_rep->text.clear();
            return;
        }
        clear_elsewhere();
    }
    // The text for changing in place (copied first when shared); its form is dropped.
    std::string& edit()
    {
        if (m_rep && m_rep->refs == 1 && !m_rep->form) [[likely]] {
            m_rep->reading = 0;
            return m_rep->text;
        }
        return edit_elsewhere();
    }
    Value& append(std::string_view more)
    {
        std::unique_ptr<Form> kept = m_rep ? std::move(m_rep->form) : nullptr; // `more` may lie in it
        edit().append(more);
        return *this;
    }
    Value& append(const char* more, size_t length) { return append(std::string_view(more, length)); }
    Value& append(size_t count, char c)
    {
        edit().append(count, c);
        return *this;
    }
    Value& operator+=(std::string_view more) { return append(more); }
    Value& operator+=(const std::string& more) { return append(std::string_view(more)); }
    Value& operator+=(const char* more) { return append(std::string_view(more)); }
    Value& operator+=(char c)
    {
        edit().push_back(c);
        return *this;
    }
    void push_back(char c) { edit().push_back(c); }
    void pop_back() { edit().pop_back(); }
    void resize(size_t n) { edit().resize(n); }
    void reserve(size_t n) { edit().reserve(n); }
    void swap(std::string& other) { edit().swap(other); }
    // The text, moved out when this holder is alone with it; the value is left empty.
    std::string take();
    operator std::string() && { return take(); }

    // Takes `other`'s text: shares it when it is long or carries a form, and copies a short
    // plain text into this holder's own buffer, which costs less than sharing it would (the
    // next change of either holder would then need a fresh allocation).
    [[gnu::always_inline]] void hold(const Value& other)
    {
        if (other.size() >= kShareFrom || other.form()) {
            *this = other;
        } else if (m_rep != other.m_rep) {
            assign(std::string_view(other.text()));
            if (m_rep && other.m_rep) { // the same text: the same reading
                m_rep->reading = other.m_rep->reading;
                m_rep->integer = other.m_rep->integer;
            }
        }
    }
    static constexpr size_t kShareFrom = 64;

    // The text's reading as a plain decimal (an optional sign and 1 to 18 digits), kept by the
    // readers of numbers: 0 not read yet, 1 a plain decimal (`value` is set), 2 none. Any change
    // of the text forgets it.
    std::uint8_t integer_reading(std::int64_t& value) const
    {
        value = m_rep ? m_rep->integer : 0;
        return m_rep ? m_rep->reading : 0;
    }
    void keep_integer_reading(bool plain, std::int64_t value) const
    {
        if (m_rep) {
            m_rep->reading = plain ? 1 : 2;
            m_rep->integer = value;
        }
    }
    // A float literal's value, kept by whoever wrote the text from it (a computed fixed-point
    // number, which reads back as exactly this): true with it when known.
    bool float_reading(double& value) const
    {
        if (!m_rep || m_rep->reading != 3)
            return false;
        value = std::bit_cast<double>(m_rep->integer);
        return true;
    }
    void keep_float_reading(double value) const
    {
        if (m_rep) {
            m_rep->reading = 3;
            m_rep->integer = std::bit_cast<std::int64_t>(value);
        }
    }

    // Sharing
    bool shared() const { return m_rep && m_rep->refs > 1; }
    bool same(const Value& other) const { return m_rep && m_rep == other.m_rep; }
    void reset() { release(); }

    // The internal form, or null. Setting one never changes the text; a value nobody else
    // holds is the only kind whose form is ever replaced by a command that is changing it.
    Form* form() const { return m_rep ? m_rep->form.get() : nullptr; }
    template <typename T>
    T* form_as() const
    {
        Form* f = form();
        return f && f->kind == T::kKind ? static_cast<T*>(f) : nullptr;
    }
    // Keeps `form` beside the text (a value with no text keeps none).
    void set_form(std::unique_ptr<Form> form) const
    {
        if (m_rep)
            m_rep->form = std::move(form);
    }
    // Drops the form while leaving the text (a caller changing the text in place keeps
    // the form only when it changes it in step).
    void drop_form() const
    {
        if (m_rep)
            m_rep->form.reset();
    }

private:
    static inline const std::string kEmptyText {};
    // Copies `n` (at most 16) bytes with a few loads and stores of whole words, which may overlap.
    [[gnu::always_inline]] static void copy_short(char* to, const char* from, size_t n)
    {
        if (n >= 8) {
            std::uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4) {
            std::uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n > 0) {
            char first = from[0], middle = from[n / 2], last = from[n - 1];
            to[0] = first;
            to[n / 2] = middle;
            to[n - 1] = last;
        }
    }
    void assign_elsewhere(std::string_view text);
    std::string& edit_elsewhere();
    void clear_elsewhere();
    void release()
    {
        if (m_rep && --m_rep->refs == 0)
            delete m_rep;
        m_rep = nullptr;
    }
    ValueRep* m_rep = nullptr;
};


} // namespace kesta
