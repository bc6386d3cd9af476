// Command lines on Windows: the console's own line input (ReadConsoleW), which edits the line
// and recalls earlier lines of the session with the arrow keys. Lines are also kept in the
// history file, as on other systems. The Tab key is not offered for completion here.
#include "platform/line_editor.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <windows.h>

namespace kesta::platform {

namespace {

    // Cap on how many of the newest history lines save_history writes back; the list in memory is
    // not trimmed.
    constexpr size_t kHistoryLines = 1000;

    // State shared by start_editor, edit_line and remember_line: started makes the file load
    // happen once, last_line keeps an immediately repeated line out of the history, and history
    // holds the loaded lines followed by those remembered since.
    struct EditorState {
        bool started = false;
        std::string history_path;
        std::string last_line;
        std::vector<std::string> history;
    };

    EditorState& editor()
    {
        static EditorState state;
        return state;
    }

    // Two passes: the first call with no buffer returns the UTF-8 byte count, the second fills a
    // string of that size; a length of zero or less yields an empty string.
    std::string narrow(const wchar_t* text, int length)
    {
        if (length <= 0)
            return {};
        int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
        return out;
    }

    void start_editor()
    {
        EditorState& e = editor();
        // A missing history path still marks the editor as started, leaving history empty and
        // nothing to save.
        if (e.started)
            return;
        e.started = true;
        e.history_path = history_file_path();
        if (e.history_path.empty())
            return;
        std::ifstream file(e.history_path, std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            // A CRLF line loses its carriage return, and blank lines are dropped.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                e.history.push_back(line);
        }
    }

    void save_history(const EditorState& e)
    {
        std::ofstream file(e.history_path, std::ios::binary | std::ios::trunc);
        // The file is rewritten in full each time: with 1200 entries in memory, first is 200 and
        // entries 200 through 1199 are written.
        size_t first = e.history.size() > kHistoryLines ? e.history.size() - kHistoryLines : 0;
        for (size_t i = first; i < e.history.size(); ++i)
            file << e.history[i] << '\n';
    }

} // namespace

bool line_editing_available()
{
    DWORD mode;
    // GetConsoleMode fails on a redirected handle such as a pipe or file, so both standard input
    // and output must be consoles.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

std::string history_file_path()
{
    // KESTA_HISTORY wins when set and non-empty; an empty result turns the history file off.
    if (const char* path = std::getenv("KESTA_HISTORY"); path && *path)
        return path;
    if (const char* home = std::getenv("USERPROFILE"); home && *home)
        return std::string(home) + "\\.kesta_history";
    return {};
}

bool edit_line(std::string_view prompt, std::string& line, const LineCompleter&)
{
    start_editor();
    std::fflush(stdout);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    int wide_length = MultiByteToWideChar(CP_UTF8, 0, prompt.data(), static_cast<int>(prompt.size()), nullptr, 0);
    std::wstring shown(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, prompt.data(), static_cast<int>(prompt.size()), shown.data(), wide_length);
    DWORD written = 0;
    WriteConsoleW(output, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    DWORD saved = 0;
    GetConsoleMode(input, &saved);
    // The console does the editing and echo while these flags are set; the caller's mode is
    // restored once reading ends.
    SetConsoleMode(input, saved | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    std::wstring text;
    bool ended = false;
    for (;;) {
        wchar_t buffer[1024];
        DWORD count = 0;
        // A failed or empty read counts as end of input only if nothing was read; otherwise the
        // partial text becomes the line.
        if (!ReadConsoleW(input, buffer, 1024, &count, nullptr) || count == 0) {
            ended = text.empty();
            break;
        }
        text.append(buffer, count);
        // A line longer than the 1024-character buffer arrives over several reads, so reading goes
        // on until the newline appears.
        if (text.back() == L'\n')
            break;
        if (text.size() == 1 && text[0] == 26) { // Ctrl-Z alone, the console's end of input
            ended = true;
            break;
        }
    }
    SetConsoleMode(input, saved);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    // Ctrl-Z typed as the whole line comes back as 26 followed by CR LF; once those are stripped
    // it is caught here as end of input.
    if (ended || (text.size() == 1 && text[0] == 26))
        return false;
    line = narrow(text.data(), static_cast<int>(text.size()));
    return true;
}

void remember_line(std::string_view line)
{
    EditorState& e = editor();
    // Nothing is kept before start_editor has run, which happens on the first edit_line call.
    if (line.empty() || line == e.last_line || !e.started)
        return;
    e.last_line = line;
    e.history.emplace_back(line);
    if (!e.history_path.empty())
        save_history(e);
}

// Reads stdin byte by byte up to a newline; a last line with no newline before end of file still
// counts.
bool read_plain_line(std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!any) {
        // Reached only when end of file came before any byte; clearing the flag lets a later call
        // read again.
        std::clearerr(stdin);
        return false;
    }
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace kesta::platform
