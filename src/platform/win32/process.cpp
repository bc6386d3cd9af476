// Child processes on Windows: CreateProcessW with anonymous pipes. One pipe is read with
// blocking reads; two are read together by peeking at each, so neither can fill up and stall
// the child while the other is waited on.
#include "platform/process.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace kesta::platform {

namespace {

// Owns one Windows handle and closes it on destruction or reset; both null and
// INVALID_HANDLE_VALUE count as empty, and copying is disabled so a handle is closed only once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// A pipe whose write end the child inherits; the read end stays with this process.
bool make_pipe(Handle& read_end, Handle& write_end)
{
    // The pipe is created inheritable; the read end is then made non-inheritable, so only the
    // write end reaches the child through CreateProcessW's inherit flag.
    SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, 0))
        return false;
    read_end.reset(r);
    write_end.reset(w);
    // If this fails, both ends are still owned by the Handles and closed with them.
    return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

// One word of a command line as the C runtime's argument splitter reads it back: quoted when
// it holds a blank or a quote or is empty, with the backslashes before a quote doubled.
void append_quoted(std::wstring& line, const std::wstring& word)
{
    // Backslashes matter only before a quote, so a non-empty word with no blank or quote is copied
    // as it is.
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += word;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: a"b becomes
        // "a\"b", and a\"b becomes "a\\\"b".
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring command_line(const std::vector<std::string>& argv)
{
    std::wstring line;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i > 0)
            line += L' ';
        append_quoted(line, to_wide(argv[i]));
    }
    return line;
}

// The command interpreter: COMSPEC, else cmd.exe from the system folder (never one found in
// the current folder).
std::wstring interpreter()
{
    std::wstring comspec;
    if (wide_environment_variable(L"COMSPEC", comspec) && !comspec.empty())
        return comspec;
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // Zero means failure and MAX_PATH or more means the buffer was too small; either way the bare
    // name is used.
    if (length == 0 || length >= MAX_PATH)
        return L"cmd.exe";
    return std::wstring(folder, length) + L"\\cmd.exe";
}

std::wstring interpreter_line(const wchar_t* option, std::string_view line)
{
    std::wstring program = interpreter();
    std::wstring text;
    // The interpreter path is quoted only when it holds a blank, so a COMSPEC under a folder with
    // spaces still parses.
    if (program.find_first_of(L" \t") != std::wstring::npos)
        text = L"\"" + program + L"\"";
    else
        text = program;
    text += L' ';
    text += option;
    text += L' ';
    text += to_wide(line); // the interpreter takes the rest of its command line as it is
    return text;
}

// A missing standard handle is passed to the child as null.
HANDLE standard_handle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Reads one pipe until the child's end closes.
void drain_one(Handle& pipe, ChildStream stream, const ChildSink& sink)
{
    char chunk[65536];
    DWORD got = 0;
    // A failed or zero-byte read means the child's end has closed.
    while (ReadFile(pipe.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        if (sink)
            sink(stream, std::string_view(chunk, got));
    pipe.reset();
}

// Reads two pipes as data comes on either, until both have closed.
void drain_two(Handle& output, Handle& error, const ChildSink& sink)
{
    char chunk[65536];
    while (output.valid() || error.valid()) {
        bool moved = false;
        for (Handle* pipe : { &output, &error }) {
            if (!pipe->valid())
                continue;
            DWORD available = 0;
            // PeekNamedPipe does not block, so one silent pipe never holds up the other.
            if (!PeekNamedPipe(pipe->get(), nullptr, 0, nullptr, &available, nullptr)) {
                pipe->reset(); // broken: the child's end is closed and everything is read
                continue;
            }
            if (available == 0)
                continue;
            DWORD got = 0;
            // Asking for no more than PeekNamedPipe reported keeps ReadFile from blocking; at most
            // 64 KiB is taken per turn.
            DWORD wanted = std::min<DWORD>(available, sizeof chunk);
            if (!ReadFile(pipe->get(), chunk, wanted, &got, nullptr) || got == 0) {
                pipe->reset();
                continue;
            }
            moved = true;
            if (sink)
                sink(pipe == &output ? ChildStream::Output : ChildStream::Error, std::string_view(chunk, got));
        }
        // When neither pipe had data, a 1 ms sleep keeps the loop from spinning.
        if (!moved)
            Sleep(1);
    }
}

// line is taken by value because CreateProcessW needs a writable command buffer.
ChildOutcome run_line(std::wstring line, ChildStreams streams, const ChildSink& sink)
{
    ChildOutcome outcome;
    Handle output_read, output_write, error_read, error_write;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // By default the child shares these standard handles; with pipes, output and error both go to
    // the output pipe unless Separate gives error its own.
    startup.hStdInput = standard_handle(STD_INPUT_HANDLE);
    startup.hStdOutput = standard_handle(STD_OUTPUT_HANDLE);
    startup.hStdError = standard_handle(STD_ERROR_HANDLE);
    if (streams != ChildStreams::Inherit) {
        if (!make_pipe(output_read, output_write)) {
            outcome.error = static_cast<int>(GetLastError());
            return outcome;
        }
        startup.hStdOutput = output_write.get();
        startup.hStdError = output_write.get();
        if (streams == ChildStreams::Separate) {
            if (!make_pipe(error_read, error_write)) {
                outcome.error = static_cast<int>(GetLastError());
                return outcome;
            }
            startup.hStdError = error_write.get();
        }
    }
    PROCESS_INFORMATION process {};
    // Inheritance is on, so every inheritable handle, including the pipe write ends, passes to the
    // child.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        outcome.error = static_cast<int>(GetLastError());
        return outcome;
    }
    Handle process_handle(process.hProcess);
    CloseHandle(process.hThread);
    output_write.reset(); // only the child writes now, so its end is the pipe's end
    error_write.reset();
    outcome.started = true;
    // With Inherit nothing is drained; the child writes straight to this process's standard
    // handles.
    if (streams == ChildStreams::Merged)
        drain_one(output_read, ChildStream::Output, sink);
    else if (streams == ChildStreams::Separate)
        drain_two(output_read, error_read, sink);
    // Waiting only after draining matters: a child blocked on a full pipe would otherwise never
    // end.
    WaitForSingleObject(process_handle.get(), INFINITE);
    DWORD code = 0;
    // -1 marks an exit code that could not be read.
    outcome.exit_code = GetExitCodeProcess(process_handle.get(), &code) ? static_cast<int>(code) : -1;
    return outcome;
}

bool file_exists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    // Directories are excluded, so a folder named like a program is not taken for one.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool has_extension(const std::wstring& name)
{
    size_t dot = name.find_last_of(L'.');
    size_t separator = name.find_last_of(L"\\/:");
    // The dot must follow the last separator: tool.exe has an extension, dir.d\tool does not.
    return dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
}

} // namespace

ChildOutcome run_child(const std::vector<std::string>& argv, ChildStreams streams, const ChildSink& sink)
{
    // An empty argument list or program name gives ERROR_FILE_NOT_FOUND without trying to start
    // anything.
    if (argv.empty() || argv[0].empty()) {
        ChildOutcome outcome;
        outcome.error = ERROR_FILE_NOT_FOUND;
        return outcome;
    }
    return run_line(command_line(argv), streams, sink);
}

ChildOutcome start_detached_child(const std::vector<std::string>& argv)
{
    ChildOutcome outcome;
    if (argv.empty() || argv[0].empty()) {
        outcome.error = ERROR_FILE_NOT_FOUND;
        return outcome;
    }
    SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    // NUL is opened inheritable so the child's output and errors go there; if it cannot be opened
    // the child gets null handles. This Handle closes only this process's copy on return.
    Handle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = standard_handle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul.valid() ? nul.get() : nullptr;
    startup.hStdError = startup.hStdOutput;
    std::wstring line = command_line(argv);
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        outcome.error = static_cast<int>(GetLastError());
        return outcome;
    }
    // Nothing to reap on Windows: closing the handles lets the system forget the child when it ends.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outcome.started = true;
    return outcome;
}

ChildOutcome run_shell_line(std::string_view line, ChildStreams streams, const ChildSink& sink)
{
    // /C runs the line and then ends the interpreter.
    return run_line(interpreter_line(L"/C", line), streams, sink);
}

ChildOutcome run_interactive_shell(std::string_view line)
{
    // /K keeps the interpreter running after the line, with the console inherited.
    return run_line(interpreter_line(L"/K", line), ChildStreams::Inherit, {});
}

const char* shell_prefix_hint() { return "cmd.exe /c or $::env(COMSPEC) /c"; }

bool shell_can_run(std::string_view name)
{
    // The command interpreter's own commands.
    static constexpr std::string_view kInterpreterWords[] = { "assoc", "break", "call", "cd", "chdir", "cls",
        "color", "copy", "date", "del", "dir", "echo", "endlocal", "erase", "exit", "for", "ftype", "goto",
        "if", "md", "mkdir", "mklink", "move", "path", "pause", "popd", "prompt", "pushd", "rd", "rem", "ren",
        "rename", "rmdir", "set", "setlocal", "shift", "start", "time", "title", "type", "ver", "verify", "vol" };
    if (name.empty())
        return false;
    // Only ASCII letters are folded, which is enough for the word list.
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view word : kInterpreterWords)
        if (word == lower)
            return true;
    std::wstring wide = to_wide(name);
    std::wstring extensions;
    if (!wide_environment_variable(L"PATHEXT", extensions) || extensions.empty())
        extensions = L".COM;.EXE;.BAT;.CMD";
    std::vector<std::wstring> candidates;
    // A name with an extension is tried as it is first; every PATHEXT extension is still appended
    // after it, so run.bat also yields run.bat.COM.
    if (has_extension(wide))
        candidates.push_back(wide);
    // Splits at semicolons and skips empty pieces from ;; or a trailing ;. With .COM;.EXE and the
    // name git, the candidates are git.COM and git.EXE.
    for (size_t start = 0; start <= extensions.size();) {
        size_t end = extensions.find(L';', start);
        if (end == std::wstring::npos)
            end = extensions.size();
        if (end > start)
            candidates.push_back(wide + extensions.substr(start, end - start));
        start = end + 1;
    }
    // A name with a separator or drive colon is checked only at that path; a bare name goes
    // through SearchPathW's default search order.
    bool has_path = wide.find_first_of(L"\\/:") != std::wstring::npos;
    for (const std::wstring& candidate : candidates) {
        if (has_path) {
            if (file_exists(candidate))
                return true;
            continue;
        }
        wchar_t found[MAX_PATH];
        DWORD length = SearchPathW(nullptr, candidate.c_str(), nullptr, MAX_PATH, found, nullptr);
        // A length of MAX_PATH or more means the buffer was too small, and that candidate counts
        // as not found.
        if (length > 0 && length < MAX_PATH && file_exists(found))
            return true;
    }
    return false;
}

} // namespace kesta::platform
