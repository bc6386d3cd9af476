// `info`: the interpreter (commands, variables, procedures, levels), the script, the system
// (version, memory, rights, the user) and the network (host, resolver, adapters).

#include "commands/registry.h"
#include "commands/system.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/hash_table.h"
#include "incw/strings.h"
#include "platform/fs.h"
#include "platform/sysinfo.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace kesta {

namespace {

// Runs another command's handler with these words (the first is its name).
int run_command(Interp* interp, std::vector<std::string> words)
{
    // The words are taken by value so their buffers can be handed out as mutable char*; the
    // null-terminated argv and the words both live until the handler returns.
    CommandRecord* record = kestaGetCommand(interp, words[0]);
    if (!record)
        return report_error(interp, "info: Command '%s' is missing\n", words[0].c_str());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return invoke_command(record, interp, static_cast<int>(words.size()), argv.data());
}

// Names as a list, sorted by their bytes.
std::string name_list(std::vector<std::string> names)
{
    // Byte order puts an empty name first and upper case before lower case; empty names become
    // '{}' and names with blanks are braced, so 'b c', 'a' and '' give '{} a {b c}'.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty())
            out += ' ';
        if (name.empty())
            out += "{}";
        else if (has_blank(name))
            out += "{" + name + "}";
        else
            out += name;
    }
    return out;
}

// The procedure a word names; reports and returns null when there is none.
const Procedure* find_procedure(Interp* interp, std::string_view name, int& code)
{
    CommandRecord* record = kestaGetCommand(interp, name);
    std::string n(name);
    if (!record) {
        code = report_error(interp, "proc '%s' not defined\n", n.c_str());
        return nullptr;
    }
    // A command that exists but is not marked as a procedure, or has no data, gets its own
    // message, distinct from an unknown name.
    if (!record->procedure_mark || !record->data) {
        code = report_error(interp, "proc '%s' data is empty\n", n.c_str());
        return nullptr;
    }
    return static_cast<const Procedure*>(record->data);
}

// The script being run: the file `argv0` names, when the script came from one.
std::string script_name(Interp* interp)
{
    Var* var = kestaGetVar(interp, "argv0", 0);
    std::string name = var ? std::string(var_value(interp, var)) : std::string();
    // An empty argv0, or one beginning with '-', is treated as no script name and gives empty
    // text.
    if (name.empty() || name[0] == '-')
        return {};
    return name;
}

std::string unsigned_text(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

int memory_answer(Interp* interp, std::string_view word)
{
    platform::MemoryStatus memory;
    // When the platform cannot report memory, every memory word answers '0'.
    if (!platform::memory_status(memory)) {
        set_result(interp, "0");
        return Ok;
    }
    if (word == "mempercentfree") {
        // E.g. 2 GiB available of 8 GiB total gives '25.00'; a total of 0 gives '0.00' rather than
        // dividing by zero.
        double percent = memory.total_physical ? 100.0 * static_cast<double>(memory.available_physical)
                / static_cast<double>(memory.total_physical)
                                               : 0.0;
        set_result_format(interp, "%.2f", percent);
        return Ok;
    }
    struct Field {
        std::string_view name;
        std::uint64_t value;
    };
    const Field fields[] = { { "memtotal", memory.total_physical }, { "memavail", memory.available_physical },
        { "memtotalpage", memory.total_page }, { "memavailpage", memory.available_page },
        { "memtotalvirtual", memory.total_virtual }, { "memavailvirtual", memory.available_virtual } };
    for (const Field& field : fields) {
        if (word == field.name) {
            set_result(interp, unsigned_text(field.value));
            return Ok;
        }
    }
    // An unknown word beginning with 'mem' also answers '0' rather than an error.
    set_result(interp, "0");
    return Ok;
}

std::string guid_text()
{
    // The 16 bytes are shown as upper-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits; when
    // no GUID can be made, the text is empty.
    unsigned char b[16];
    if (!platform::new_guid(b))
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
        b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// info vars|locals|globals ?pattern? ?-nocase? ?-const?
int list_variables(Interp* interp, int argc, char** argv)
{
    std::string_view sub = argv[1];
    // 'vars' and 'locals' both read the current frame; only 'globals' reads the global one.
    CallFrame* frame = sub == "globals" ? interp->global_frame.get() : interp->frame;
    std::string_view pattern = "*";
    bool nocase = false;
    bool constants = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        // Only the third word can be a pattern, and only when it does not begin with '-' (an empty
        // word counts as a pattern); options match in any case, and other words are ignored.
        if (i == 2 && (word.empty() || word[0] != '-'))
            pattern = word;
        else if (equal_nocase(word, "-nocase"))
            nocase = true;
        else if (equal_nocase(word, "-const"))
            constants = true;
    }
    std::vector<std::string> names;
    // With no frame the list is empty.
    if (frame) {
        frame->variables.for_each([&](const Var& var) {
            if (constants && !var.is_constant)
                return;
            if (wildcard_match(var.name, pattern, nocase))
                names.push_back(var.name);
        });
    }
    set_result(interp, name_list(std::move(names)));
    return Ok;
}

// info level n: the words of the call that entered level n
int level_words(Interp* interp, char** argv)
{
    // Zero or negative n counts back from the current level, while positive n is absolute: at
    // level 3, both -1 and 2 want level 2.
    long current = interp->frame ? interp->frame->level : 0;
    CheckedInteger n = read_checked(argv[2], INT32_MIN, INT32_MAX);
    long wanted = n.value <= 0 ? current + static_cast<long>(n.value) : static_cast<long>(n.value);
    if (wanted > current)
        return report_error(
            interp, "%s %s: Invalid callframe reference %li\n", argv[0], argv[1], static_cast<long>(n.value));
    CallFrame* below = nullptr;
    for (CallFrame* frame = interp->frame; frame; frame = frame->parent) {
        // The words are read from the frame one level below the wanted one, so wanted level 0, or
        // a negative level such as -5 at level 3, finds no frame and is reported.
        if (frame->level == wanted - 1) {
            below = frame;
            break;
        }
    }
    if (!below || !below->argv)
        return report_error(interp, "%s %s: Failed to locate level %s\n", argv[0], argv[1], argv[2]);
    set_result(interp, list_join(below->argc, below->argv));
    return Ok;
}

// info default proc arg varName
int argument_default(Interp* interp, char** argv)
{
    int code = Ok;
    const Procedure* procedure = find_procedure(interp, argv[2], code);
    if (!procedure)
        return code;
    std::string_view argument = argv[3];
    const FormalArgument* found = nullptr;
    // If a name appears more than once, the last matching formal is used.
    for (const FormalArgument& formal : procedure->formals)
        if (formal.name == argument)
            found = &formal;
    // A formal with more than one part has a default; without one, or for an unknown argument, the
    // variable is set to empty and the result is false.
    bool has_default = found && found->parts > 1;
    if (set_var(interp, argv[4], has_default ? std::string_view(found->default_value) : std::string_view())
        != 0)
        return report_error(interp, "%s %s: Failed to set '%s'\n", argv[0], argv[1], argv[4]);
    set_result_bool(interp, has_default);
    return Ok;
}

int array_count(Interp* interp, char** argv)
{
    Var* var = kestaGetVar(interp, argv[2]);
    // A variable with a parent is first followed through resolve_link, so the count is taken from
    // the array it leads to.
    Var* target = var && var->parent ? resolve_link(var) : var;
    if (!target || target->type != VarArray)
        return report_error(interp, "%s: '%s' is not an array\n", argv[0], argv[2]);
    if (!target->table)
        return report_error(interp, "%s: Array '%s' does not exist\n", argv[0], argv[2]);
    // The result is the number of entries in the array's table.
    set_result_int(interp, target->table->size());
    return Ok;
}

// The words that ask a network question.
bool is_network_word(std::string_view word)
{
    static constexpr std::string_view kWords[] = { "adapter_count", "adapter_id", "adapter_index",
        "adapter_name", "adapter_type", "dhcp_enabled", "dhcp_server", "dhcp_start", "dhcp_end", "domain",
        "fmac_address", "gateway", "hostname", "ip_address", "mac_address", "netmask", "primary_dns",
        "primary_wins", "secondary_dns", "secondary_wins" };
    // An exact, case-sensitive match; kestaCommandInfo has already lowered the subcommand.
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// info with one word after it; `given` is the subcommand as written
int info_single(Interp* interp, char** argv, const char* given)
{
    std::string_view sub = argv[1];
    // These are answered by the command of the same name, run with no further words.
    if (sub == "commands" || sub == "procs" || sub == "functions")
        return run_command(interp, { std::string(sub) });
    if (sub == "disks") {
        set_result(interp, "{}"); // no drive letters here
        return Ok;
    }
    if (sub == "executablename" || sub == "nameofexecutable") {
        Var* var = kestaGetVar(interp, "exe_name", 0);
        set_result(interp, var ? var_value(interp, var) : std::string_view());
        return Ok;
    }
    if (sub == "vars" || sub == "locals" || sub == "globals")
        return list_variables(interp, 2, argv);
    if (sub == "patchlevel") {
        set_result(interp, "0");
        return Ok;
    }
    if (sub == "cmdcount") {
        set_result_format(interp, "%lu", static_cast<unsigned long>(interp->command_counter));
        return Ok;
    }
    if (sub == "frame" || sub == "level") {
        set_result_int(interp, interp->frame ? interp->frame->level : 0);
        return Ok;
    }
    if (sub == "is_elevated") {
        set_result_bool(interp, platform::running_as_root());
        return Ok;
    }
    if (sub == "is_networked") {
        set_result_bool(interp, platform::network_present());
        return Ok;
    }
    if (sub == "lib") {
        set_result(interp, "/lib"); // the library folder is empty unless a host sets one
        return Ok;
    }
    if (sub == "winver") {
        set_result(interp, system_description(false, false, false));
        return Ok;
    }
    if (sub == "username")
        return run_command(interp, { "username" });
    if (sub == "script" || sub == "scriptpath") {
        std::string name = script_name(interp);
        if (name.empty()) {
            set_result(interp, "{}");
            return Ok;
        }
        if (sub == "scriptpath") {
            std::string full = platform::absolute_path(unescape(name));
            std::string folder, last;
            platform::split_path(full, folder, last);
            name = escape_core(folder);
        }
        set_result(interp, name);
        return Ok;
    }
    if (sub == "tclversion") {
        set_result(interp, kVersion);
        return Ok;
    }
    // Any subcommand beginning with 'mem' goes to memory_answer, which answers '0' for names it
    // does not know.
    if (sub.substr(0, 3) == "mem")
        return memory_answer(interp, sub);
    if (sub == "monitorcount") {
        set_result(interp, "1"); // the terminal's screen
        return Ok;
    }
    if (sub == "procname") {
        CallFrame* frame = interp->frame;
        set_result(interp, frame && frame->has_procedure ? std::string_view(frame->procedure_name) : "");
        return Ok;
    }
    if (sub == "guid") {
        set_result(interp, guid_text());
        return Ok;
    }
    if (sub == "is_dll") {
        set_result(interp, "1");
        return Ok;
    }
    // 'args' needs a procedure name, so without one it is an error about the number of words.
    if (sub == "args")
        return wrong_args(interp, 2, argv);
    // With no index word the first adapter is used.
    if (is_network_word(sub))
        return answer_network_query(interp, 1, argv + 1);
    return report_error(interp, "%s: Unknown argument '%s'\n", argv[0], given);
}

// info ?subcommand? ?words?, the subcommand in lower case
int run_info(Interp* interp, int argc, char** argv, const char* given)
{
    if (argc == 1) {
        // Each line is a label, a tab and a value ending in CR LF; the System and Executable lines
        // are left out when their values are empty.
        std::string out = "Tcl Version\t";
        out += kVersion;
        out += "\r\n";
        if (std::string description = system_description(false, false, false); !description.empty())
            out += "System:\t" + description + "\r\n";
        if (Var* var = kestaGetVar(interp, "exe_name", 0)) {
            if (std::string_view name = var_value(interp, var); !name.empty())
                out += "Executable:\t" + unescape(name) + "\r\n";
        }
        char count[48];
        std::snprintf(count, sizeof count, "Commands:\t%li\r\n", static_cast<long>(interp->commands.size()));
        out += count;
        set_result(interp, out);
        return Ok;
    }
    if (argc == 2)
        return info_single(interp, argv, given);
    std::string_view sub = argv[1];
    if (sub == "exists") {
        // 'info exists' is answered by 'is_set' with the same remaining words.
        std::vector<std::string> words { "is_set" };
        for (int i = 2; i < argc; ++i)
            words.emplace_back(word_text(interp, argv, i));
        return run_command(interp, std::move(words));
    }
    if (sub == "procs" || sub == "commands")
        return run_command(interp, { std::string(sub), std::string(word_text(interp, argv, 2)) });
    if (sub == "argcount")
        return array_count(interp, argv);
    if (sub == "winver") {
        // Options match in any case and may repeat; unknown words are ignored.
        bool as_list = false, version_only = false, true_version = false;
        for (int i = 2; i < argc; ++i) {
            std::string_view option = argv[i];
            as_list |= equal_nocase(option, "-list");
            version_only |= equal_nocase(option, "-vernum");
            true_version |= equal_nocase(option, "-truever");
        }
        set_result(interp, system_description(as_list, version_only, true_version));
        return Ok;
    }
    if (sub == "default")
        return argc == 5 ? argument_default(interp, argv) : wrong_args(interp, argc, argv);
    if (sub == "vars" || sub == "locals" || sub == "globals")
        return list_variables(interp, argc, argv);
    if (sub == "args" || sub == "body") {
        int code = Ok;
        const Procedure* procedure = find_procedure(interp, word_text(interp, argv, 2), code);
        if (!procedure)
            return code;
        if (sub == "body") {
            set_result(interp, procedure->body);
            return Ok;
        }
        std::vector<std::string> names;
        for (const FormalArgument& formal : procedure->formals)
            names.push_back(formal.name);
        std::string out;
        for (const std::string& name : names) {
            if (!out.empty())
                out += ' ';
            out += name.empty()                                  ? "{}"
                : has_blank(name) ? "{" + name + "}"
                                                                 : name;
        }
        set_result(interp, out);
        return Ok;
    }
    if (sub == "disktype") {
        set_result_int(interp, platform::disk_type(std::string(word_text(interp, argv, 2))));
        return Ok;
    }
    if (sub == "frame") {
        set_result_int(interp, interp->frame ? interp->frame->level : 0);
        return Ok;
    }
    if (sub == "level")
        return level_words(interp, argv);
    if (is_network_word(sub))
        return answer_network_query(interp, argc - 1, argv + 1);
    return report_error(interp, "%s: Unknown argument '%s'\n", argv[0], given);
}

int kestaCommandInfo(Interp* interp, int argc, char** argv, void*)
{
    // With no subcommand, run_info gets a count of 1 and builds the summary.
    if (argc < 2)
        return run_info(interp, argc, argv, nullptr);
    std::string sub(argv[1]); // subcommands are read in any letter case
    for (char& c : sub)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The lowered copy replaces word 1 in a copied argv, while the word as written goes on for
    // error messages; sub must outlive run_info.
    std::vector<char*> words(argv, argv + argc);
    words.push_back(nullptr);
    words[1] = sub.data();
    return run_info(interp, argc, words.data(), argv[1]);
}

const CommandEntry kEntries[] = {
    { "info", kestaCommandInfo },
};

// Each byte becomes two upper-case hexadecimal digits, with '-' between bytes when pairs is set:
// bytes 0A and 1B give '0A-1B', or '0A1B' without pairs.
std::string hardware_text(const std::vector<unsigned char>& bytes, bool pairs)
{
    std::string out;
    for (unsigned char byte : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%.2X", byte);
        if (pairs && !out.empty())
            out += '-';
        out += two;
    }
    return out;
}

} // namespace

std::string system_description(bool as_list, bool version_only, bool true_version)
{
    platform::SystemVersion version = platform::system_version();
    char number[32];
    // With true_version the numbers are shown even when the version is unknown; otherwise an
    // unknown version reads '0.0', and a known one is cut to five characters, so 10.123 becomes
    // '10.12'.
    if (true_version)
        std::snprintf(number, sizeof number, "%li.%li", static_cast<long>(version.major),
            static_cast<long>(version.minor));
    else if (version.known)
        std::snprintf(number, sizeof number, "%.5s",
            (std::to_string(version.major) + "." + std::to_string(version.minor)).c_str());
    else
        std::snprintf(number, sizeof number, "0.0");
    if (version_only)
        return number;
    // Apart from the bare number, an unknown version gives an empty description.
    if (!version.known)
        return {};
    std::string build = std::to_string(version.build);
    std::string bits = version.is_64bit ? "64" : "32";
    // E.g. name N, version 6.1, build 7601 on 64 bits gives '{N} 6.1.7601 64' as a list and 'N
    // [6.1.7601] 64 bit' otherwise.
    if (as_list)
        return "{" + version.name + "} " + number + "." + build + " " + bits;
    return version.name + " [" + number + "." + build + "] " + bits + " bit";
}

int answer_network_query(Interp* interp, int count, char** words)
{
    std::string_view word = words[0];
    // The result starts empty, so words with no answer here, such as dhcp_server or primary_wins,
    // give an empty result.
    set_result(interp, "");
    // These four need only the host's network parameters, not the adapter list; a missing DNS
    // server gives an empty result.
    if (word == "hostname" || word == "domain" || word == "primary_dns" || word == "secondary_dns") {
        platform::NetworkParameters parameters = platform::network_parameters();
        const std::vector<std::string>& dns = parameters.dns_servers;
        if (word == "hostname")
            set_result(interp, parameters.host_name);
        else if (word == "domain")
            set_result(interp, parameters.domain);
        else if (word == "primary_dns")
            set_result(interp, dns.empty() ? std::string() : dns[0]);
        else
            set_result(interp, dns.size() < 2 ? std::string() : dns[1]);
        return Ok;
    }
    std::vector<platform::NetworkAdapter> adapters = platform::network_adapters();
    long adapter_count = static_cast<long>(adapters.size());
    if (word == "adapter_count") {
        set_result_int(interp, adapter_count);
        return Ok;
    }
    // The optional second word picks the adapter by zero-based index; the message numbers adapters
    // from 1, so index 2 with two adapters reports adapter #3.
    long index = count > 1 ? static_cast<long>(read_checked(words[1], -1, adapter_count).value) : 0;
    if (index >= adapter_count || index < 0) {
        // The word is copied so that %s gets a string with a terminating null.
        std::string w(word);
        return report_error(interp, "info %s: Failed for adapter #%li\n", w.c_str(), index + 1);
    }
    const platform::NetworkAdapter& adapter = adapters[static_cast<size_t>(index)];
    if (word == "adapter_id" || word == "adapter_name")
        set_result(interp, adapter.name);
    else if (word == "adapter_index")
        set_result_int(interp, adapter.index);
    else if (word == "adapter_type")
        set_result_int(interp, adapter.type);
    else if (word == "dhcp_enabled")
        set_result(interp, "0"); // leases are the DHCP client's own business here
    else if (word == "gateway")
        set_result(interp, adapter.gateway);
    else if (word == "ip_address")
        set_result(interp, adapter.ip_address);
    else if (word == "netmask")
        set_result(interp, adapter.netmask);
    else if (word == "mac_address" || word == "fmac_address")
        set_result(interp, hardware_text(adapter.hardware_address, word == "fmac_address"));
    return Ok; // DHCP servers and leases, WINS servers: none known, so empty
}

extern const CommandFamily kInfoCommands { kEntries };

} // namespace kesta
