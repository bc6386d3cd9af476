// The line editor over libedit (BSD licence), through its readline-compatible interface.
#include "platform/line_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <editline/readline.h>

namespace kesta::platform {

namespace {

constexpr int kHistoryLines = 1000;

struct EditorState {
    bool started = false;
    std::string history_path;
    std::string last_line;
    const LineCompleter* completer = nullptr;
    std::vector<std::string> matches; // of the completion being offered
    size_t next_match = 0;
};

EditorState& editor()
{
    static EditorState state;
    return state;
}

// readline's generator: called with state 0 first, then again until it gives null.
char* next_completion(const char* text, int state)
{
    EditorState& e = editor();
    if (state == 0) {
        e.matches = e.completer && *e.completer ? (*e.completer)(text) : std::vector<std::string>();
        e.next_match = 0;
    }
    if (e.next_match >= e.matches.size())
        return nullptr;
    return strdup(e.matches[e.next_match++].c_str()); // the library frees it
}

char** complete_word(const char* text, int, int)
{
    rl_attempted_completion_over = 1; // never fall back to file names
    return rl_completion_matches(text, next_completion);
}

void start_editor()
{
    EditorState& e = editor();
    if (e.started)
        return;
    e.started = true;
    rl_readline_name = const_cast<char*>("kesta");
    rl_initialize();
    using_history();
    stifle_history(kHistoryLines);
    static char word_breaks[] = " \t\n\"\\'`@$><=;|&{([";
    rl_basic_word_break_characters = word_breaks;
    rl_attempted_completion_function = complete_word;
    e.history_path = history_file_path();
    if (!e.history_path.empty())
        read_history(e.history_path.c_str());
}

} // namespace

bool line_editing_available() { return isatty(0) && isatty(1); }

std::string history_file_path()
{
    if (const char* path = std::getenv("KESTA_HISTORY"); path && *path)
        return path;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.kesta_history";
    return {};
}

bool edit_line(std::string_view prompt, std::string& line, const LineCompleter& completer)
{
    start_editor();
    EditorState& e = editor();
    const LineCompleter* outer = e.completer; // a shell inside a shell offers its own words
    e.completer = &completer;
    std::string shown(prompt);
    char* text = readline(shown.c_str());
    e.completer = outer;
    if (!text)
        return false;
    line.assign(text);
    std::free(text);
    return true;
}

void remember_line(std::string_view line)
{
    EditorState& e = editor();
    if (line.empty() || line == e.last_line || !e.started)
        return;
    e.last_line = line;
    add_history(e.last_line.c_str());
    if (e.history_path.empty())
        return;
    // The history may hold what was typed at the prompt: only its owner may read it.
    int fd = open(e.history_path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd >= 0)
        close(fd);
    write_history(e.history_path.c_str());
}

bool read_plain_line(std::string& line)
{
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length = getline(&buffer, &capacity, stdin);
    if (length < 0) {
        std::free(buffer);
        clearerr(stdin);
        return false;
    }
    line.assign(buffer, static_cast<size_t>(length));
    std::free(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

} // namespace kesta::platform
