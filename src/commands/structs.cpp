// Structs and pointers: C-like structs whose members are variables bound to byte ranges of one
// block, pointer variables, byte-sized reads and writes at numeric addresses, and the
// addresses of variables. Every address goes through the checked address space: a number that
// names no live block is refused with the command's invalid-address message.

#include "commands/structs.h"
#include "commands/registry.h"
#include "commands/string.h"
#include "core/address_space.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"
#include "incw/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kesta {

namespace {

// The largest block size accepted for a struct. kLargestStruct + 1 also marks a total or length
// that is too large, which keeps sums of member lengths from overflowing.
constexpr std::int64_t kLargestStruct = 2147483647;

// A struct variable's layout, kept in its `list`; its block lives as long as the layout.
struct StructLayout {
    // One member's place in the block: offset bytes from its start, length bytes long.
    struct Member {
        std::string name;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    // size is the block's size, which may exceed the members' total when an explicit size was
    // given.
    StructLayout(std::uint64_t address, std::uint64_t length)
        : size(length)
        , block(address, BlockKind::Struct)
    {
    }
    std::vector<Member> members;
    std::uint64_t size;
    // Holds the block for the layout's lifetime; remove_struct releases it before the variables
    // go.
    BlockHolder block;
};

// Storage a pointer variable made by `setb` owns, kept in its `list`.
struct PointerStorage {
    // Holds a block that setb allocated for a pointer variable. The variable's list keeps it, so
    // assigning a new list drops the old storage.
    explicit PointerStorage(std::uint64_t address)
        : block(address, BlockKind::Owned)
    {
    }
    BlockHolder block;
};

std::string address_text(std::uint64_t address) { return std::to_string(address); }

std::uint64_t value_address(std::string_view text)
{
    CheckedInteger n = read_checked(text);
    // Only a readable, positive number is an address; anything else gives 0, which callers treat
    // as none.
    return n.ok && n.value > 0 ? static_cast<std::uint64_t>(n.value) : 0;
}

StructLayout* layout_of(Var* var)
{
    // Only a VarStruct's list is taken as a StructLayout, as make_struct stores it there.
    return var && var->type == VarStruct ? static_cast<StructLayout*>(var->list.get()) : nullptr;
}

// The struct a name leads to (links followed), or null.
Var* find_struct(Interp* interp, std::string_view name)
{
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return nullptr;
    // Links are followed, so a name linked to a struct finds the struct itself.
    var = resolve_link(var);
    return layout_of(var) ? var : nullptr;
}

bool same_member_name(std::string_view a, std::string_view b)
{
    // A leading "::" on either side is ignored, so "::x" and "x" name the same member.
    if (a.starts_with("::"))
        a.remove_prefix(2);
    if (b.starts_with("::"))
        b.remove_prefix(2);
    return a == b;
}

// A member's bytes as text: up to the first zero byte or its length.
std::string member_text(Interp* interp, std::uint64_t address, std::uint64_t length)
{
    const std::byte* bytes = checked_bytes(interp, address, length);
    // An address that checked_bytes does not accept gives empty text rather than an error.
    if (!bytes)
        return {};
    auto* first = reinterpret_cast<const char*>(bytes);
    // strnlen stops at the first zero byte or after length bytes: an 8-byte member holding "abc"
    // then zeros reads "abc".
    return std::string(first, strnlen(first, static_cast<size_t>(length)));
}

// A member variable reads as the text its bytes hold (nothing once its struct is gone).
int read_field(Interp* interp, Var* var, std::string& out)
{
    std::uint64_t address = value_address(var->value);
    // A member variable's value is its address and its size is its length; a non-positive value or
    // size reads as "".
    out = address && var->size > 0 ? member_text(interp, address, static_cast<std::uint64_t>(var->size)) : "";
    return Ok;
}

// Gives the same text as reading the value; register_field_type installs both as the hooks for
// VarField.
std::string describe_field(Interp* interp, Var* var)
{
    std::string out;
    read_field(interp, var, out);
    return out;
}

// Splits "struct.member" at its first dot after an optional "::".
bool split_member(std::string_view word, std::string_view& name, std::string_view& member)
{
    size_t from = word.starts_with("::") ? 2 : 0;
    // The search starts after a leading "::", which the name keeps: "::s.a.b" splits into "::s"
    // and "a.b", and "s.x" into "s" and "x". A word with no dot fails.
    size_t dot = word.find('.', from);
    if (dot == std::string_view::npos)
        return false;
    name = word.substr(0, dot);
    member = word.substr(dot + 1);
    return true;
}

const StructLayout::Member* find_member(const StructLayout& layout, std::string_view member)
{
    // Returns the first member whose name matches, ignoring a leading "::".
    for (const auto& m : layout.members)
        if (same_member_name(m.name, member))
            return &m;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Making structs

struct MemberWanted {
    std::string name;
    // May be kLargestStruct + 1, the mark parse_members leaves for a length too large.
    std::int64_t length;
};

void echo_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void echo_message(const char* format, ...)
{
    // Nothing is written unless the echo option is on, so these failures are otherwise silent
    // while still returning Error.
    if (!options().echo)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to the 1024-byte buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    console_write(buffer);
}

int creation_failed(Interp* interp)
{
    set_result(interp, "0");
    return Error;
}

// Makes the struct `name` with these members in a zero-filled block of `size` bytes (0: their
// total). The result is the block's address.
int make_struct(
    Interp* interp, std::string_view name, std::int64_t size, const std::vector<MemberWanted>& wanted)
{
    std::string n(name);
    // An existing name only gets an echoed message, not an error text.
    if (kestaGetVar(interp, name)) {
        echo_message("%s: Variable '%s' already exists\n", "struct", n.c_str());
        return creation_failed(interp);
    }
    std::int64_t total = 0;
    for (const auto& item : wanted)
        total = std::min(total + item.length, kLargestStruct + 1);
    // A given size may leave bytes past the members unused, but may not be smaller than their
    // total: members of 4 and 4 bytes fit a size of 16 and fail with 6.
    if (size > 0 && size < total) {
        echo_message("Combined struct fields '%lli' exceed struct size '%lli'\n", static_cast<long long>(total),
            static_cast<long long>(size));
        return creation_failed(interp);
    }
    // A size of 0 or below takes the members' total, so no members and no size give 0, which is
    // refused.
    if (size <= 0)
        size = total;
    if (size <= 0 || size > kLargestStruct) {
        echo_message("struct create '%s': Invalid struct size '%lli'\n", n.c_str(), static_cast<long long>(size));
        return creation_failed(interp);
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
        std::string member = n + "." + wanted[i].name;
        // A name repeated in the list, or already in use as "name.member", is refused before
        // anything is allocated, so there is nothing to undo.
        bool repeated = std::any_of(wanted.begin(), wanted.begin() + static_cast<long>(i),
            [&](const MemberWanted& s) { return s.name == wanted[i].name; });
        if (repeated || kestaGetVar(interp, member)) {
            report_error(interp, "struct create: Member variable '%s' already exists\n", member.c_str());
            return creation_failed(interp);
        }
    }
    std::uint64_t address = allocate_block(interp, static_cast<std::uint64_t>(size), BlockKind::Struct);
    // A zero address means no block could be had.
    if (!address) {
        echo_message("struct create '%s': Invalid struct size '%lli'\n", n.c_str(), static_cast<long long>(size));
        return creation_failed(interp);
    }
    auto layout = std::make_shared<StructLayout>(address, static_cast<std::uint64_t>(size));
    std::string text = address_text(address);
    // The root's value is the block's address in decimal.
    if (set_var(interp, name, text) != 0 || !kestaGetVar(interp, name)) {
        report_error(interp, "struct: Failed to create root struct var '%s'\n", n.c_str());
        return creation_failed(interp);
    }
    std::uint64_t offset = 0;
    for (const auto& item : wanted) {
        std::string member = n + "." + item.name;
        // Offsets follow the order given: members a of 4 bytes and b of 2 at address A hold A and
        // A+4.
        if (set_var(interp, member, address_text(address + offset)) != 0) {
            report_error(
                interp, "struct: Failed to create member variable '%s->%s'\n", n.c_str(), item.name.c_str());
            // Only members already pushed onto the layout exist as variables, so exactly those and
            // the root are removed.
            for (const auto& made : layout->members)
                if (Var* field = kestaGetVar(interp, n + "." + made.name))
                    remove_var(interp, field);
            if (Var* root = kestaGetVar(interp, name))
                remove_var(interp, root);
            return creation_failed(interp);
        }
        Var* field = kestaGetVar(interp, member);
        // Marks the member as a field pointer whose size is its length; read_field and setb read
        // these.
        field->type = VarField;
        field->is_pointer = 1;
        field->size = static_cast<int>(item.length);
        layout->members.push_back({ item.name, offset, static_cast<std::uint64_t>(item.length) });
        offset += static_cast<std::uint64_t>(item.length);
    }
    // The root becomes a VarStruct only once every member exists, and the layout moves into its
    // list.
    Var* root = kestaGetVar(interp, name);
    root->type = VarStruct;
    root->size = static_cast<int>(size);
    root->list = std::move(layout);
    set_result(interp, text);
    return Ok;
}

// Braces and double quotes are refused in any member definition.
bool has_illegal(std::string_view item) { return item.find_first_of("{}\"") != std::string_view::npos; }

// Only spaces and tabs are trimmed.
std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}


// The member definitions: one per line or braced group, or name-and-length pairs on one line.
bool parse_members(
    Interp* interp, std::string_view name, std::string_view fields, std::vector<MemberWanted>& out)
{
    std::vector<std::string> records;
    split_records(fields, records);
    std::vector<std::string> wanted;
    for (const std::string& record : records) {
        std::vector<std::string> words = split_blanks(record);
        // A record of four or more words in pairs splits into name-and-length pairs: "a 4 b 8"
        // gives "a 4" and "b 8". Any other record stays whole.
        if (words.size() >= 4 && words.size() % 2 == 0) {
            for (size_t i = 0; i < words.size(); i += 2)
                wanted.push_back(words[i] + " " + words[i + 1]);
        } else {
            wanted.push_back(record);
        }
    }
    std::string n(name);
    for (const std::string& item : wanted) {
        if (has_illegal(item)) {
            report_error(interp, "struct create '%s': field '%s' contains illegal {, } or \"\n", n.c_str(),
                item.c_str());
            return false;
        }
        std::string_view trimmed = trim_blanks(item);
        // The first blank separates the member name from the length text.
        size_t blank = trimmed.find_first_of(" \t");
        if (blank == std::string_view::npos) {
            report_error(interp, "struct create '%s': field '%s' missing arg\n", n.c_str(), item.c_str());
            return false;
        }
        // The name comes from at most the first 256 bytes before the blank.
        std::string_view member = trim_blanks(trimmed.substr(0, std::min<size_t>(blank, 256)));
        CheckedInteger length = read_checked(trim_blanks(trimmed.substr(blank)), 0, kLargestStruct);
        // An empty name or a length below 1 is a syntax error.
        if (member.empty() || length.value < 1) {
            report_error(interp, "struct create: Syntax error in struct '%s' field => '%s'\n", n.c_str(),
                item.c_str());
            return false;
        }
        // A length past the largest block leaves the total too large: refused as a size below.
        out.push_back({ std::string(member), length.ok ? length.value : kLargestStruct + 1 });
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// struct and its subcommands

int struct_create(Interp* interp, int argc, char** argv, int first)
{
    // first: the index of the name; the fields are the last word, a size may stand between.
    std::string_view name = argv[first];
    // The fields are always the last word.
    std::string_view fields = argv[argc - 1];
    // A size word is present only when at least three words start at the name: "struct create s 64
    // {a 4}" gives 64, and "struct s {a 4}" gives 0.
    std::int64_t size = argc - first >= 3 ? read_checked(argv[first + 1]).value : 0;
    std::vector<MemberWanted> wanted;
    if (!parse_members(interp, name, fields, wanted))
        return creation_failed(interp);
    return make_struct(interp, name, size, wanted);
}

int struct_item(Interp* interp, std::string_view word, const char* sub)
{
    std::string w(word);
    std::string_view name, member;
    // The word must have the form "struct.member".
    if (!split_member(word, name, member))
        return report_error(interp, "struct %s: Member field '%s' is invalid (Requires .)\n", sub, w.c_str());
    Var* var = find_struct(interp, name);
    StructLayout* layout = layout_of(var);
    // A struct with no members or no size is reported as not found.
    if (!layout || layout->size < 1 || layout->members.empty()) {
        std::string n(name);
        return report_error(interp, "struct item: struct variable '%s' not found\n", n.c_str());
    }
    const StructLayout::Member* m = find_member(*layout, member);
    if (!m) {
        std::string mn(member);
        return report_error(interp, "struct item: struct member '%s' not found\n", mn.c_str());
    }
    // The bytes are read at the block address plus the member's offset, not through the member
    // variable.
    set_result(interp, member_text(interp, layout->block.address() + m->offset, m->length));
    return Ok;
}

// struct set name.member value ?length?
int struct_put(Interp* interp, int argc, char** argv, int first)
{
    const char* sub = "set";
    std::string_view word = argv[first];
    // With only "name.member", this reads the member as struct item does.
    if (argc - first < 2)
        return struct_item(interp, word, sub);
    std::string w(word);
    std::string_view name, member;
    if (!split_member(word, name, member))
        return report_error(interp, "struct %s: Member field '%s' is invalid (Requires .)\n", sub, w.c_str());
    std::string_view value = word_text(interp, argv, first + 1);
    // Without a length word, the whole value is written.
    std::uint64_t count = value.size();
    if (argc - first >= 3) {
        CheckedInteger length = read_checked(argv[first + 2]);
        // An explicit length below 1 is refused.
        if (length.value < 1)
            return report_error(
                interp, "struct %s: Invalid struct member length '%s'\n", sub, argv[first + 2]);
        count = static_cast<std::uint64_t>(length.value);
    }
    std::string n(name);
    Var* var = kestaGetVar(interp, name);
    if (var)
        var = resolve_link(var);
    // The name must lead, through links, to a VarStruct.
    if (!var || var->type != VarStruct)
        return report_error(interp, "struct put: Struct variable '%s' not found\n", n.c_str());
    StructLayout* layout = layout_of(var);
    if (!layout || layout->size < 1 || layout->members.empty())
        return report_error(interp, "%s %s: Unexpected error\n", "struct", sub);
    const StructLayout::Member* m = find_member(*layout, member);
    if (!m) {
        std::string mn(member);
        return report_error(interp, "struct put: Struct member '%s' not found\n", mn.c_str());
    }
    std::uint64_t address = layout->block.address() + m->offset;
    std::byte* bytes = address ? checked_writable_bytes(interp, address, m->length) : nullptr;
    if (!bytes)
        return report_error(interp, "struct put: Invalid address\n");
    // The count is clipped to the member and to the value: "hello" with length 3 into an 8-byte
    // member writes "hel" and five zero bytes.
    count = std::min({ count, m->length, static_cast<std::uint64_t>(value.size()) });
    // The whole member is cleared first, so a shorter value leaves none of the old bytes.
    std::memset(bytes, 0, static_cast<size_t>(m->length));
    std::memcpy(bytes, value.data(), static_cast<size_t>(count));
    // The result is the member's address.
    set_result(interp, address_text(address));
    return Ok;
}

int struct_elements(Interp* interp, int argc, char** argv)
{
    Var* var = find_struct(interp, argv[2]);
    if (!var)
        return report_error(
            interp, "%s: Struct '%s' not found or not a struct\n", "struct elements", argv[2]);
    StructLayout* layout = layout_of(var);
    // A struct without members gives Error with an empty result and no message.
    if (layout->members.empty()) {
        interp->result.clear();
        return Error;
    }
    // "-size" wins over "-value" when both are given; by default names are listed.
    bool sizes = has_word(argc, argv, 3, "-size");
    bool values = has_word(argc, argv, 3, "-value");
    std::string out;
    for (const auto& m : layout->members) {
        if (sizes)
            out += std::to_string(m.length);
        else if (values)
            out += address_text(layout->block.address() + m.offset);
        else
            out += m.name;
        // Every item is followed by a space, so the list ends with one.
        out += ' ';
    }
    set_result(interp, out);
    return Ok;
}

int struct_copy(Interp* interp, int argc, char** argv)
{
    Var* var = find_struct(interp, argv[2]);
    StructLayout* layout = layout_of(var);
    std::uint64_t source = 0;
    long shown = 0;
    // The source is a variable's value or a literal number, read by read_address, and the struct
    // must exist with a positive size.
    if (!layout || layout->size < 1 || argc < 4 || !read_address(interp, argv[3], source, shown))
        return report_error(interp, "struct copy: Error in struct copy (struct must exist)\n");
    // Both the source and the struct's own block must allow size bytes, and memmove copes with
    // overlapping ranges.
    const std::byte* from = checked_bytes(interp, source, layout->size);
    std::byte* to = checked_writable_bytes(interp, layout->block.address(), layout->size);
    if (!from || !to)
        return report_error(interp, "struct copy: Error in struct copy (struct must exist)\n");
    std::memmove(to, from, static_cast<size_t>(layout->size));
    // The result is the number of bytes copied.
    set_result_int(interp, static_cast<long long>(layout->size));
    return Ok;
}

int struct_clear(Interp* interp, char** argv)
{
    Var* var = find_struct(interp, argv[2]);
    if (!var)
        return report_error(interp, "%s: Variable '%s' not found\n", "struct clear", argv[2]);
    StructLayout* layout = layout_of(var);
    // A block that checked_writable_bytes refuses is left alone, and Ok is still returned.
    if (std::byte* bytes = checked_writable_bytes(interp, layout->block.address(), layout->size))
        std::memset(bytes, 0, static_cast<size_t>(layout->size));
    return Ok;
}

int struct_unset(Interp* interp, int argc, char** argv)
{
    // "-nocomplain" makes a missing name succeed quietly.
    bool nocomplain = has_word(argc, argv, 3, "-nocomplain");
    Var* var = kestaGetVar(interp, argv[2]);
    if (!var) {
        if (nocomplain)
            return Ok;
        return report_error(interp, "%s: '%s' not found\n", "struct unset", argv[2]);
    }
    // Links are not followed here, and a variable with a parent is refused, so only a top-level
    // struct variable itself can be unset.
    if (var->parent || var->type != VarStruct)
        return report_error(interp, "%s: Failed to delete '%s'\n", "struct unset", argv[2]);
    remove_struct(interp, argv[2], var);
    return Ok;
}

int struct_size(Interp* interp, char** argv)
{
    Var* var = find_struct(interp, argv[2]);
    if (!var)
        return report_error(interp, "%s: '%s' not found\n", "struct size", argv[2]);
    // The block size, which can exceed the members' total.
    set_result_int(interp, static_cast<long long>(layout_of(var)->size));
    return Ok;
}

int kestaCommandSetB(Interp* interp, int argc, char** argv, void*);
int kestaCommandOfAddressB(Interp* interp, int argc, char** argv, void*);

// Runs another command with the words from `first` on (the command's name in front).
int hand_on(Interp* interp, const char* command, int argc, char** argv, int first)
{
    // "struct setb p 5" runs "setb p 5": the words from first on follow the given command name.
    std::vector<std::string> words { command };
    for (int i = first; i < argc; ++i)
        words.emplace_back(argv[i]);
    return call_command(interp, words);
}

int kestaCommandStruct(Interp* interp, int argc, char** argv, void*)
{
    // Subcommand names match case-sensitively.
    std::string_view sub = argv[1];
    if (sub == "create") {
        if (argc < 4)
            return wrong_args(interp, argc, argv);
        return struct_create(interp, argc, argv, 2);
    }
    if (sub == "size")
        return struct_size(interp, argv);
    if (sub == "elements")
        return struct_elements(interp, argc, argv);
    if (sub == "item")
        return struct_item(interp, argv[2], "item");
    if (sub == "set")
        return struct_put(interp, argc, argv, 2);
    if (sub == "setb")
        return hand_on(interp, "setb", argc, argv, 2);
    if (sub == "ofaddressb")
        return hand_on(interp, "ofaddressb", argc, argv, 2);
    if (sub == "dump") {
        // dump is handed on only when such a command is registered.
        if (!kestaGetCommand(interp, "dump"))
            return report_error(interp, "%s %s: Command 'dump' is not available\n", argv[0], argv[1]);
        return hand_on(interp, "dump", argc, argv, 2);
    }
    if (sub == "copy")
        return struct_copy(interp, argc, argv);
    if (sub == "clear")
        return struct_clear(interp, argv);
    if (sub == "unset")
        return struct_unset(interp, argc, argv);
    // Any other second word is a struct name: "struct s {a 4}" creates s, with the name at index
    // 1.
    return struct_create(interp, argc, argv, 1);
}

// "-> s.x" reads a member, as "struct item s.x" does.
int kestaCommandItem(Interp* interp, int, char** argv, void*) { return struct_item(interp, argv[1], "item"); }

int kestaCommandPut(Interp* interp, int argc, char** argv, void*)
{
    // "=> s.x value ?length?" writes a member, as "struct set" does.
    return struct_put(interp, argc, argv, 1);
}

// =>> name.member ?arg ...?: runs the command stored in the member with the words after it.
int kestaCommandRunMember(Interp* interp, int argc, char** argv, void*)
{
    if (int code = struct_item(interp, argv[1], "item"); code != Ok)
        return code;
    std::string script = interp->result;
    // An empty member runs nothing and leaves the empty result.
    if (script.empty())
        return Ok;
    // Each extra word is braced before the script runs: a member holding "puts" with the word hi
    // runs "puts {hi}".
    for (int i = 2; i < argc; ++i) {
        script += " {";
        script += argv[i];
        script += '}';
    }
    return hadroEval(interp, script);
}

int kestaCommandNew(Interp* interp, int, char** argv, void*)
{
    // argv[1] is the source struct and argv[2] the new name, which must be unused.
    if (kestaGetVar(interp, argv[2]))
        return report_error(interp, "%s: Variable '%s' already exists\n", argv[0], argv[2]);
    Var* source = find_struct(interp, argv[1]);
    if (!source || layout_of(source)->members.empty())
        return report_error(interp, "%s: %s source struct\n", argv[0], "Invalid");
    StructLayout* layout = layout_of(source);
    std::vector<MemberWanted> wanted;
    // Only names and lengths are copied, with the source's size; the new block gets none of the
    // source's bytes.
    for (const auto& m : layout->members)
        wanted.push_back({ m.name, static_cast<std::int64_t>(m.length) });
    // On success the result from before the call is put back, so "new" does not return the new
    // address.
    std::string kept = interp->result;
    int code = make_struct(interp, argv[2], static_cast<std::int64_t>(layout->size), wanted);
    if (code == Ok)
        set_result(interp, kept);
    return code;
}

// ---------------------------------------------------------------------------------------------
// Addresses of variables

int kestaCommandAddressOf(Interp* interp, int, char** argv, void*)
{
    std::shared_ptr<Var> var = find_var_shared(interp, argv[1]);
    if (!var)
        return report_error(interp, "%s: '%s' not found\n", argv[0], argv[1]);
    if (var->is_constant)
        return report_error(interp, "%s: Can't return the address of const '%s'\n", argv[0], argv[1]);
    // The number comes from record_address for the variable record; kestaCommandOfAddress looks
    // numbers up with record_at first.
    set_result(interp, address_text(record_address(var)));
    return Ok;
}

// addressofb / strptr: a struct's or member's address, or the address of a variable's bytes.
int kestaCommandAddressOfB(Interp* interp, int, char** argv, void*)
{
    std::shared_ptr<Var> var = find_var_shared(interp, argv[1]);
    if (!var)
        return report_error(interp, "%s: '%s' not found\n", argv[0], argv[1]);
    if (var->is_constant)
        return report_error(interp, "%s: Can't return the address of const '%s'\n", argv[0], argv[1]);
    // For structs, fields and pointers the value already is an address and is returned as it
    // stands.
    if (var->type == VarStruct || var->type == VarField || var->is_pointer) {
        set_result(interp, var->value);
        return Ok;
    }
    if (var->type != VarAuto)
        return report_error(
            interp, "%s: Can't return the address of %s '%s'\n", argv[0], var_type_name(var->type), argv[1]);
    // Only plain VarAuto variables get an address from expose_variable; other types are refused
    // just above.
    set_result(interp, address_text(expose_variable(interp, var)));
    return Ok;
}

// The text at an address: up to the first zero byte, its block's end or `limit` bytes.
std::string text_at(std::span<const std::byte> bytes, std::uint64_t limit)
{
    // A limit of 4 over "hello" gives "hell", and a block ending before a zero byte ends the text
    // there.
    size_t most = static_cast<size_t>(std::min<std::uint64_t>(bytes.size(), limit));
    auto* first = reinterpret_cast<const char*>(bytes.data());
    return std::string(first, strnlen(first, most));
}

int invalid_address(Interp* interp, const char* command, long shown)
{
    // The shown number is printed with %li, and is 0 when the word was not a number.
    return report_error(interp, "%s: %s address '%li'\n", command, "Invalid", shown);
}

int kestaCommandOfAddress(Interp* interp, int, char** argv, void*)
{
    std::uint64_t limit = UINT64_MAX;
    std::string_view word = argv[1];
    std::string held;
    // A variable's value is used as the address; struct, array and variant variables are refused.
    if (Var* var = kestaGetVar(interp, word)) {
        var = resolve_link(var);
        if (var->type == VarStruct || var->type == VarArray || var->type == VarVariant)
            return report_error(interp, "%s: Can't dereference struct or array '%s'\n", argv[0], argv[1]);
        // A pointer with a positive size caps how many bytes are read.
        if (var->is_pointer && var->size > 0)
            limit = static_cast<std::uint64_t>(var->size);
        held = var->value;
        word = held;
    }
    CheckedInteger n = read_checked(word);
    long shown = n.ok ? static_cast<long>(n.value) : 0;
    // Non-numbers and numbers of 0 or below are refused.
    if (!n.ok || n.value <= 0)
        return invalid_address(interp, argv[0], shown);
    auto address = static_cast<std::uint64_t>(n.value);
    // An address naming a variable record gives that variable's value, through the type's read
    // hook when it is not plain. A type without a hook gives "".
    if (std::shared_ptr<Var> record = record_at(address)) {
        std::string_view text;
        if (plain_value(interp, record.get(), text)) {
            set_result(interp, text);
        } else {
            std::string out;
            if (auto read = var_type_hooks(record->type).read)
                read(interp, record.get(), out);
            set_result(interp, out);
        }
        return Ok;
    }
    // Otherwise the raw bytes from the address up to its block's end are read as text.
    std::span<const std::byte> bytes = bytes_from(interp, address);
    if (bytes.empty())
        return invalid_address(interp, argv[0], shown);
    set_result(interp, text_at(bytes, limit));
    return Ok;
}

std::int64_t read_signed(const std::byte* bytes, int width)
{
    // memcpy reads without alignment needs, and the value is sign-extended, so a byte 0xFF reads
    // as -1. Widths other than 1, 2 and 4 read 8 bytes.
    switch (width) {
    case 1: {
        std::int8_t v;
        std::memcpy(&v, bytes, 1);
        return v;
    }
    case 2: {
        std::int16_t v;
        std::memcpy(&v, bytes, 2);
        return v;
    }
    case 4: {
        std::int32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    default: {
        std::int64_t v;
        std::memcpy(&v, bytes, 8);
        return v;
    }
    }
}

// ofaddressb address ?size?: a signed integer of 1, 2, 4 or 8 bytes read at the address a
// variable holds; a literal address gives the text there.
int kestaCommandOfAddressB(Interp* interp, int argc, char** argv, void*)
{
    std::int64_t size = argc > 2 ? read_checked(argv[2]).value : 4;
    // Sizes map down to a width: 1 or less gives 1, 2 and 3 give 2, 4 to 7 give 4, and 8 and above
    // give 8. The default of 4 reads 4 bytes.
    int width = size < 2 ? 1 : size < 4 ? 2 : size < 8 ? 4 : 8;
    std::uint64_t address = 0;
    long shown = 0;
    if (Var* var = kestaGetVar(interp, argv[1])) {
        if (var->is_constant)
            return report_error(interp, "%s: Can't dereference const '%s'\n", argv[0], argv[1]);
        Var* target = resolve_link(var);
        // Subscripted elements are refused, as is anything but VarAuto or VarPointer after links.
        if (var->has_subscript || (target->type != VarAuto && target->type != VarPointer))
            return report_error(interp,
                "%s: Can't dereference '%s' as struct member, variant or array element\n", argv[0], argv[1]);
        CheckedInteger n = read_checked(target->value);
        shown = static_cast<long>(n.value);
        // A stored 0 gets its own NULL message; negatives and non-numbers are invalid addresses.
        if (n.ok && n.value == 0)
            return report_error(interp, "%s: '%s' resolves to NULL address\n", argv[0], argv[1]);
        if (!n.ok || n.value < 0)
            return invalid_address(interp, argv[0], shown);
        address = static_cast<std::uint64_t>(n.value);
        // All width bytes must lie in a checked block.
        const std::byte* bytes = checked_bytes(interp, address, static_cast<std::uint64_t>(width));
        if (!bytes)
            return invalid_address(interp, argv[0], shown);
        set_result_int(interp, read_signed(bytes, width));
        return Ok;
    }
    CheckedInteger n = read_checked(argv[1]);
    // A literal must be integer text as a whole.
    n.ok = n.ok && is_integer_text(argv[1]);
    shown = n.ok ? static_cast<long>(n.value) : 0;
    // A literal 0 gives an empty result without error.
    if (n.ok && n.value == 0) {
        set_result(interp, "");
        return Ok;
    }
    if (!n.ok || n.value < 0)
        return invalid_address(interp, argv[0], shown);
    std::span<const std::byte> bytes = bytes_from(interp, static_cast<std::uint64_t>(n.value));
    if (bytes.empty())
        return invalid_address(interp, argv[0], shown);
    set_result(interp, text_at(bytes, UINT64_MAX));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// setb

// An integer literal as setb reads it, with the bytes its digits fill (0 for a decimal one).
struct Literal {
    std::int64_t value = 0;
    // The bytes the digits fill, rounded up: "0x1234" has 16 bits and fills 2, and "0b101" fills
    // 1. Decimal literals leave 0.
    std::uint64_t bytes = 0;
    // False when the text is none of the accepted forms; setb then writes it as text.
    bool number = false;
};

Literal read_literal(std::string_view text)
{
    Literal out;
    auto digits_in = [](std::string_view digits, int base) {
        // Empty digits, or any digit not below the base, fail: "0x1g" is not a number.
        if (digits.empty())
            return false;
        for (char c : digits) {
            int d = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'   ? c - 'a' + 10
                : c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                         : 99;
            if (d >= base)
                return false;
        }
        return true;
    };
    auto prefixed = [&](std::string_view digits, int base, int bits) {
        if (!digits_in(digits, base))
            return;
        std::uint64_t v = 0;
        for (char c : digits) {
            // The digits are already checked, so (c | 0x20) lowercases a letter before it is
            // valued.
            int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        }
        out.value = static_cast<std::int64_t>(v);
        out.bytes = (digits.size() * static_cast<unsigned>(bits) + 7) / 8;
        out.number = true;
    };
    // ORing 0x20 lowercases the two prefix characters and leaves '0' and '&' unchanged, so "0X"
    // and "&H" also match.
    std::string lower(text.substr(0, 2));
    for (char& c : lower)
        c = static_cast<char>(c | 0x20);
    if (lower == "0x" || lower == "&h")
        prefixed(text.substr(2), 16, 4);
    else if (lower == "0b" || lower == "&b")
        prefixed(text.substr(2), 2, 1);
    else if (lower == "0o")
        prefixed(text.substr(2), 8, 3);
    else if (text.size() > 1 && text[0] == '0')
        prefixed(text.substr(1), 8, 3);
    else if (is_integer_text(text) && read_checked(text).ok) {
        std::string_view t = trim_blanks(text);
        std::string_view digits = t.substr(t[0] == '-' || t[0] == '+' ? 1 : 0);
        if (digits_in(digits, 10)) {
            out.value = read_checked(text).value;
            out.number = true;
        }
    }
    return out;
}

void write_number(std::byte* to, std::int64_t value, std::uint64_t count)
{
    auto v = static_cast<std::uint64_t>(value);
    // Bytes are written low first, at most 8: 258 with a count of 2 gives 0x02 then 0x01.
    for (std::uint64_t i = 0; i < count && i < 8; ++i)
        to[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}

int failed_dereference(Interp* interp, char** argv, std::string_view address, std::string_view name)
{
    std::string a(address), n(name);
    report_error(interp, "%s: Failed to dereference address '%s' (%s) for var '%s'\n", argv[0], a.c_str(),
        "Invalid pointer value", n.c_str());
    // As with a failed struct creation, the result is "0" with Error.
    set_result(interp, "0");
    return Error;
}

// setb pointerVar value ?size? ?-value?
int kestaCommandSetB(Interp* interp, int argc, char** argv, void*)
{
    std::string_view name = argv[1];
    std::int64_t size = 4;
    // The size is the fourth word unless that is "-value"; it is at least 1 and defaults to 4.
    if (argc > 3 && !equal_nocase(argv[3], "-value"))
        size = std::max<std::int64_t>(read_checked(argv[3]).value, 1);
    bool to_value = false;
    // "-value" counts in any word from the fourth on.
    for (int i = 3; i < argc; ++i)
        to_value = to_value || equal_nocase(argv[i], "-value");
    Var* var = kestaGetVar(interp, name);
    if (!var) {
        // A missing name is created empty as a VarPointer.
        if (set_var(interp, name, "") != 0 || !(var = kestaGetVar(interp, name)))
            return report_error(interp, "%s: Can't create new pointer variable '%s'\n", argv[0], argv[1]);
        var->type = VarPointer;
        var->is_pointer = 1;
    }
    var = resolve_link(var);
    if (var->is_constant)
        return report_error(interp, "%s: Can't set value to const '%s'\n", argv[0], argv[1]);
    std::string text(word_text(interp, argv, 2));
    // If the value word names another variable, that variable's plain value is written instead:
    // "setb p x" with x holding 12 writes 12. The variable being set is not read this way.
    if (Var* named = kestaGetVar(interp, text); named && resolve_link(named) != var) {
        std::string_view plain;
        if (plain_value(interp, named, plain))
            text.assign(plain);
    }
    // Anything that is not a pointer or member after links is refused here.
    if (!var->is_pointer)
        return report_error(
            interp, "%s: Lvalue argument '%s' is not a pointer or member\n", argv[0], argv[1]);
    Literal literal = read_literal(text);
    // A prefixed literal fills at most size bytes: "0x123456" with size 2 writes 2.
    std::uint64_t count = literal.bytes <= static_cast<std::uint64_t>(size)
        ? literal.bytes
        : static_cast<std::uint64_t>(size);
    bool member = var->type == VarField;
    // For a member, a decimal literal takes the member's size, and any other count is capped by
    // it.
    if (member && var->size > 0)
        count = count == 0 ? static_cast<std::uint64_t>(var->size)
                           : std::min<std::uint64_t>(count, static_cast<std::uint64_t>(var->size));
    // A count still 0 becomes 8, and no count exceeds 8: "setb p 5" on a plain pointer writes 8
    // bytes.
    if (count == 0)
        count = 8;
    count = std::min<std::uint64_t>(count, 8);

    if (!to_value && !member) {
        // The pointer is aimed at storage of its own holding the number (or the text).
        std::uint64_t length = literal.number ? 8 : text.size() + 1;
        std::uint64_t address = allocate_block(interp, length, BlockKind::Owned);
        if (!address)
            return failed_dereference(interp, argv, "0", name);
        auto storage = std::make_shared<PointerStorage>(address);
        std::byte* bytes = checked_writable_bytes(interp, address, length);
        if (literal.number)
            write_number(bytes, literal.value, count);
        else
            std::memcpy(bytes, text.data(), text.size());
        // Replacing the list drops the variable's hold on storage from an earlier setb.
        var->list = std::move(storage);
        var->value = address_text(address);
        // size is 8 for a number and the text's length otherwise.
        var->size = static_cast<int>(literal.number ? 8 : text.size());
        var->changed = 1;
        set_result(interp, text);
        return Ok;
    }
    // With "-value", or for a member, the bytes go to the address the variable already holds.
    std::string held = var->value;
    std::uint64_t address = value_address(held);
    if (!address)
        return failed_dereference(interp, argv, held, name);
    if (!literal.number) {
        // Text is cut to the variable's size when it has one, and no zero byte is added.
        std::uint64_t most = var->size > 0 ? static_cast<std::uint64_t>(var->size) : text.size();
        std::uint64_t n = std::min<std::uint64_t>(most, text.size());
        std::byte* bytes = n ? checked_writable_bytes(interp, address, n) : nullptr;
        if (n && !bytes)
            return failed_dereference(interp, argv, held, name);
        if (member) {
            // A member also gets a console note naming it and its length.
            std::string v = var->name;
            console_printf("Assign byte sequence to struct member '%s' length '%li'\n", v.c_str(),
                static_cast<long>(var->size));
        }
        if (n)
            std::memcpy(bytes, text.data(), static_cast<size_t>(n));
        set_result(interp, text);
        return Ok;
    }
    // A plain pointer's own size caps a number's count too.
    if (!member && var->size > 0)
        count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(var->size));
    std::byte* bytes = checked_writable_bytes(interp, address, count);
    if (!bytes)
        return failed_dereference(interp, argv, held, name);
    write_number(bytes, literal.value, count);
    set_result(interp, text);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Small commands

int kestaCommandIsPointer(Interp* interp, int, char** argv, void*)
{
    Var* var = kestaGetVar(interp, argv[1]);
    if (!var)
        return report_error(interp, "%s: Variable '%s' not found\n", argv[0], argv[1]);
    // Links are followed before is_pointer is read.
    set_result_bool(interp, resolve_link(var)->is_pointer != 0);
    return Ok;
}

int kestaCommandSizeOf(Interp* interp, int, char** argv, void*)
{
    std::string_view type = argv[1];
    int size = 4;
    // Names match ignoring case, and any unknown type counts 4.
    if (equal_nocase(type, "char") || equal_nocase(type, "byte"))
        size = 1;
    else if (equal_nocase(type, "short"))
        size = 2;
    else if (equal_nocase(type, "float") || equal_nocase(type, "double") || equal_nocase(type, "int64"))
        size = 8; // a float counts 8, as a double
    set_result_int(interp, size);
    return Ok;
}

int kestaCommandCompare(Interp* interp, int, char** argv, void*)
{
    // A byte-wise comparison reduced to -1, 0 or 1: "a" and "b" give -1.
    int c = word_text(interp, argv, 1).compare(word_text(interp, argv, 2));
    set_result(interp, c < 0 ? "-1" : c > 0 ? "1" : "0");
    return Ok;
}

// @> text: commands and backslashes substituted (not variables), then run as a script.
int kestaCommandSubstEval(Interp* interp, int, char** argv, void*)
{
    std::string text(word_text(interp, argv, 1));
    if (int code = eval_words(interp, { "subst", "-novariables", text }); code != Ok)
        return code;
    std::string script = interp->result;
    // An empty substitution leaves "{}" as the result before the script runs.
    set_result(interp, script.empty() ? std::string_view("{}") : std::string_view(script));
    return hadroEval(interp, script);
}

// strptr shares addressofb's handler.
const CommandEntry kEntries[] = {
    { "struct", kestaCommandStruct, 3, -1 },
    { "->", kestaCommandItem, 2, 2 },
    { "=>", kestaCommandPut, 3, 4 },
    { "=>>", kestaCommandRunMember, 2, -1 },
    { "new", kestaCommandNew, 3, 3 },
    { "addressof", kestaCommandAddressOf, 2, 2 },
    { "addressofb", kestaCommandAddressOfB, 2, 2 },
    { "strptr", kestaCommandAddressOfB, 2, 2 },
    { "ofaddress", kestaCommandOfAddress, 2, 3 },
    { "ofaddressb", kestaCommandOfAddressB, 2, 3 },
    { "setb", kestaCommandSetB, 3, -1 },
    { "is_pointer", kestaCommandIsPointer, 2, 2 },
    { "sizeof", kestaCommandSizeOf, 2, 2 },
    { "<=>", kestaCommandCompare, 3, 3 },
    { "@>", kestaCommandSubstEval, 2, 2 },
};

} // namespace

std::shared_ptr<Var> find_var_shared(Interp* interp, std::string_view name)
{
    // Without a call frame nothing is found.
    if (!interp->frame)
        return nullptr;
    CallFrame* frame = frame_for_name(interp, name, -1);
    std::shared_ptr<Var> var = frame->variables.find_shared(name);
    // Walks up parents to the top variable, stopping at a subscripted one; a subscripted result is
    // refused.
    while (var && var->parent && !var->has_subscript)
        var = var->parent;
    return var && !var->has_subscript ? var : nullptr;
}

bool read_address(Interp* interp, std::string_view word, std::uint64_t& address, long& shown)
{
    std::string held;
    // A variable's value, links followed, is read as the address instead of the word. shown is set
    // even when the number is refused.
    if (Var* var = kestaGetVar(interp, word)) {
        var = resolve_link(var);
        held = var->value;
        word = held;
    }
    CheckedInteger n = read_checked(word);
    shown = n.ok ? static_cast<long>(n.value) : 0;
    if (!n.ok || n.value <= 0)
        return false;
    address = static_cast<std::uint64_t>(n.value);
    return true;
}

void remove_struct(Interp* interp, std::string_view name, Var* var)
{
    std::shared_ptr<void> kept = var->list; // the layout outlives the variables it names
    if (StructLayout* layout = layout_of(var)) {
        // The block is released before any variable goes, and members are removed only while they
        // are still VarField.
        layout->block.release();
        std::string prefix(name);
        for (const auto& m : layout->members)
            if (Var* field = kestaGetVar(interp, prefix + "." + m.name); field && field->type == VarField)
                remove_var(interp, field);
    }
    remove_var(interp, var);
}

static bool register_field_type()
{
    VarTypeHooks hooks;
    hooks.read = read_field;
    hooks.describe = describe_field;
    set_var_type_hooks(VarField, hooks);
    return true;
}

// Runs during static initialisation, so reads of VarField values go through read_field from the
// start.
[[maybe_unused]] static const bool kFieldTypeRegistered = register_field_type();

extern const CommandFamily kStructCommands { kEntries };

} // namespace kesta
