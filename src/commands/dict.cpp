// Dictionaries: key/value lists as plain values, and dictionary variables that keep their pairs
// in a hash_table. A dictionary variable reads as its pairs in the table's walk order.

#include "commands/registry.h"
#include "core/list_form.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/hash_table.h"
#include "incw/strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kesta {

namespace {

constexpr int kVariableBuckets = 100; // a dictionary made by dict
constexpr int kSetBuckets = 50; // a dictionary filled by set, and the temporary tables
constexpr size_t kIndexFrom = 16; // pairs below this are searched by a scan

// Byte classes of the scans below: a blank separates elements, a special byte makes the list
// splitter do more than cut (a quote, a backslash, a line end, a NUL).
constexpr std::uint8_t kBlankByte = 1;
constexpr std::uint8_t kSpecialByte = 2;
constexpr std::uint8_t kBraceByte = 4;
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> classes {};
    classes[static_cast<unsigned char>(' ')] = kBlankByte;
    classes[static_cast<unsigned char>('\t')] = kBlankByte;
    for (char c : { '"', '\\', '\r', '\n', '\0' })
        classes[static_cast<unsigned char>(c)] = kSpecialByte;
    classes[static_cast<unsigned char>('{')] = kBraceByte;
    classes[static_cast<unsigned char>('}')] = kBraceByte;
    return classes;
}();

bool any_of_class(std::string_view text, std::uint8_t byte_class)
{
    std::uint8_t seen = 0;
    for (char c : text)
        seen |= kByteClass[static_cast<unsigned char>(c)];
    return (seen & byte_class) != 0;
}

// An element as dictionaries write it: empty as {}, braces round a space or a tab, else as is.
bool has_blank(std::string_view text) { return any_of_class(text, kBlankByte); }

void append_quoted(std::string& out, std::string_view element)
{
    if (element.empty())
        out += "{}";
    else if (has_blank(element)) {
        out += '{';
        out.append(element);
        out += '}';
    } else
        out.append(element);
}

char* put_quoted(char* to, std::string_view element)
{
    if (element.empty()) {
        *to++ = '{';
        *to++ = '}';
        return to;
    }
    bool braced = has_blank(element);
    if (braced)
        *to++ = '{';
    std::memcpy(to, element.data(), element.size());
    to += element.size();
    if (braced)
        *to++ = '}';
    return to;
}

// Writes the table's pairs into `out` (emptied first, its buffer reused) in walk order, and
// calls seen(node) for each.
template <typename Seen>
void write_pairs(std::string& out, const hash_table& table, Seen&& seen)
{
    out.resize(out.capacity());
    size_t used = 0;
    table.walk([&](const hash_node& node) {
        size_t room = node.key.size() + node.value.size() + 6; // a separator, a blank, two braces each
        if (used + room > out.size())
            out.resize(std::max(2 * out.size(), used + room));
        char* to = out.data() + used;
        if (used != 0)
            *to++ = ' ';
        to = put_quoted(to, node.key);
        *to++ = ' ';
        to = put_quoted(to, node.value);
        used = static_cast<size_t>(to - out.data());
        seen(node);
    });
    out.resize(used);
}

std::string table_text(const hash_table& table)
{
    std::string out;
    write_pairs(out, table, [](const hash_node&) {});
    return out;
}

// A dictionary value's parse: its elements with, for a long one, the first position of every
// key; or, for a text written from a dictionary variable's table, that table while its
// entries are as they were then (its keys are unique and were written as they are, so its
// lookups are the text's), the elements made only when asked for.
struct DictForm : Form {
    static constexpr FormKind kKind = FormKind::Dict;
    DictForm()
        : Form(kKind)
    {
    }
    std::shared_ptr<const ListElements> elements;
    std::unordered_map<std::string_view, size_t> first; // key -> index of its first pair
    bool indexed = false; // short ones are scanned
    std::shared_ptr<const hash_table> table;
    std::uint64_t stamp = 0;
    const hash_table* live() const { return table && table->stamp() == stamp ? table.get() : nullptr; }
};

void index_keys(DictForm& form)
{
    const ListElements& elements = *form.elements;
    form.first.reserve(elements.size() / 2);
    for (size_t i = 0; i < elements.size(); i += 2)
        form.first.emplace(elements[i], i);
    form.indexed = true;
}

// Whether the list splitter reads `element`, written with the dictionary quoting, back as it is.
bool splits_back(std::string_view element) { return !any_of_class(element, kSpecialByte | kBraceByte); }

// The elements of a text read in place, as slices of it, where the list splitter would only
// cut the text (no quote, backslash or line end where it reads, no NUL anywhere): a braced
// group ends at its balancing brace and the byte after it is a separator, a bare word runs to
// the next blank. Calls f(element) for each until f returns false. Returns false, having
// called f for the elements before it, at a byte that makes the splitter do more than cut.
template <typename F>
bool each_slice(std::string_view text, F&& f)
{
    const char* data = text.data();
    size_t n = text.size();
    size_t i = 0;
    while (i < n && (kByteClass[static_cast<unsigned char>(data[i])] & kBlankByte))
        ++i;
    while (i < n) {
        if (data[i] == '{') {
            int depth = 1;
            size_t j = i + 1;
            for (; j < n; ++j) {
                char c = data[j];
                if (c == '{')
                    ++depth;
                else if (c == '}' && --depth == 0)
                    break;
                else if (c == '\0')
                    return false;
            }
            if (j + 1 < n && data[j + 1] == '\0')
                return false;
            if (!f(std::string_view(data + i + 1, j - i - 1)))
                return true;
            i = j + 2;
            continue;
        }
        size_t start = i;
        for (; i < n; ++i) {
            std::uint8_t byte_class = kByteClass[static_cast<unsigned char>(data[i])];
            if (byte_class & kBlankByte)
                break;
            if (byte_class & kSpecialByte)
                return false;
        }
        if (i > start && !f(std::string_view(data + start, i - start)))
            return true;
        ++i; // the blank
    }
    return true;
}

// A key looked up in a text read in place: the element count, and the first element at an
// even position that `matches`, with the element after it (empty when the list ends there).
// With `count_all` false the reading stops at the pair found and the count is left short.
struct SlicedPair {
    bool read = false; // false: the text must be split
    size_t count = 0;
    bool found = false;
    std::string_view value;
};

template <typename Matches>
SlicedPair find_sliced(std::string_view text, Matches&& matches, bool count_all)
{
    SlicedPair pair;
    bool take_next = false;
    pair.read = each_slice(text, [&](std::string_view element) {
        size_t index = pair.count++;
        if (take_next) {
            pair.value = element;
            take_next = false;
            return count_all;
        }
        if (!pair.found && index % 2 == 0 && matches(element)) {
            pair.found = true;
            take_next = true;
        }
        return true;
    });
    return pair;
}

// Texts up to this size are read in place on each lookup; longer ones are split once and
// indexed as their form.
constexpr size_t kScanInPlaceUpTo = 512;

bool scan_in_place(const Value& value) { return value.size() <= kScanInPlaceUpTo && !value.form(); }

// An element as the list joiner writes it: "{}" when empty, braced when it holds a blank and
// does not start with a brace, else as it is.
void append_joined(std::string& out, std::string_view element)
{
    if (element.empty())
        out += "{}";
    else if (element[0] != '{' && has_blank(element)) {
        out += '{';
        out.append(element);
        out += '}';
    } else
        out.append(element);
}

// Whether `text` is exactly its elements (slices of it) as the list joiner writes them, joined
// by single blanks: bare words as they stand, braces only round an empty element or one with a
// blank that does not start with a brace.
bool written_as_joined(std::string_view text, const std::vector<std::string_view>& elements)
{
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string_view element = elements[i];
        if (i > 0) {
            if (at == end || *at != ' ')
                return false;
            ++at;
        }
        if (element.data() == at && !element.empty() && *at != '{') {
            at += element.size();
            continue;
        }
        if (at == end || *at != '{' || element.data() != at + 1)
            return false;
        const char* close = element.data() + element.size();
        if (close == end || *close != '}' || !(element.empty() || (element[0] != '{' && has_blank(element))))
            return false;
        at = close + 1;
    }
    return at == end;
}

// A value read as a dictionary: its elements, and the value of a key's first pair.
class DictView {
public:
    explicit DictView(const Value& value)
        : m_value(value)
        , m_form(value.form_as<DictForm>())
    {
        if (m_form) {
            if (!m_form->live())
                load();
            return;
        }
        auto split = std::make_shared<ListElements>();
        split_list(value, *split);
        m_elements = split;
        if (split->size() >= 2 * kIndexFrom && split->size() % 2 == 0 && forms_enabled()) {
            auto form = std::make_unique<DictForm>();
            form->elements = split;
            index_keys(*form);
            m_index = &form->first;
            value.set_form(std::move(form));
        }
    }
    const ListElements& elements()
    {
        if (!m_elements)
            load();
        return *m_elements;
    }
    size_t size()
    {
        if (m_form)
            if (const hash_table* table = m_form->live())
                return 2 * static_cast<size_t>(table->size());
        return elements().size();
    }
    // The value of the first pair whose key is `key`; false when there is none.
    bool lookup(std::string_view key, std::string_view& value)
    {
        if (m_form) {
            if (const hash_table* table = m_form->live()) {
                hash_node* node = table->find_node(key);
                if (node)
                    value = node->value; // a null value reads as the empty element it is written as
                return node != nullptr;
            }
        }
        const ListElements& all = elements();
        size_t at = std::string_view::npos;
        if (m_index) {
            auto it = m_index->find(key);
            if (it != m_index->end())
                at = it->second;
        } else {
            for (size_t i = 0; i + 1 < all.size(); i += 2)
                if (all[i] == key) {
                    at = i;
                    break;
                }
        }
        if (at == std::string_view::npos)
            return false;
        value = all[at + 1];
        return true;
    }

private:
    // The form's elements, made from the table while it holds, else split from the text.
    void load()
    {
        if (!m_form->elements) {
            auto made = std::make_shared<ListElements>();
            if (const hash_table* table = m_form->live()) {
                made->reserve(2 * static_cast<size_t>(table->size()));
                table->walk([&](const hash_node& node) {
                    made->push_back(node.key);
                    made->push_back(node.value);
                });
            } else {
                split_list(m_value, *made);
            }
            m_form->elements = std::move(made);
        }
        m_elements = m_form->elements;
        if (!m_form->live() && !m_form->indexed && m_elements->size() >= 2 * kIndexFrom)
            index_keys(*m_form);
        m_index = m_form->indexed ? &m_form->first : nullptr;
    }

    Value m_value;
    DictForm* m_form = nullptr;
    std::shared_ptr<const ListElements> m_elements;
    const std::unordered_map<std::string_view, size_t>* m_index = nullptr;
};

// The hooks: a dictionary variable reads as its pairs, written out once per change.
const Value* dictionary_text(Interp*, Var* var)
{
    if (!var->text_form_current) {
        var->text_form_current = true;
        if (!var->table || var->table->size() == 0) {
            var->text_form.reset();
            return &var->text_form;
        }
        if (static_cast<size_t>(var->table->size()) < kIndexFrom) {
            // A short one is written into the buffer of the text it replaces, and looked up
            // by scanning that text in place.
            if (var->text_form.shared() || var->text_form.form())
                var->text_form.reset();
            write_pairs(var->text_form.edit(), *var->table, [](const hash_node&) {});
            return &var->text_form;
        }
        // When the splitter reads every key and value back as it is, the table stands for the
        // text's parse as long as it does not change.
        std::string text;
        bool simple = forms_enabled();
        write_pairs(text, *var->table, [&](const hash_node& node) {
            simple = simple && splits_back(node.key) && splits_back(node.value);
        });
        var->text_form = Value(std::move(text));
        if (simple) {
            auto form = std::make_unique<DictForm>();
            form->table = var->table;
            form->stamp = var->table->stamp();
            var->text_form.set_form(std::move(form));
        }
    }
    return &var->text_form;
}

int read_dictionary(Interp* interp, Var* var, std::string& out)
{
    out = dictionary_text(interp, var)->text();
    return Ok;
}

// A plain assignment turns a dictionary back into a plain variable.
int write_dictionary(Interp*, Var* var, std::string_view value)
{
    var->table.reset();
    var->text_form.reset();
    var->text_form_current = false;
    var->type = VarAuto;
    var->value.assign(value);
    var->size = static_cast<int>(var->value.size());
    var->changed = 1;
    return Ok;
}

std::string describe_dictionary(Interp*, Var*) { return "<dict>"; }

void changed(Var* var)
{
    if (var->table)
        var->table->touch(); // nodes are changed in place too
    var->text_form_current = false;
    // A short text nobody else holds stays, as the buffer the next one is written into.
    if (var->text_form.shared() || var->text_form.form() || var->text_form.size() > kScanInPlaceUpTo)
        var->text_form.reset();
    var->changed = 1;
}

// Keeps a short dictionary's text current through a new value for a key it holds: the value is
// replaced in the text instead of the whole table being written out again. Only a text of bare
// words qualifies (no braces anywhere), whose elements are then exactly the table's pairs.
// False when the text has to be written out again.
bool patch_text(Var* var, std::string_view key, std::string_view value)
{
    const Value& text = var->text_form;
    if (!var->text_form_current || text.empty() || text.form() || text.size() > kScanInPlaceUpTo
        || any_of_class(text, kBraceByte))
        return false;
    SlicedPair pair = find_sliced(
        text, [&](std::string_view element) { return element == key; }, false);
    if (!pair.read || !pair.found || pair.value.empty())
        return false;
    size_t from = static_cast<size_t>(pair.value.data() - text.data());
    size_t length = pair.value.size();
    std::string quoted;
    append_quoted(quoted, value);
    if (text.shared()) {
        std::string patched;
        patched.reserve(text.size() - length + quoted.size());
        patched.append(text.text(), 0, from).append(quoted).append(text.text(), from + length);
        var->text_form = Value(std::move(patched));
    } else {
        var->text_form.edit().replace(from, length, quoted);
    }
    var->changed = 1;
    return true;
}

void mark_result(Interp* interp)
{
    interp->one_command_mode = VarDictionary;
    interp->one_command_value = interp->result;
}

Var* dictionary_var(Interp* interp, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    return var ? resolve_link(var) : nullptr;
}

// A new dictionary variable with an empty table; null when it cannot be made.
Var* create_dictionary(Interp* interp, std::string_view name, int buckets)
{
    if (set_var(interp, name, "<dict>") != 0)
        return nullptr;
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return nullptr;
    var->type = VarDictionary;
    var->table = std::make_shared<hash_table>(buckets);
    changed(var);
    return var;
}

// The words of a dict call: the command and subcommand names start every message.
struct DictCall {
    Interp* interp;
    int argc;
    char** argv;
    const char* command() const { return argv[0]; }
    const char* sub() const { return argv[1]; }
    std::string_view word(int i) const { return word_text(interp, argv, i); }
    Value value(int i) const { return word_value(interp, argc, argv, i); }
    template <typename... Args>
    int fail(const char* format, Args... args) const
    {
        return report_error(interp, format, argv[0], argv[1], args...);
    }
};

// Loads the pairs of `elements` into `table`; false for an odd count.
bool load_pairs(hash_table& table, const ListElements& elements)
{
    if (elements.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < elements.size(); i += 2)
        table.set(elements[i], elements[i + 1]);
    return true;
}

int dict_create(const DictCall& c)
{
    if ((c.argc - 2) % 2 != 0)
        return c.fail("%s %s: Mismatched key/value pair\n");
    std::string out;
    for (int i = 2; i < c.argc; ++i) {
        if (i > 2)
            out += ' ';
        append_quoted(out, c.word(i));
    }
    set_result(c.interp, out);
    if (c.argc > 2)
        mark_result(c.interp);
    return Ok;
}

int dict_set(const DictCall& c)
{
    std::string_view name = c.word(2);
    Var* var = dictionary_var(c.interp, name);
    if (var && var->type != VarDictionary)
        return c.fail("%s %s: Variable '%s' is not a dictionary\n", std::string(name).c_str());
    if (!var && !(var = create_dictionary(c.interp, name, kVariableBuckets)))
        return c.fail("%s %s: Can't create dictionary var '%s'\n", std::string(name).c_str());
    if (!var->table)
        return report_error(
            c.interp, "%s set:Unexpected error setting '%s'\n", c.command(), std::string(name).c_str());
    std::string_view key = c.word(3);
    hash_table& table = *var->table;
    hash_node* node = nullptr;
    const std::string* stored = nullptr;
    bool patched = false;
    if (c.argc > 5) {
        // The node of a key already there is changed, found once, while the table would not
        // resize on a store.
        if (table.resize_advice() == 0) {
            node = table.find_node(key);
            stored = node && !node->value_null ? &node->value : nullptr;
        } else {
            table.get(key, &stored);
        }
    }
    if (c.argc == 5) {
        bool existed = false;
        node = table.put(key, c.word(4), existed);
        patched = node && existed && patch_text(var, key, c.word(4));
    } else if (!stored) {
        // key1 k2 k3 v stores "k2 {k3 v}" under key1
        std::string nested;
        int opened = 0;
        for (int i = 4; i < c.argc; ++i) {
            if (i > 4) {
                nested += ' ';
                if (i < c.argc - 1) {
                    nested += '{';
                    ++opened;
                }
            }
            nested.append(c.word(i));
        }
        nested.append(static_cast<size_t>(opened), '}');
        var->table->set(key, nested);
    } else {
        // A path under a key that holds a value: the value at the path is replaced in place,
        // with the levels that are missing made.
        std::vector<std::string_view> path;
        for (int i = 4; i < c.argc - 1; ++i)
            path.push_back(c.word(i));
        std::string_view value = c.word(c.argc - 1);
        // Where the splitter finds the levels' elements in place, they are read as slices.
        // Null when a level holds bytes the splitter does more with than cut.
        auto update_slices
            = [&](auto&& self, std::string_view text, size_t depth) -> std::optional<std::string> {
            std::vector<std::string_view> elements;
            if (!each_slice(text, [&](std::string_view element) {
                    elements.push_back(element);
                    return true;
                }))
                return std::nullopt;
            if (elements.size() % 2 != 0)
                elements.clear();
            std::string_view k = path[depth];
            size_t at = elements.size();
            for (size_t i = 0; i < elements.size(); i += 2)
                if (elements[i] == k) {
                    at = i;
                    break;
                }
            std::string inner;
            if (depth + 1 == path.size()) {
                inner = value;
            } else {
                std::optional<std::string> below
                    = self(self, at == elements.size() ? std::string_view() : elements[at + 1], depth + 1);
                if (!below)
                    return std::nullopt;
                inner = std::move(*below);
            }
            std::string out;
            out.reserve(text.size() + inner.size() + k.size() + 8);
            if (written_as_joined(text, elements)) {
                // The level reads as it would be written: only the value changes.
                if (at == elements.size()) {
                    out.append(text);
                    if (!out.empty())
                        out += ' ';
                    append_joined(out, k);
                    out += ' ';
                    append_joined(out, inner);
                } else {
                    std::string_view old = elements[at + 1];
                    size_t from = static_cast<size_t>(old.data() - text.data());
                    size_t to = from + old.size();
                    if (from > 0 && text[from - 1] == '{' && to < text.size() && text[to] == '}') {
                        --from; // braced as the joiner braces it
                        ++to;
                    }
                    out.append(text.substr(0, from));
                    append_joined(out, inner);
                    out.append(text.substr(to));
                }
                return out;
            }
            for (size_t i = 0; i < elements.size(); i += 2) {
                if (!out.empty())
                    out += ' ';
                append_joined(out, elements[i]);
                out += ' ';
                append_joined(out, i == at ? std::string_view(inner) : elements[i + 1]);
            }
            if (at == elements.size()) {
                if (!out.empty())
                    out += ' ';
                append_joined(out, k);
                out += ' ';
                append_joined(out, inner);
            }
            return out;
        };
        auto update = [&](auto&& self, std::string_view text, size_t depth) -> std::string {
            std::vector<std::string> elements;
            split_list(text, elements);
            if (elements.size() % 2 != 0)
                elements.clear();
            std::vector<std::pair<std::string, std::string>> pairs;
            for (size_t i = 0; i < elements.size(); i += 2)
                pairs.emplace_back(elements[i], elements[i + 1]);
            std::string_view k = path[depth];
            auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == k; });
            std::string inner = depth + 1 == path.size()
                ? std::string(c.word(c.argc - 1))
                : self(self, it == pairs.end() ? std::string_view() : std::string_view(it->second), depth + 1);
            if (it == pairs.end())
                pairs.emplace_back(std::string(k), inner);
            else
                it->second = inner;
            std::string out;
            for (const auto& p : pairs) {
                if (!out.empty())
                    out += ' ';
                out += list_join({ p.first, p.second });
            }
            return out;
        };
        std::optional<std::string> sliced = update_slices(update_slices, *stored, 0);
        std::string updated = sliced ? std::move(*sliced) : update(update, *stored, 0);
        if (node)
            node->value = std::move(updated);
        else
            table.set(key, updated);
    }
    if (!patched)
        changed(var);
    if (!node || node->value_null)
        table.get(key, &stored);
    else
        stored = &node->value;
    std::string& out = c.interp->result.edit(); // the key lies in a word, not in the result
    out.clear();
    out.append(key);
    out += ' ';
    append_quoted(out, stored ? std::string_view(*stored) : std::string_view());
    return Ok;
}

int key_not_found(const DictCall& c, std::string_view key)
{
    std::string word(c.word(2));
    if (kestaGetVar(c.interp, word))
        return c.fail("%s %s: Received varname '%s', expected dict list rvalue\n", word.c_str());
    std::string k(key);
    return c.fail("%s %s: Key '%s' not known in dictionary\n", k.c_str());
}

// Whether a level on the way down a key path is a single element, which ends the walk.
bool single_element(std::string_view text)
{
    return list_length_at_least(text, 1) && !list_length_at_least(text, 2);
}

int dict_get(const DictCall& c)
{
    Value value = c.value(2);
    if (c.argc == 3) {
        set_result(c.interp, value);
        return Ok;
    }
    auto missing_pair = [&] {
        c.interp->result.clear();
        return c.fail("%s %s: Missing value to go with key\n");
    };
    auto not_found = [&](int i) {
        int code = key_not_found(c, c.word(i));
        c.interp->result.clear();
        return code;
    };
    // A short first level without a form, and every level below it, is read in place where the
    // splitter would only cut it; a long first level through the value's form.
    std::string_view level;
    std::optional<DictView> first;
    std::vector<std::string> split; // a level that has to be split out
    for (int i = 3; i < c.argc; ++i) {
        std::string_view key = c.word(i);
        std::string_view found;
        SlicedPair pair;
        if (i > 3 || scan_in_place(value))
            pair = find_sliced(
                i == 3 ? std::string_view(value) : level,
                [&](std::string_view element) { return element == key; }, true);
        if (pair.read) {
            if (pair.count % 2 != 0 && pair.count != 1)
                return missing_pair();
            if (pair.count == 1 || !pair.found)
                return not_found(i);
            found = pair.value;
        } else if (i == 3) {
            first.emplace(value);
            size_t size = first->size();
            if (size % 2 != 0 && size != 1)
                return missing_pair();
            if (size == 1 || !first->lookup(key, found))
                return not_found(i);
        } else {
            std::vector<std::string> next;
            split_list(level, next);
            split.swap(next); // `level` may lie in the old elements, no longer read
            if (split.size() % 2 != 0 && split.size() != 1)
                return missing_pair();
            size_t at = std::string_view::npos;
            for (size_t e = 0; split.size() != 1 && e + 1 < split.size(); e += 2)
                if (split[e] == key) {
                    at = e;
                    break;
                }
            if (at == std::string_view::npos)
                return not_found(i);
            found = split[at + 1];
        }
        if (i + 1 == c.argc) {
            set_result(c.interp, found);
            return Ok;
        }
        if (single_element(found))
            return not_found(i + 1);
        level = found;
    }
    return Ok;
}

int dict_item(const DictCall& c)
{
    bool nocase = false, glob = false;
    std::string_view fallback;
    for (int i = 4; i < c.argc; ++i) {
        std::string_view word = c.word(i);
        if (word == "-nocase")
            nocase = true;
        else if (word == "-glob")
            glob = true;
        else
            fallback = word;
    }
    std::string_view key = c.word(3);
    Value value = c.value(2);
    auto matches = [&](std::string_view candidate) {
        if (glob)
            return wildcard_match(candidate, key, nocase);
        return nocase ? equal_nocase(candidate, key) : candidate == key;
    };
    if (scan_in_place(value)) {
        // The first key at an even position that matches: exact lookups find the same pair
        // as below, a list ending on the key included.
        SlicedPair pair = find_sliced(value, matches, false);
        if (pair.read) {
            set_result(c.interp, pair.found ? pair.value : fallback);
            return Ok;
        }
    }
    DictView view(value);
    std::string_view found;
    bool hit = false;
    if (!glob && !nocase) {
        hit = view.lookup(key, found);
        if (!hit && view.size() % 2 != 0 && view.elements().back() == key)
            hit = true; // a list that ends on the key gives its empty value
    } else {
        const ListElements& elements = view.elements();
        for (size_t i = 0; i < elements.size() && !hit; i += 2)
            if (matches(elements[i])) {
                hit = true;
                if (i + 1 < elements.size())
                    found = elements[i + 1];
            }
    }
    set_result(c.interp, hit ? found : fallback);
    return Ok;
}

int dict_exists(const DictCall& c)
{
    Var* var = dictionary_var(c.interp, c.word(2));
    bool found = var && var->type == VarDictionary && var->table;
    if (found && c.argc > 3) {
        found = false;
        for (int i = 3; i < c.argc && !found; ++i)
            found = var->table->get(c.word(i));
    }
    set_result_bool(c.interp, found);
    return Ok;
}

int dict_size(const DictCall& c)
{
    std::string_view word = c.word(2);
    if (Var* var = dictionary_var(c.interp, word)) {
        if (var->type != VarDictionary)
            return c.fail("%s %s: Not a dictionary\n");
        set_result_int(c.interp, var->table ? var->table->size() : 0);
        return Ok;
    }
    int count = list_length(word);
    if (count % 2 != 0) {
        std::string w(word);
        return c.fail("%s %s: Mismatched key/value pair in '%s'\n", w.c_str());
    }
    set_result_int(c.interp, count / 2);
    return Ok;
}

int dict_keys_values(const DictCall& c, bool keys)
{
    Value value = c.value(2);
    DictView view(value);
    const ListElements& elements = view.elements();
    if (elements.size() % 2 != 0)
        return c.fail("%s %s: Mismatched key/value pairs (%li)\n", static_cast<long>(elements.size()));
    std::string_view pattern = c.argc > 3 ? c.word(3) : std::string_view();
    std::string out;
    bool bare = true; // the result's elements are bare words
    size_t count = 0;
    for (size_t i = 0; i < elements.size(); i += 2) {
        if (c.argc > 3 && !wildcard_match(elements[i], pattern, true))
            continue;
        if (!out.empty())
            out += ' ';
        std::string_view element = elements[keys ? i : i + 1];
        append_quoted(out, element);
        bare = bare && !element.empty() && !any_of_class(element, kBlankByte | kSpecialByte | kBraceByte);
        ++count;
    }
    if (!bare || count < kIndexFrom || !forms_enabled()) {
        set_result(c.interp, out);
        return Ok;
    }
    // A long listing is read as a list next: it keeps its elements.
    auto listed = std::make_shared<ListElements>();
    listed->reserve(count);
    for (size_t i = 0; i < elements.size(); i += 2)
        if (c.argc <= 3 || wildcard_match(elements[i], pattern, true))
            listed->push_back(elements[keys ? i : i + 1]);
    // Bare words joined by single spaces: every splitter reads them alike.
    auto form = std::make_unique<ListForm>();
    form->split[static_cast<size_t>(Splitter::Plain)] = listed;
    form->split[static_cast<size_t>(Splitter::Extended)] = std::move(listed);
    Value result(std::move(out));
    result.set_form(std::move(form));
    set_result(c.interp, result);
    return Ok;
}

int dict_unset(const DictCall& c)
{
    std::string n(c.word(2));
    Var* var = dictionary_var(c.interp, n);
    if (!var || var->type != VarDictionary)
        return c.fail("%s %s: Variable '%s' is not a dictionary\n", n.c_str());
    if (!var->table)
        return Ok;
    for (int i = 3; i < c.argc; ++i)
        var->table->remove(c.word(i));
    changed(var);
    set_result(c.interp, *dictionary_text(c.interp, var));
    mark_result(c.interp);
    return Ok;
}

// The dictionary value of word 2, changed by `change` on a table of its pairs and given back as
// the result (unchanged, as it is, when no words follow it).
template <typename Change>
int change_pairs(const DictCall& c, Change change)
{
    Value value = c.value(2);
    if (c.argc == 3) {
        set_result(c.interp, value);
        return Ok;
    }
    DictView view(value);
    hash_table table(kSetBuckets);
    if (!load_pairs(table, view.elements()))
        return c.fail("%s %s: Mismatched key/value pairs (%li)\n", static_cast<long>(view.size()));
    if (int code = change(table); code != Ok)
        return code;
    set_result(c.interp, table_text(table));
    mark_result(c.interp);
    return Ok;
}

int dict_remove(const DictCall& c)
{
    return change_pairs(c, [&](hash_table& table) {
        for (int i = 3; i < c.argc; ++i) {
            if (!table.remove(c.word(i))) {
                std::string k(c.word(i));
                return c.fail("%s %s: Failed to remove key '%s'\n", k.c_str());
            }
        }
        return static_cast<int>(Ok);
    });
}

int dict_replace(const DictCall& c)
{
    if ((c.argc - 3) % 2 != 0)
        return c.fail("%s %s: Mismatched key/value pairs (%li)\n", static_cast<long>(c.argc - 3));
    return change_pairs(c, [&](hash_table& table) {
        for (int i = 3; i + 1 < c.argc; i += 2)
            table.set(c.word(i), c.word(i + 1));
        return static_cast<int>(Ok);
    });
}

int dict_merge(const DictCall& c)
{
    if (c.argc == 3) {
        set_result(c.interp, c.value(2));
        mark_result(c.interp);
        return Ok;
    }
    hash_table table(kSetBuckets);
    for (int i = 2; i < c.argc; ++i) {
        Value value = c.value(i);
        DictView view(value);
        if (!load_pairs(table, view.elements())) {
            std::string v(value);
            return c.fail("%s %s: Missing value to go with key in '%s'\n", v.c_str());
        }
    }
    set_result(c.interp, table_text(table));
    mark_result(c.interp);
    return Ok;
}

// The dictionary variable lappend and append work on, made when missing; null after a report.
Var* variable_to_change(const DictCall& c)
{
    std::string n(c.word(2));
    Var* var = dictionary_var(c.interp, n);
    if (!var && !(var = create_dictionary(c.interp, n, kVariableBuckets))) {
        c.fail("%s %s: Dictionary variable '%s' not found\n", n.c_str());
        return nullptr;
    }
    if (var->type != VarDictionary || !var->table) {
        c.fail("%s %s: Variable '%s' is not a dictionary\n", n.c_str());
        return nullptr;
    }
    return var;
}

int dict_lappend(const DictCall& c)
{
    Var* var = variable_to_change(c);
    if (!var)
        return Error;
    std::string_view key = c.word(3);
    hash_node* node = var->table->find_node(key);
    std::string text = node ? node->value : std::string();
    for (int i = 4; i < c.argc; ++i) {
        if (!text.empty())
            text += ' ';
        append_quoted(text, c.word(i));
    }
    if (node)
        node->value = std::move(text);
    else
        var->table->set(key, text);
    changed(var);
    set_result(c.interp, *dictionary_text(c.interp, var));
    mark_result(c.interp);
    return Ok;
}

int dict_append(const DictCall& c)
{
    Var* var = variable_to_change(c);
    if (!var) {
        c.interp->result.clear();
        return Error;
    }
    std::string_view key = c.word(3);
    hash_node* node = var->table->find_node(key);
    if (!node) {
        std::string text;
        for (int i = 4; i < c.argc; ++i)
            text.append(c.word(i));
        if (!var->table->set(key, text)) {
            std::string k(key), n(c.word(2));
            c.interp->result.clear();
            return c.fail("%s %s: Failed to set key '%s' in dictionary '%s'\n", k.c_str(), n.c_str());
        }
        node = var->table->find_node(key);
    } else {
        for (int i = 4; i < c.argc; ++i)
            node->value.append(c.word(i));
        node->value_null = false;
    }
    changed(var);
    std::string out(key);
    out += ' ';
    out += node->value;
    set_result(c.interp, out);
    mark_result(c.interp);
    return Ok;
}

// The two iterator names of for and map; false when the word does not hold exactly two.
bool iterator_names(std::string_view word, std::vector<std::string>& names)
{
    split_list(word, names);
    return names.size() == 2;
}

int set_iterators(const DictCall& c, const std::vector<std::string>& names, std::string_view key,
                  std::string_view value)
{
    if (set_var(c.interp, names[0], key) != 0)
        return c.fail("%s %s: Failed to set keyVariable '%s'\n", names[0].c_str());
    if (set_var(c.interp, names[1], value) != 0)
        return c.fail("%s %s: Failed to set valueVariable '%s'\n", names[1].c_str());
    return Ok;
}

int dict_for(const DictCall& c)
{
    std::vector<std::string> names;
    if (!iterator_names(c.word(2), names)) {
        c.interp->result.clear();
        return c.fail("%s %s: Incorrect number of iterator variables (%li)\n", static_cast<long>(names.size()));
    }
    if (Var* var = kestaGetVar(c.interp, names[0]); var && var->type != VarAuto) {
        c.interp->result.clear();
        return c.fail("%s %s: keyVariable exists and is not an auto type\n");
    }
    if (Var* var = kestaGetVar(c.interp, names[1]); var && var->type != VarAuto) {
        c.interp->result.clear();
        return c.fail("%s %s: valueVariable exists and is not an auto type\n");
    }
    Value value = c.value(3);
    DictView view(value);
    const ListElements& elements = view.elements();
    int code = Ok;
    for (size_t i = 0; i < elements.size(); i += 2) {
        std::string_view v = i + 1 < elements.size() ? std::string_view(elements[i + 1]) : std::string_view();
        if (int set = set_iterators(c, names, elements[i], v); set != Ok) {
            c.interp->result.clear();
            return set;
        }
        code = eval_word(c.interp, c.argv[4]);
        if (code == Ok || code == Continue)
            continue;
        // break ends this loop alone; an error or any other code ends it and is passed on.
        if (code == Break)
            code = Ok;
        break;
    }
    if (code == Ok || code == Continue) {
        c.interp->result.clear();
        return Ok;
    }
    return code;
}

int dict_map(const DictCall& c)
{
    std::vector<std::string> names;
    if (!iterator_names(c.word(2), names))
        return c.fail("%s %s: Expected list pair for keyVariable + valueVariable (found %li)\n",
                      static_cast<long>(names.size()));
    Value value = c.value(3);
    DictView view(value);
    const ListElements& elements = view.elements();
    hash_table table(kSetBuckets);
    for (size_t i = 0; i < elements.size(); i += 2)
        table.set(elements[i], i + 1 < elements.size() ? std::string_view(elements[i + 1]) : "{}");
    for (size_t i = 0; i < elements.size(); i += 2) {
        std::string_view v = i + 1 < elements.size() ? std::string_view(elements[i + 1]) : std::string_view("{}");
        if (int set = set_iterators(c, names, elements[i], v); set != Ok)
            return set;
        int code = eval_word(c.interp, c.argv[4]);
        if (code == Continue)
            continue;
        if (code != Ok)
            return code;
        Var* key_var = kestaGetVar(c.interp, names[0]);
        if (!key_var)
            return c.fail("%s %s: Failed to access keyVariable '%s'\n", names[0].c_str());
        Var* value_var = kestaGetVar(c.interp, names[1]);
        if (!value_var)
            return c.fail("%s %s: Failed to access valueVariable '%s'\n", names[1].c_str());
        std::string k(var_value(c.interp, key_var)), mapped(var_value(c.interp, value_var));
        table.set(k, mapped);
    }
    set_result(c.interp, table_text(table));
    mark_result(c.interp);
    return Ok;
}

int dict_with(const DictCall& c)
{
    bool unset = false;
    const char* body = c.argv[c.argc - 1];
    for (int i = 3; i < c.argc - 1; ++i) {
        if (c.word(i) == "-unset")
            unset = true;
        else
            body = c.argv[i];
    }
    std::string n(c.word(2));
    Var* var = dictionary_var(c.interp, n);
    if (!var)
        return c.fail("%s %s: Variable '%s' not found\n", n.c_str());
    // A dictionary variable gives its pairs, a plain one its text.
    Value text = var->type == VarDictionary ? *dictionary_text(c.interp, var) : var->value;
    std::vector<std::string> elements;
    split_list(text, elements);
    if (elements.size() % 2 != 0)
        return c.fail("%s %s: Mismatched key/value pairs (%li)\n", static_cast<long>(elements.size()));
    for (size_t i = 0; i < elements.size(); i += 2)
        if (set_var(c.interp, elements[i], elements[i + 1]) != 0)
            return c.fail("%s %s: Failed to set '%s'\n", elements[i].c_str());
    int code = eval_word(c.interp, body);
    if (!unset)
        return code;
    Value result = c.interp->result;
    for (size_t i = 0; i < elements.size(); i += 2) {
        if (eval_words(c.interp, { "unset", elements[i], "-nocomplain" }) != Ok)
            return c.fail("%s %s: Failed to unset '%s'\n", elements[i].c_str());
    }
    set_result(c.interp, result);
    return Ok;
}

int dict_clear(const DictCall& c)
{
    bool nocomplain = false;
    for (int i = 2; i < c.argc; ++i)
        if (c.word(i) == "-nocomplain")
            nocomplain = true;
    long processed = 0;
    for (int i = 2; i < c.argc; ++i) {
        std::string_view name = c.word(i);
        if (name == "-nocomplain")
            continue;
        Var* var = dictionary_var(c.interp, name);
        if (var && var->type == VarDictionary && var->table) {
            var->table->clear();
            changed(var);
        } else if (!nocomplain) {
            std::string n(name);
            c.fail("%s %s: Failed to clear dictionary '%s'\n", n.c_str());
            set_result_int(c.interp, processed);
            return Error;
        }
        ++processed;
    }
    set_result_int(c.interp, processed);
    return Ok;
}

int dict_walk(const DictCall& c)
{
    bool bare = false;
    long long limit = 0;
    for (int i = 3; i < c.argc; ++i) {
        if (c.word(i) == "-bare")
            bare = true;
        else
            limit = std::max<long long>(atol64(c.word(i)), 0);
    }
    std::string n(c.word(2));
    Var* var = dictionary_var(c.interp, n);
    if (!var || var->type != VarDictionary || !var->table)
        return c.fail("%s %s: Dictionary variable '%s' not found\n", n.c_str());
    var->table->dump(static_cast<int>(std::min<long long>(limit, 0x7fffffff)), process().cgi != 0, bare);
    return Ok;
}

unsigned long address_of(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer));
}

int dict_debug(const DictCall& c)
{
    std::string n(c.word(2));
    long long level = c.argc > 3 ? std::max<long long>(atol64(c.word(3)), 0) : 0;
    Var* var = kestaGetVar(c.interp, n);
    set_text_attr(13);
    console_write(std::string(70, '-') + "\n");
    console_printf("Dict object\t0x%lx (%.40s)\n", address_of(var), n.c_str());
    if (var) {
        console_printf("this->next\t0x%lx\n", 0UL);
        console_printf("this->parent\t0x%lx\n", address_of(var->parent.get()));
        std::string text = var->type == VarDictionary ? std::string("<dict>") : std::string(var->value);
        console_printf("this->val\t%.50s\n", text.c_str());
        console_printf("this->table\t0x%lx\n", address_of(var->table.get()));
        if (var->table)
            var->table->describe(static_cast<int>(std::min<long long>(level, 0x7fffffff)));
    }
    console_write(std::string(70, '-') + "\n");
    set_text_attr(7);
    return Ok;
}

int dict_info(const DictCall& c)
{
    std::string n(c.word(2));
    Var* var = dictionary_var(c.interp, n);
    if (!var || var->type != VarDictionary || !var->table)
        return Error;
    console_printf("Dictionary '%s' at address 0x%lx %i item(s)\n", n.c_str(), address_of(var), var->table->size());
    var->table->statistics();
    return Ok;
}

// Whether `word` names the subcommand `name` (lower-case letters), letter case aside.
bool is_subcommand(std::string_view word, std::string_view name)
{
    if (word.size() != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (word[i] != name[i] && word[i] != name[i] - ('a' - 'A'))
            return false;
    return true;
}

struct Subcommand {
    const char* name;
    int (*run)(const DictCall&);
    int min_words; // counted from `dict`
    int max_words; // -1: no limit
};

int dict_filter(const DictCall& c) { return dict_get(c); }
int dict_keys(const DictCall& c) { return dict_keys_values(c, true); }
int dict_values(const DictCall& c) { return dict_keys_values(c, false); }

constexpr Subcommand kSubcommands[] = {
    { "create", dict_create, 2, -1 },
    { "set", dict_set, 5, -1 },
    { "get", dict_get, 3, -1 },
    { "filter", dict_filter, 3, -1 },
    { "item", dict_item, 4, -1 },
    { "exists", dict_exists, 3, -1 },
    { "size", dict_size, 3, 3 },
    { "keys", dict_keys, 3, 4 },
    { "values", dict_values, 3, 4 },
    { "unset", dict_unset, 3, -1 },
    { "remove", dict_remove, 3, -1 },
    { "replace", dict_replace, 3, -1 },
    { "merge", dict_merge, 3, -1 },
    { "lappend", dict_lappend, 4, -1 },
    { "append", dict_append, 4, -1 },
    { "for", dict_for, 5, 5 },
    { "map", dict_map, 5, -1 },
    { "with", dict_with, 4, -1 },
    { "clear", dict_clear, 3, -1 },
    { "walk", dict_walk, 3, -1 },
    { "debug", dict_debug, 3, 4 },
    { "info", dict_info, 3, 3 },
};

// The subcommand a word names, or null.
const Subcommand* find_subcommand(std::string_view name)
{
    for (const Subcommand& sub : kSubcommands)
        if (is_subcommand(name, sub.name))
            return &sub;
    return nullptr;
}

int run_subcommand(Interp* interp, int argc, char** argv, const Subcommand& sub)
{
    interp->one_command_mode = 0;
    bool lone_key = sub.run == dict_create && argc == 3; // a key alone is a miscount
    if (argc < sub.min_words || (sub.max_words >= 0 && argc > sub.max_words) || lone_key)
        return wrong_args(interp, argc, argv);
    return sub.run(DictCall { interp, argc, argv });
}

int kestaCommandDict(Interp* interp, int argc, char** argv, void*)
{
    if (const Subcommand* sub = find_subcommand(argv[1]))
        return run_subcommand(interp, argc, argv, *sub);
    interp->one_command_mode = 0;
    return report_error(interp, "%s: Unknown option '%s'\n", argv[0], argv[1]);
}

// `dict` with its subcommand written out: the subcommand is found once, where the command stands.
std::unique_ptr<const CompiledCommand> compile_dict(std::span<const SiteWord> words)
{
    return compile_subcommand<Subcommand, run_subcommand>(words, find_subcommand);
}

const CommandEntry kEntries[] = {
    { "dict", kestaCommandDict, 2, -1, compile_dict },
};

} // namespace

// Fills a dictionary variable from the pairs of `value` (set after a dict result). Returns a
// code; the result is the value.
int fill_dictionary(Interp* interp, const char* command, std::string_view name, const Value& value)
{
    std::string n(name);
    DictView view(value);
    if (view.size() % 2 != 0)
        return report_error(interp, "%s: Mismatched dictionary pairs in '%s' (%li found, expected 2)\n", command,
                            n.c_str(), 1L);
    Var* var = dictionary_var(interp, name);
    if (var && var->type == VarDictionary) {
        if (!var->table || !var->table->clear())
            return report_error(interp, "%s: Failed to clear dictionary '%s'\n", command, n.c_str());
    } else if (var && var->type == VarAuto && !var->is_constant && !var->is_pointer) {
        var->type = VarDictionary;
        var->value = "<dict>";
        var->table = std::make_shared<hash_table>(kSetBuckets);
    } else if (var || !(var = create_dictionary(interp, name, kSetBuckets))) {
        return report_error(interp, "%s: Failed to create dictionary '%s'\n", command, n.c_str());
    } else {
        var->table = std::make_shared<hash_table>(kSetBuckets);
    }
    load_pairs(*var->table, view.elements());
    changed(var);
    set_result(interp, value);
    return Ok;
}

// The type's hooks are in place before any interpreter is made (a test may replace them).
static bool register_dictionary_type()
{
    VarTypeHooks hooks;
    hooks.read = read_dictionary;
    hooks.write = write_dictionary;
    hooks.describe = describe_dictionary;
    hooks.shared = dictionary_text;
    set_var_type_hooks(VarDictionary, hooks);
    return true;
}

[[maybe_unused]] static const bool kTypeRegistered = register_dictionary_type();

extern const CommandFamily kDictCommands { kEntries };

} // namespace kesta
