// Variables and call frames: lookup, assignment, constants, links, and the array element store.

#include "core/kesta.h"
#include "incw/hash_table.h"
#include "incw/strings.h"

#include <algorithm>
#include <cstring>

namespace kesta {

// ---------------------------------------------------------------------------------------------
// VarTable

namespace {

// Variable records come and go with every procedure call (arguments, locals, links), so their
// blocks are kept on a free list for the next call instead of going back to the heap.
class VarBlocks {
public:
    // Gives back a kept block only when `size` is the one block size recorded by the first `give`.
    // Before any block has been given back `m_size` is 0, so every request goes to the heap.
    void* take(size_t size)
    {
        if (size == m_size && !m_free.empty()) {
            void* block = m_free.back();
            m_free.pop_back();
            return block;
        }
        return ::operator new(size);
    }
    // The first block given back fixes the size that all later blocks are kept for. A block of
    // another size, or one that arrives when 4096 are already idle, goes back to the heap.
    void give(void* block, size_t size)
    {
        if (m_size == 0)
            m_size = size;
        if (size == m_size && m_free.size() < kMostKept) {
            m_free.push_back(block);
            return;
        }
        ::operator delete(block);
    }

private:
    // Caps the idle memory: at most this many blocks sit on the list however many records a deep
    // recursion released at once.
    static constexpr size_t kMostKept = 4096;
    size_t m_size = 0; // the one block size records take (record and count together)
    std::vector<void*> m_free;
};
// Never destroyed: records may be released by destructors that run after any other static's.
// Only one thread runs the interpreter at a time.
VarBlocks& var_blocks()
{
    static VarBlocks& blocks = *new VarBlocks;
    return blocks;
}

// `allocate_shared` rebinds this allocator to its own combined type and asks for one object at a
// time. So each record takes the `n == 1` path through the free list, and only array requests go
// straight to the heap.
template <typename T> struct VarAllocator {
    using value_type = T;
    VarAllocator() = default;
    template <typename U> VarAllocator(const VarAllocator<U>&) { }
    T* allocate(size_t n)
    {
        return static_cast<T*>(n == 1 ? var_blocks().take(sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* block, size_t n)
    {
        if (n == 1)
            var_blocks().give(block, sizeof(T));
        else
            ::operator delete(block);
    }
    // Every instance draws on the same `var_blocks()`, so any copy may free a block another copy
    // allocated. That is why equality is always true.
    template <typename U> bool operator==(const VarAllocator<U>&) const { return true; }
};

// Records a cleared frame let go of, kept with their buffers (the value's and the name's) for
// the next frame's variables: a procedure call makes and drops the same few on every call.
std::vector<std::shared_ptr<Var>>& spare_vars()
{
    // Allocated and never destroyed, like `var_blocks()`, so a record let go during shutdown still
    // finds the list.
    static auto& spare = *new std::vector<std::shared_ptr<Var>>;
    return spare;
}
// Upper bound on idle records. `VarTable::clear` stops recycling once the list holds this many,
// and the rest are freed normally.
constexpr size_t kMostSpareVars = 1024;

// Takes `var` back as make_var would give it, keeping its buffers.
void recycle_var(std::shared_ptr<Var>&& var)
{
    // Precondition: the caller holds the only reference to `var` (`VarTable::clear` checks
    // `use_count() == 1`). Otherwise a record still seen elsewhere would be wiped and reused.
    Var& v = *var;
    // A new field of Var must be reset here too.
    constexpr size_t kLongestKept = 256; // a longer buffer is let go rather than kept idle
    // `reset` drops the whole text record, while `clear` keeps the buffer when this holder is
    // alone with it. A record whose buffer grew past 256 bytes therefore comes back with no buffer
    // at all.
    if (v.value.text().capacity() > kLongestKept)
        v.value.reset();
    else
        v.value.clear();
    v.name.clear();
    v.type = VarAuto;
    v.size = 0;
    v.is_pointer = 0;
    v.is_constant = 0;
    v.is_protected = 0;
    v.ignore_case = 0;
    v.level = 0;
    // Most records never held these: a test is cheaper than a reset.
    if (v.list)
        v.list.reset();
    if (v.parent)
        v.parent.reset();
    if (v.stack)
        v.stack.reset();
    if (v.table)
        v.table.reset();
    v.text_form.reset();
    v.changed = 0;
    v.subscript.clear();
    v.has_subscript = false;
    v.text_form_current = false;
    spare_vars().push_back(std::move(var));
}

} // namespace

// A recycled record comes back with every field reset by `recycle_var`, so callers see the same
// state as a freshly constructed `Var` and must set the name, value and level themselves.
std::shared_ptr<Var> make_var()
{
    auto& spare = spare_vars();
    if (spare.empty())
        return std::allocate_shared<Var>(VarAllocator<Var>());
    std::shared_ptr<Var> var = std::move(spare.back());
    spare.pop_back();
    return var;
}

// Scans from the newest slot backwards, skipping the null holes `remove` leaves, and compares
// lengths before bytes. SIZE_MAX means absent.
size_t VarTable::position_of(std::string_view name) const
{
    for (size_t i = m_order.size(); i-- > 0;) {
        const Var* var = m_order[i].get();
        if (var && var->name.size() == name.size() && same_bytes(var->name.data(), name.data(), name.size()))
            return i;
    }
    return SIZE_MAX;
}

// Two cheap rejections come before any search. A name longer than `m_longest` can't be here, and
// the first-byte filter is asked about `'\0'` for an empty name. After them the lookup uses the
// hash index once it exists, else a linear scan.
Var* VarTable::find(std::string_view name) const
{
    if (name.size() > m_longest || !may_hold_first_byte(name.empty() ? '\0' : name[0]))
        return nullptr; // longer than every name here, or beginning as none does

    if (!m_index.empty()) {
        auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : it->second;
    }
    size_t i = position_of(name);
    return i == SIZE_MAX ? nullptr : m_order[i].get();
}

// Sets `position` only when it does the scan itself. When the index exists or a pre-filter rejects
// the name, it defers to `find` and leaves `position` untouched, so callers must not read it then.
Var* VarTable::find_elsewhere(std::string_view name, size_t& position) const
{
    if (name.size() > m_longest || !m_index.empty() || !may_hold_first_byte(name.empty() ? '\0' : name[0]))
        return find(name);
    position = position_of(name);
    return position == SIZE_MAX ? nullptr : m_order[position].get();
}

// Needs the owning pointer, so after the lookup it searches `m_order` for the slot holding that
// record. That search is linear even when the table is indexed.
std::shared_ptr<Var> VarTable::find_shared(std::string_view name) const
{
    Var* var = find(name);
    if (!var)
        return nullptr;
    for (size_t i = m_order.size(); i-- > 0;)
        if (m_order[i].get() == var)
            return m_order[i];
    return nullptr;
}

// The index keys are views of the records' own name bytes, so a name must never change or move
// while it is indexed (see `exchange_names`). Reserving twice the count leaves room for growth
// before a rehash.
void VarTable::build_index()
{
    m_index.reserve(m_count * 2);
    for (const auto& var : m_order)
        if (var)
            m_index.emplace(std::string_view(var->name), var.get());
}

// Does not check for an existing record of the same name; callers look the name up first.
// `m_longest` only grows here and is reset only by `clear`, so the length filter can let a name
// through but never rejects a present one.
Var* VarTable::insert(std::shared_ptr<Var> var)
{
    Var* raw = var.get();
    m_longest = std::max(m_longest, raw->name.size());
    note_first_byte(raw->name);
    m_order.push_back(std::move(var));
    ++m_count;
    if (!m_index.empty())
        m_index.emplace(std::string_view(raw->name), raw);
    else if (m_count > kScanned)
        build_index();
    return raw;
}

// Returns false when `var` is not this table's record for its name, which lets `remove_var` try
// frame after frame. A middle slot becomes a hole instead of shifting its neighbours, so the
// positions of other records stay put.
bool VarTable::remove(Var* var)
{
    if (find(var->name) != var)
        return false;
    // Erased before the record can be released, because the key views the record's name bytes.
    m_index.erase(std::string_view(var->name));
    std::shared_ptr<Var> released; // dropped last: `var` may be its only owner
    for (size_t i = m_order.size(); i-- > 0;) {
        if (m_order[i].get() == var) {
            released = std::move(m_order[i]);
            if (i + 1 == m_order.size())
                m_order.pop_back();
            else
                ++m_holes;
            break;
        }
    }
    --m_count;
    m_stamp = next_lookup_stamp();
    // Compacts only when the holes are both many and most of the slots. For example, 40 holes in
    // 70 slots compacts (80 > 70), while 20 holes in 30 slots does not (20 is not above 32).
    // Compaction moves positions, which the stamp bumped above already invalidates.
    if (m_holes > 32 && m_holes * 2 > m_order.size()) {
        std::erase(m_order, nullptr);
        m_holes = 0;
    }
    return true;
}

// Swapping two `std::string`s can move their bytes, for example short names stored inside the
// string. So both index keys are taken out before the swap and put back after it, and an index
// never holds a view of the old bytes.
void VarTable::exchange_names(Var* first, Var* second)
{
    if (first == second)
        return;
    bool indexed = !m_index.empty();
    if (indexed) { // its keys view the names' bytes
        m_index.erase(std::string_view(first->name));
        m_index.erase(std::string_view(second->name));
    }
    std::swap(first->name, second->name);
    if (indexed) {
        m_index.emplace(std::string_view(first->name), first);
        m_index.emplace(std::string_view(second->name), second);
    }
    m_stamp = next_lookup_stamp(); // a lookup kept by name now finds the other record
}

// Resets every per-table summary (count, holes, longest name, first bytes), so the pre-filters of
// `find` start empty again. The stamp bump makes lookups kept by name miss instead of reaching a
// released record.
void VarTable::clear()
{
    if (!m_index.empty())
        m_index.clear();
    // The records go after the index that points into their names; one that nothing else holds
    // is kept for reuse.
    if (forms_enabled()) {
        const std::vector<std::shared_ptr<Var>>& spare = spare_vars();
        // Only records nothing else holds are recycled. A record still held by a link or a saved
        // pointer keeps its state and is released when its last holder lets go.
        for (std::shared_ptr<Var>& var : m_order)
            if (var && var.use_count() == 1 && !var->exposed && spare.size() < kMostSpareVars)
                recycle_var(std::move(var));
    }
    m_order.clear();
    m_count = 0;
    m_holes = 0;
    m_longest = 0;
    std::fill(std::begin(m_first_bytes), std::end(m_first_bytes), 0);
    m_stamp = next_lookup_stamp();
}

std::vector<Var*> VarTable::list() const
{
    std::vector<Var*> out;
    out.reserve(m_count);
    for_each([&](Var& var) { out.push_back(&var); });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lookup

Var* kestaGetVar(Interp* interp, std::string_view name, int level)
{
    // With no frame there is nothing to search, so the error is reported and the lookup fails.
    // Otherwise `frame_for_name` chooses the frame from the name and `level`.
    if (!interp->frame) {
        report_error(interp, "getvar: NULL callframe\n");
        return nullptr;
    }
    CallFrame* frame = frame_for_name(interp, name, level);
    return frame->variables.find(name);
}

Var* kestaGetVarGlob(Interp* interp, std::string_view pattern, bool nocase, int level)
{
    if (!interp->frame) {
        report_error(interp, "getvarglob: NULL callframe\n");
        return nullptr;
    }
    // Returns the first record the pattern matches in `for_each` order. Every record is still
    // visited after a match, but `found` is not replaced.
    CallFrame* frame = frame_for_name(interp, pattern, level);
    Var* found = nullptr;
    frame->variables.for_each([&](Var& var) {
        if (!found && wildcard_match(var.name, pattern, nocase))
            found = &var;
    });
    return found;
}

// Follows `parent` until it reaches a record with no parent or one that names an array element.
// For example, a → b → c returns c, while a → e(k) stops at e(k), because an element link is
// resolved by its subscript, not by its chain.
Var* resolve_link(Var* var)
{
    while (var->parent && !var->has_subscript)
        var = var->parent.get();
    return var;
}

// Three cases. A plain variable gives its own text. An element link gives the element from the
// array it resolves to, falling back to its own stored copy when the element or table is missing.
// A plain link gives its final target's text.
std::string_view var_value(Interp* interp, Var* var)
{
    if (!var->parent)
        return var->value;
    if (var->has_subscript) {
        Var* array = resolve_link(var->parent.get());
        const std::string* value = nullptr;
        if (array->table && array->table->get(var->subscript, &value) && value)
            return *value;
        return var->value;
    }
    Var* target = resolve_link(var);
    // A link read from a frame of another level sees an empty target as "{}".
    if (target->value.empty() && interp->frame && interp->frame->level != var->level)
        return "{}";
    return target->value;
}

bool var_exists(Interp* interp, std::string_view name) { return kestaGetVar(interp, name) != nullptr; }

// A negative level counts as the global level 0. The walk stops at the first frame whose level is
// at most `level`, at level 0, or at the outermost frame. With frames at levels 3, 2, 1, 0 and
// `level` 1, it returns the level-1 frame.
CallFrame* frame_by_level(Interp* interp, int level)
{
    if (level < 0)
        level = 0;
    CallFrame* frame = interp->frame;
    while (frame && frame->level > level && frame->level != 0 && frame->parent)
        frame = frame->parent;
    return frame;
}

const char* var_type_name(int type)
{
    // Indexed by type number 0 to 10. Any other number names itself "error".
    static const char* const names[] = { "auto", "const", "array", "struct", "field", "pointer", "variant",
        "dictionary", "stack", "unknown", "list" };
    return type >= 0 && type <= 10 ? names[type] : "error";
}

// Puts a backslash before each of the six characters that begin substitution or quoting, so "a$b"
// becomes "a\$b". The reservation is only a lower bound, since each escape adds a byte.
std::string escape_core(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '$' || c == '[' || c == ']' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Assignment

namespace {

// For an existing variable: a short plain value is copied into the variable's own buffer, while a
// long one or one carrying a form is shared (see `Value::hold`).
void hold_value(Value& to, std::string_view text) { to.assign(text); }
void hold_value(Value& to, const Value& value) { to.hold(value); }
// A new variable's first value: a value is shared (the variable has no buffer worth keeping).
void first_value(Value& to, std::string_view text) { to.assign(text); }
// A fresh record's value has no buffer worth keeping, so a whole value is shared rather than
// copied.
void first_value(Value& to, const Value& value) { to = value; }

// Stores through a link: into the array element it names, or along its chain of targets,
// which share the value stored (Text is a std::string_view copied in, or a Value shared).
template <typename Text>
void store_through_link(Var* var, const Text& value)
{
    // For an element link, an empty text is stored as "{}". The array's changed mark is set even
    // when it has no table to store into.
    if (var->has_subscript) {
        Var* array = resolve_link(var->parent.get());
        std::string_view text = value;
        if (array->table)
            array->table->set(var->subscript, text.empty() ? std::string_view("{}") : text);
        array->changed = 1;
        return;
    }
    // Each plain target along the chain gets the same text. The walk hands off to the element case
    // at the first element link and stops there. The link's own copy is written by the caller
    // after this.
    for (Var* target = var->parent.get(); target; target = target->parent.get()) {
        if (target->has_subscript) {
            store_through_link(target, value);
            break;
        }
        hold_value(target->value, value);
        target->size = static_cast<int>(target->value.size());
        target->changed = 1;
    }
}

// Only untyped variables accept a text. A dictionary and other typed variables fail with distinct
// messages, and the variable is left unchanged. Returns 0 on success and 1 on failure, unlike the
// Ok/Error codes elsewhere.
template <typename Text>
int assign_var_as(Interp* interp, Var* var, std::string_view name, const Text& value)
{
    if (var->type != VarAuto) {
        std::string n(name);
        if (var->type == VarDictionary)
            report_error(interp, "set_var: Can't assign to '%s' (type %s)\n", n.c_str(), var_type_name(var->type));
        else
            report_error(interp, "set_var: Bad variable type '%s' (type %s)\n", n.c_str(), var_type_name(var->type));
        return 1;
    }
    // The chain is written first, then the link's own copy, so a link and all of its plain targets
    // end up holding the same text.
    if (var->parent)
        store_through_link(var, value);
    hold_value(var->value, value);
    var->size = static_cast<int>(var->value.size());
    var->changed = 1;
    return 0;
}

template <typename Text>
int set_var_as(Interp* interp, std::string_view name, const Text& value, int level)
{
    // A missing frame or an empty name fails with no message reported.
    if (name.empty() || !interp->frame)
        return 1;
    CallFrame* frame = frame_for_name(interp, name, level);
    if (name.empty())
        return 1;
    Var* var = frame->variables.find(name);
    if (!var) {
        // A new record takes the frame's level, which `var_value` later compares against the
        // reading frame when deciding whether an empty link target reads as "{}".
        auto created = make_var();
        created->name.assign(name);
        first_value(created->value, value);
        created->size = static_cast<int>(created->value.size());
        created->level = frame->level;
        created->changed = 1;
        frame->variables.insert(std::move(created));
        return 0;
    }
    return assign_var_as(interp, var, name, value);
}

} // namespace

int set_var(Interp* interp, std::string_view name, std::string_view value, int level)
{
    return set_var_as(interp, name, value, level);
}

int set_var_value(Interp* interp, std::string_view name, const Value& value, int level)
{
    return set_var_as(interp, name, value, level);
}

int assign_var(Interp* interp, Var* var, std::string_view name, std::string_view value)
{
    return assign_var_as(interp, var, name, value);
}

int assign_var_value(Interp* interp, Var* var, std::string_view name, const Value& value)
{
    return assign_var_as(interp, var, name, value);
}

// The fast paths share a value with the result: a plain variable's own value, or a plain link's
// non-empty target. Element links, and links with an empty target, go through `var_value` so that
// the "{}" and element rules hold.
void set_result_var(Interp* interp, Var* var)
{
    if (!var->parent) {
        interp->result.hold(var->value);
        return;
    }
    if (!var->has_subscript) {
        Var* target = resolve_link(var);
        if (!target->value.empty()) {
            interp->result.hold(target->value);
            return;
        }
    }
    set_result(interp, var_value(interp, var));
}

// Passes level -1 to `frame_for_name`. A new constant starts unchanged, and `core_mark` becomes
// its protection mark. With `overwrite` set, an existing record of any kind gets the new text and
// the constant mark, but keeps its type and protection.
int make_constant(Interp* interp, std::string_view name, std::string_view value, int core_mark, int overwrite)
{
    if (name.empty() || !interp->frame)
        return 1;
    CallFrame* frame = frame_for_name(interp, name, -1);
    Var* var = frame->variables.find(name);
    if (!var) {
        auto created = make_var();
        created->name.assign(name);
        created->value.assign(value);
        created->size = static_cast<int>(value.size());
        created->level = frame->level;
        created->is_constant = 1;
        created->is_protected = static_cast<std::uint8_t>(core_mark);
        created->changed = 0;
        frame->variables.insert(std::move(created));
        return 0;
    }
    if (!overwrite) {
        std::string n(name);
        report_error(interp, "%s: Variable '%s' already exists\n", "const", n.c_str());
        return 1;
    }
    var->value.assign(value);
    var->size = static_cast<int>(value.size());
    var->is_constant = 1;
    return 0;
}

// Returns null for any chain that reaches an array element; the caller must then append some other
// way. Otherwise it returns the final target's value after the append.
Value* append_in_place(Interp* interp, Var* var, std::string_view text)
{
    if (var->has_subscript)
        return nullptr;
    Var* target = var;
    for (Var* t = var->parent.get(); t; t = t->parent.get()) {
        if (t->has_subscript)
            return nullptr;
        target = t;
    }
    // The links along the way keep copies of the target's value: they let go of them, and so
    // does a result that shares it, so that the target is alone with its text if it can be.
    for (Var* t = var; t != target; t = t->parent.get())
        t->value.reset();
    if (interp->result.same(target->value))
        interp->result.reset();
    target->value.append(text);
    target->size = static_cast<int>(target->value.size());
    target->changed = 1;
    for (Var* t = var; t != target; t = t->parent.get()) {
        t->value = target->value;
        t->size = target->size;
        t->changed = 1;
    }
    return &target->value;
}

// Tries the current frame and each parent outward. The global frame is tried last, since it may
// not lie on that chain.
bool remove_var(Interp* interp, Var* var)
{
    for (CallFrame* frame = interp->frame; frame; frame = frame->parent)
        if (frame->variables.remove(var))
            return true;
    return interp->global_frame && interp->global_frame->variables.remove(var);
}

// Dictionaries, fields and structs read through their hooks (see VarTypeTable).
bool detail::var_type_reads_own_value[kVarTypeCount] = { true, true, true, false, false, true, true, false, true, true, true };

namespace {

// Holds one set of hooks per variable type. `own_value` aliases the shared array, so a change made
// here is seen by every reader of `detail::var_type_reads_own_value`.
struct VarTypeTable {
    VarTypeHooks hooks[kVarTypeCount];
    bool (&own_value)[kVarTypeCount] = detail::var_type_reads_own_value;
    VarTypeTable()
    {
        // Until their families fill them in, these read as a fixed text.
        auto empty = [](Interp*, Var*, std::string& out) {
            out.clear();
            return static_cast<int>(Ok);
        };
        hooks[VarDictionary].read = empty;
        hooks[VarField].read = empty;
        hooks[VarStruct].read = [](Interp*, Var*, std::string& out) {
            out = "<struct>";
            return static_cast<int>(Ok);
        };
        // Marks these three as read through their hooks, even before any family has registered its
        // own.
        own_value[VarDictionary] = own_value[VarField] = own_value[VarStruct] = false;
    }
};

// Built on first use, so the placeholder hooks exist before any family calls `set_var_type_hooks`.
VarTypeTable& var_types()
{
    static VarTypeTable table;
    return table;
}

// The text a plain read of a typed variable gives.
std::string typed_text(Interp* interp, Var* var)
{
    // An out-of-range type or a type with no read hook gives an empty text. The hook's return code
    // is not checked.
    std::string out;
    if (var->type >= 0 && var->type < kVarTypeCount)
        if (auto read = var_types().hooks[var->type].read)
            read(interp, var, out);
    return out;
}

} // namespace

// Replaces a type's whole hook set. Registering hooks with no read hook marks the type as reading
// its own value again. An out-of-range type is ignored.
void set_var_type_hooks(int type, const VarTypeHooks& hooks)
{
    if (type < 0 || type >= kVarTypeCount)
        return;
    var_types().hooks[type] = hooks;
    var_types().own_value[type] = hooks.read == nullptr;
}

const VarTypeHooks& var_type_hooks(int type)
{
    // Out-of-range types get this shared empty set, so callers can test hooks without a range
    // check of their own.
    static const VarTypeHooks none;
    return type >= 0 && type < kVarTypeCount ? var_types().hooks[type] : none;
}


namespace {
// array_store with the variable `name` already looked up (`var`, null when there is none).
int store_element(Interp* interp, Var* var, std::string_view name, std::string_view subscript,
                  std::string_view value, int core_mark, int nocase);
} // namespace

// Uses the first '(' and the first ')' after it, and ignores anything past the ')'. At least one
// byte must lie between them: "a(x)" has open 1 and close 3, and passes. Surrounding quotes are
// stripped, so `a("k")` gives array "a" and subscript "k", while `a("")` leaves an empty subscript
// that `set_element` then rejects.
bool element_name_parts(std::string_view name, std::string_view& array, std::string_view& subscript)
{
    size_t open = name.find('(');
    size_t close = open == std::string_view::npos ? open : name.find(')', open);
    if (close == std::string_view::npos || close < open + 2)
        return false;
    array = name.substr(0, open);
    subscript = name.substr(open + 1, close - open - 1);
    while (!subscript.empty() && subscript.front() == '"')
        subscript.remove_prefix(1);
    while (!subscript.empty() && subscript.back() == '"')
        subscript.remove_suffix(1);
    return true;
}

namespace {

// The error for an element of a variable that is neither plain nor an array, or Ok.
int check_element_holder(Interp* interp, Var* existing, std::string_view array, const char* command)
{
    // Accepts no variable, an untyped one, an array, or a link whose target is an array. Any other
    // typed variable fails with a reported error.
    if (existing) {
        Var* target = resolve_link(existing);
        if (existing->type != VarAuto && existing->type != VarArray && target->type != VarArray) {
            std::string a(array);
            return report_error(interp, "%s: Variable '%s' can't store an array\n", command, a.c_str());
        }
    }
    return Ok;
}

} // namespace

// Any failure from the store returns plain Error with an empty result, whatever code
// `store_element` gave. An empty array name or subscript fails with no message.
int set_element(Interp* interp, Var* existing, std::string_view array, std::string_view subscript, const Value& value,
                const char* command)
{
    if (int code = check_element_holder(interp, existing, array, command); code != Ok)
        return code;
    int code = array.empty() || subscript.empty() ? Error : store_element(interp, existing, array, subscript, value, 0, 0);
    if (code == Ok)
        set_result(interp, value);
    else
        interp->result.clear();
    return code == Ok ? Ok : Error;
}

// A null `value` means read. A name containing '(' is treated as an array element; any other name
// is a variable looked up through `word_variable`. When `report` is false, failures return Error
// quietly.
int get_set_var(Interp* interp, std::string_view name, const Value* value, bool report, const char* command)
{
    if (name.find('(') != std::string_view::npos) {
        std::string_view array, subscript;
        if (!element_name_parts(name, array, subscript)) {
            std::string full(name);
            return report_error(interp, "%s: Syntax error '%s'\n", command, full.c_str());
        }
        Var* existing = kestaGetVar(interp, array);
        if (value)
            return set_element(interp, existing, array, subscript, *value, command);
        if (int code = check_element_holder(interp, existing, array, command); code != Ok)
            return code;
        const std::string* element = nullptr;
        if (!array_fetch(interp, array, subscript, &element)) {
            interp->result.clear();
            if (report) {
                std::string a(array), s(subscript);
                return report_error(interp, "%s: No such array element %s(%s)\n", command, a.c_str(), s.c_str());
            }
            return Error;
        }
        set_result(interp, element ? std::string_view(*element) : std::string_view());
        return Ok;
    }

    Var* var = word_variable(interp, name);
    if (!value) {
        if (!var) {
            interp->result.clear();
            if (report) {
                std::string n(name);
                return report_error(interp, "%s: Variable '%s' not found\n", command, n.c_str());
            }
            return Error;
        }
        Var* target = resolve_link(var);
        // Untyped, non-pointer targets share their text. A type read through its hooks uses the
        // `shared` hook when it has one, and every other type is read into a fresh text by
        // `typed_text`.
        if (target->type == VarAuto && !target->is_pointer)
            set_result_var(interp, var);
        else if (!reads_own_value(target->type) && var_types().hooks[target->type].shared)
            set_result(interp, *var_types().hooks[target->type].shared(interp, target));
        else
            interp->result = typed_text(interp, target);
        return Ok;
    }

    // An unknown name is created as a new untyped variable in the frame `set_var_value` chooses.
    if (!var) {
        if (set_var_value(interp, name, *value) != 0) {
            interp->result.clear(); // as the other failures leave it
            return Error;
        }
        set_result(interp, *value);
        return Ok;
    }
    Var* target = resolve_link(var);
    // A typed variable that is neither constant nor a pointer is written by its type's write hook
    // when there is one. The result is set only when the hook succeeds.
    if (var->type != VarAuto && !var->is_constant && !var->is_pointer) {
        if (auto write = var_types().hooks[var->type].write) {
            int code = write(interp, var, *value);
            if (code == Ok)
                set_result(interp, *value);
            return code;
        }
    }
    if (var->type != VarAuto || var->is_constant || var->is_pointer || target->is_constant) {
        if (report) {
            std::string n(name);
            const char* type = (var->is_constant || target->is_constant) ? "const" : var_type_name(var->type);
            return report_error(interp, "%s: Variable type %s object '%s' not handled\n", command, type, n.c_str());
        }
        return Error;
    }
    // Same order as `assign_var_as`: the link chain is written first, then the variable's own
    // copy, so all of them agree.
    if (var->parent)
        store_through_link(var, *value);
    var->value.hold(*value);
    var->size = static_cast<int>(value->size());
    var->changed = 1;
    set_result(interp, *value);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Array element storage

bool split_element_name(std::string_view element, std::string_view& name, std::string_view& subscript)
{
    // A leading '$' is dropped. The subscript runs to the ')' that balances the first '(', so
    // "a(b(c))" gives name "a" and subscript "b(c)". Unlike `element_name_parts`, it keeps quotes
    // and allows "a()" with an empty subscript. Unbalanced parentheses or an empty name fail.
    if (!element.empty() && element.front() == '$')
        element.remove_prefix(1);
    size_t open = element.find('(');
    if (open == std::string_view::npos || open == 0)
        return false;
    int depth = 0;
    for (size_t i = open; i < element.size(); ++i) {
        if (element[i] == '(')
            ++depth;
        else if (element[i] == ')' && --depth == 0) {
            name = element.substr(0, open);
            subscript = element.substr(open + 1, i - open - 1);
            return true;
        }
    }
    return false;
}

int array_store(Interp* interp, std::string_view name, std::string_view subscript, std::string_view value,
                int core_mark, int nocase)
{
    // An empty name or subscript fails with no message.
    if (name.empty() || subscript.empty())
        return Error;
    return store_element(interp, kestaGetVar(interp, name), name, subscript, value, core_mark, nocase);
}

namespace {

int store_element(Interp* interp, Var* var, std::string_view name, std::string_view subscript,
                  std::string_view value, int core_mark, int nocase)
{
    // An already typed variable stores into the table it owns, or into the table its link target
    // owns. A failed table update is reported only for a non-empty value.
    if (var && var->type != VarAuto) {
        Var* holder = var->table ? var : resolve_link(var);
        if (holder->is_constant || var->is_constant) {
            std::string n(name);
            return report_error(interp, "Can't assign to const array '%s'\n", n.c_str());
        }
        if (!holder->table)
            return Error;
        if (!holder->table->set(subscript, value)) {
            if (!value.empty())
                report_error(interp, "array set: Failed to update element\n");
            return Error;
        }
        holder->changed = 1;
        var->changed = 1;
        return Ok;
    }
    // Otherwise the variable, missing or untyped, becomes an array: its text becomes "<array>" and
    // it gets a new empty table, which replaces any table it held before.
    if (!var) {
        if (set_var(interp, name, "<array>") != 0)
            return Error;
        var = kestaGetVar(interp, name);
        if (!var)
            return Error;
    } else if (set_var(interp, name, "<array>") != 0) {
        std::string n(name), s(subscript);
        return report_error(interp, "Unexpected error setting array %s(%s)\n", n.c_str(), s.c_str());
    }
    var->is_protected = static_cast<std::uint8_t>(core_mark);
    var->ignore_case = static_cast<std::uint8_t>(nocase);
    var->type = VarArray;
    var->table = std::make_shared<hash_table>();
    // For a plain link, the target becomes an array sharing the same table, so the element is seen
    // through both. Only in this case is an empty value stored as "{}".
    if (var->parent && !var->has_subscript) {
        Var* target = resolve_link(var);
        target->type = VarArray;
        target->value = "<array>";
        target->table = var->table;
        target->ignore_case = var->ignore_case;
        target->changed = 1;
        var->table->set(subscript, value.empty() ? std::string_view("{}") : value);
    } else {
        var->table->set(subscript, value);
    }
    var->changed = 1;
    return Ok;
}

} // namespace

int array_store_element(Interp* interp, std::string_view element, std::string_view value, int core_mark, int nocase)
{
    std::string_view name, subscript;
    // Fails with a reported error when the element name doesn't split (see `split_element_name`).
    if (!split_element_name(element, name, subscript))
        return report_error(interp, "array: Error in set array\n");
    return array_store(interp, name, subscript, value, core_mark, nocase);
}

bool array_fetch(Interp* interp, std::string_view name, std::string_view subscript, const std::string** value,
                 bool nocase)
{
    // `*value` is cleared first, so on any failure the caller sees null rather than an earlier
    // pointer.
    if (value)
        *value = nullptr;
    if (!name.empty() && name.front() == '$')
        name.remove_prefix(1);
    if (name.empty() || subscript.empty())
        return false;
    return array_fetch_in(kestaGetVar(interp, name), subscript, value, nocase);
}

bool array_fetch_in(Var* var, std::string_view subscript, const std::string** value, bool nocase)
{
    if (value)
        *value = nullptr;
    if (!var || subscript.empty())
        return false;
    // A link without its own table is read through the array it resolves to. The lookup ignores
    // case when the caller asks for it or the array was made that way.
    Var* holder = var->table ? var : resolve_link(var);
    if (holder->type != VarArray || !holder->table)
        return false;
    if (!nocase && !holder->ignore_case)
        return holder->table->get(subscript, value);
    return holder->table->find_key(subscript, value, true);
}

bool array_fetch_element(Interp* interp, std::string_view element, const std::string** value, bool nocase)
{
    std::string_view name, subscript;
    if (!split_element_name(element, name, subscript))
        return false;
    return array_fetch(interp, name, subscript, value, nocase);
}

Var* array_record(Interp* interp, std::string_view element)
{
    std::string_view name, subscript;
    // Returns the array's record; the subscript is only checked for form, not looked up.
    if (!split_element_name(element, name, subscript))
        return nullptr;
    return kestaGetVar(interp, name);
}

int set_constant_mark(Interp* interp, std::string_view name)
{
    // Returns 1 when no variable of that name is found, and 0 after marking it.
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return 1;
    var->is_constant = 1;
    return 0;
}

int clear_constant(Interp* interp, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return 1;
    var->is_constant = 0;
    return 0;
}

int set_nocase(Interp* interp, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    // Only a record whose own type is array qualifies; a link to an array is not followed, so it
    // returns 1.
    if (!var || var->type != VarArray)
        return 1;
    var->ignore_case = 1;
    return 0;
}

} // namespace kesta
