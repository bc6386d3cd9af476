// The command table, procedure calls and call frames.

#include "core/kesta.h"
#include "core/lists.h"
#include "core/script_cache.h"
#include "incw/strings.h"

#include <algorithm>

namespace kesta {

namespace {

// Table order: first by the difference of the first characters taken as signed bytes, then
// byte by byte.
bool command_less(const CommandRecord* a, const CommandRecord* b)
{
    // Because the first byte is compared as signed, names starting with a byte of 0x80 or more
    // sort before ASCII names. An empty name counts as byte 0.
    const std::string& x = a->name;
    const std::string& y = b->name;
    signed char fx = x.empty() ? 0 : static_cast<signed char>(x[0]);
    signed char fy = y.empty() ? 0 : static_cast<signed char>(y[0]);
    if (fx != fy)
        return fx < fy;
    return x < y;
}

} // namespace

// The keys are views of the records' own names; each record lives behind a `unique_ptr`, so its
// address and key stay fixed while it is in the map.
CommandRecord* CommandTable::find(std::string_view name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second.get();
}

// A name already present is left as it is, and Defined is returned. Every change drops the sorted
// cache and takes a new stamp.
int CommandTable::add(CommandRecord record)
{
    if (m_index.find(std::string_view(record.name)) != m_index.end())
        return Defined;
    auto owned = std::make_unique<CommandRecord>(std::move(record));
    // The key is taken from the name only after the record is on the heap, so the view points at
    // storage that does not move.
    std::string_view key = owned->name;
    m_index.emplace(key, std::move(owned));
    m_sorted_valid = false;
    m_epoch = next_lookup_stamp();
    return Ok;
}

// Erasing destroys the record, so pointers from `find` or `sorted` to it no longer hold.
bool CommandTable::remove(std::string_view name)
{
    auto it = m_index.find(name);
    if (it == m_index.end())
        return false;
    m_index.erase(it);
    m_sorted_valid = false;
    m_epoch = next_lookup_stamp();
    return true;
}

// Fails when the old name is missing or the new one is taken. The record is moved out before
// erasing because its key views its own name; it is then keyed again under the new name, keeping
// its address.
bool CommandTable::rename(std::string_view old_name, std::string_view new_name)
{
    auto it = m_index.find(old_name);
    if (it == m_index.end() || m_index.find(new_name) != m_index.end())
        return false;
    std::unique_ptr<CommandRecord> record = std::move(it->second);
    m_index.erase(it);
    record->name.assign(new_name);
    std::string_view key = record->name;
    m_index.emplace(key, std::move(record));
    m_sorted_valid = false;
    m_epoch = next_lookup_stamp();
    return true;
}

// The sorted list is rebuilt only on the first call after a change; its pointers hold until the
// table changes again.
const std::vector<CommandRecord*>& CommandTable::sorted() const
{
    if (!m_sorted_valid) {
        m_sorted.clear();
        m_sorted.reserve(m_index.size());
        for (const auto& [name, record] : m_index)
            m_sorted.push_back(record.get());
        std::sort(m_sorted.begin(), m_sorted.end(), command_less);
        m_sorted_valid = true;
    }
    return m_sorted;
}

void CommandTable::clear()
{
    m_index.clear();
    m_sorted.clear();
    m_sorted_valid = false;
    m_epoch = next_lookup_stamp();
}

// A null handler is refused with Error. Otherwise the result is `add`'s Ok or Defined. `owner`
// keeps whatever `data` points to alive as long as the record exists.
int register_command(Interp* interp, std::string_view name, CommandHandler handler, void* data, int procedure_mark,
                     std::shared_ptr<void> owner)
{
    if (!handler)
        return Error;
    CommandRecord record;
    record.name.assign(name);
    record.handler = handler;
    record.data = data;
    record.procedure_mark = procedure_mark;
    record.owner = std::move(owner);
    return interp->commands.add(std::move(record));
}

void register_entry(Interp* interp, const CommandEntry& entry)
{
    register_command(interp, entry.name, entry.handler);
    // Word limits and the compiler are copied only when the entry sets one of them.
    if (entry.min_words || entry.max_words >= 0 || entry.compiler) {
        if (CommandRecord* record = interp->commands.find(entry.name)) {
            record->min_words = entry.min_words;
            record->max_words = entry.max_words;
            record->compiler = entry.compiler;
        }
    }
}

void register_commands(Interp* interp, std::span<const CommandEntry> table)
{
    for (const CommandEntry& entry : table)
        register_entry(interp, entry);
}

CommandRecord* kestaGetCommand(Interp* interp, std::string_view name) { return interp->commands.find(name); }

// Returns 1 when a command was removed and 0 when the name was unknown.
int unregister_command(Interp* interp, std::string_view name) { return interp->commands.remove(name) ? 1 : 0; }

bool is_active_procedure(Interp* interp, std::string_view name)
{
    // Walks from the current frame up through every caller.
    for (CallFrame* frame = interp->frame; frame; frame = frame->parent)
        if (frame->has_procedure && frame->procedure_name == name)
            return true;
    return false;
}

namespace {

// Frames of finished calls, kept for the next calls so that a call allocates no frame.
std::vector<std::unique_ptr<CallFrame>>& spare_frames()
{
    // One function-local pool, shared by every interpreter in the process.
    static std::vector<std::unique_ptr<CallFrame>> spare;
    return spare;
}
constexpr size_t kMostSpareFrames = 64;

} // namespace

// A reused frame comes from `kestaDropCallFrame` already reset. The first frame gets level 0, and
// each later one its parent's level plus 1.
CallFrame* push_call_frame(Interp* interp)
{
    auto& spare = spare_frames();
    CallFrame* frame;
    if (spare.empty()) {
        frame = new CallFrame;
    } else {
        frame = spare.back().release();
        spare.pop_back();
    }
    frame->parent = interp->frame;
    frame->level = interp->frame ? interp->frame->level + 1 : 0;
    interp->frame = frame;
    return frame;
}

// A null current frame or the global frame is never dropped. Once 64 frames are spare, further
// ones are deleted.
void kestaDropCallFrame(Interp* interp)
{
    CallFrame* frame = interp->frame;
    if (!frame || frame == interp->global_frame.get())
        return;
    interp->frame = frame->parent;
    auto& spare = spare_frames();
    if (spare.size() >= kMostSpareFrames) {
        delete frame;
        return;
    }
    // As a new frame would be (a new field of CallFrame must be reset here too).
    frame->variables.clear();
    frame->level = 0;
    frame->argc = 0;
    frame->argv = nullptr;
    frame->parent = nullptr;
    frame->procedure_name = {};
    frame->has_procedure = false;
    spare.emplace_back(frame);
}

namespace {

// Pushes a frame for a procedure call and drops it on every way out.
struct FrameScope {
    Interp* interp;
    CallFrame* frame;
    explicit FrameScope(Interp* i)
        : interp(i)
        , frame(push_call_frame(i))
    {
    }
    // Making our frame current first means the drop pops it and restores its parent, whatever
    // frame the body left current.
    ~FrameScope()
    {
        // The body may have left another frame current (uplevel restores its own); drop ours.
        interp->frame = frame;
        kestaDropCallFrame(interp);
    }
};

} // namespace

// The depth limit is checked against the caller's level before a frame is pushed.
int kestaProcCall(Interp* interp, int argc, char** argv, void* data)
{
    auto* procedure = static_cast<Procedure*>(data);
    int level = interp->frame ? interp->frame->level : 0;
    if (level >= options().max_depth)
        return report_error(interp, "Stack overflow in proc '%s' at level %li\n", argv[0], static_cast<long>(level));

    CallFrame* caller = interp->frame;
    FrameScope scope(interp);
    CallFrame* frame = scope.frame;
    int word = 1;
    size_t formal_count = procedure->formals.size();
    size_t last_named = procedure->last_named;
    // Formals with empty names are skipped and take no word. Once the words run out, each formal
    // gets its default value. The last named formal gathers every remaining word only when it is
    // `args` and more than one word remains; another last formal takes one word and the rest are
    // ignored. For {a args}, `f 1 2 {x y}` binds a=1 and args="2 {x y}", while `f 1 2` gives
    // args="2" unbraced.
    for (size_t i = 0; i < formal_count; ++i) {
        const FormalArgument& formal = procedure->formals[i];
        if (formal.name.empty())
            continue;
        std::string_view value;
        std::string joined; // the words gathered into "args"
        int given = -1; // the word bound as it stands: the variable shares its value
        if (word >= argc) {
            value = formal.default_value;
        } else if (i != last_named || argc - word == 1) {
            given = word++;
        } else if (formal.name == "args") {
            for (int k = word; k < argc; ++k) {
                if (k > word)
                    joined += ' ';
                std::string_view w = argv[k];
                if (has_blank(w))
                    joined.append("{").append(w).append("}");
                else
                    joined.append(w);
            }
            value = joined;
            word = argc;
        } else {
            given = word++;
        }
        int failed;
        if (given < 0)
            failed = set_var(interp, formal.name, value);
        else if (const Value* shared = word_ref(interp, argv, given))
            failed = set_var_value(interp, formal.name, *shared);
        else
            failed = set_var(interp, formal.name, std::string_view(argv[given]));
        if (failed != 0) {
            report_error(interp, "proc '%s' Failed to set variable '%s'\n", argv[0], formal.name.c_str());
            report_error(interp, "proc: Exception calling '%s'\n", argv[0]);
            interp->result.clear();
            return Error;
        }
    }
    (void)caller;
    // The name is set only after binding, so `is_active_procedure` does not see this call while
    // its arguments are bound.
    frame->procedure_name = word_text(interp, argv, 0);
    frame->has_procedure = true;
    if (!procedure->has_body)
        return Error;
    if (!script_cache_enabled())
        return hadroEval(interp, procedure->body);
    // The body is compiled once, on the first call, and kept in the procedure. If that fails,
    // every call evaluates the text.
    if (!procedure->compiled)
        procedure->compiled = owned_script(procedure->body);
    return procedure->compiled ? eval_parsed(interp, procedure->body, *procedure->compiled)
                               : hadroEval(interp, procedure->body);
}

// An already defined name is refused before the arguments are parsed. Each element of the argument
// list is split again: one part is a name, two parts are a name and its default (`{n 10}`), an
// empty element gives an empty name, and anything else, such as `{a b c}`, is an error.
int define_procedure(Interp* interp, const char* command, std::string_view name, std::string_view arguments,
                     std::string_view body)
{
    std::string n(name);
    if (kestaGetCommand(interp, name))
        return report_error(interp, "%s: '%s' is already defined\n", command, n.c_str());
    auto procedure = std::make_shared<Procedure>();
    procedure->arguments.assign(arguments);
    procedure->body.assign(body);
    std::vector<std::string> elements;
    split_list(arguments, elements);
    for (const std::string& element : elements) {
        std::vector<std::string> parts;
        int count = split_list(element, parts);
        FormalArgument formal;
        if (count == 1) {
            formal.parts = 1;
            formal.name = parts[0];
        } else if (count == 2) {
            formal.parts = 2;
            formal.name = parts[0];
            formal.default_value = parts[1];
        } else if (count == 0 && element.empty()) {
            formal.parts = 1; // an empty formal name is skipped when binding
        } else {
            return report_error(interp, "%s: Invalid argument '%s'\n", command, element.c_str());
        }
        procedure->formals.push_back(std::move(formal));
    }
    // `last_named` is the index of the last non-empty formal, or the formal count when every name
    // is empty.
    procedure->last_named = procedure->formals.size();
    for (size_t i = procedure->formals.size(); i-- > 0;) {
        if (!procedure->formals[i].name.empty()) {
            procedure->last_named = i;
            break;
        }
    }
    void* data = procedure.get();
    // The shared pointer is moved into the record as its owner, so the Procedure lives as long as
    // the command and `data` stays valid.
    int code = register_command(interp, name, kestaProcCall, data, 1, std::move(procedure));
    return code == Ok ? Ok : Error;
}

int call_command(Interp* interp, std::vector<std::string>& words)
{
    if (words.empty())
        return Ok;
    CommandRecord* command = kestaGetCommand(interp, words[0]);
    // An unknown name makes the words joined by single spaces, without quoting, and evaluated as a
    // script.
    if (!command) {
        std::string joined;
        for (size_t i = 0; i < words.size(); ++i) {
            if (i)
                joined += ' ';
            joined += words[i];
        }
        return hadroEval(interp, joined);
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words)
        argv.push_back(word.data());
    // argv ends in a null pointer. The frame's argc and argv point into this local vector and hold
    // only while this call runs.
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    CallFrame* frame = interp->frame;
    frame->argc = argc;
    frame->argv = argv.data();
    // This copy keeps the command's data alive even if the command is removed while it runs.
    std::shared_ptr<void> owner = command->owner;
    ++process().depth;
    int code = invoke_command(command, interp, argc, argv.data());
    --process().depth;
    // The caller's frame is made current again, whatever frame the command left.
    interp->frame = frame;
    return code;
}

} // namespace kesta
