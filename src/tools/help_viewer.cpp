/*
 * Shows one topic of the help file a page at a time, or scans the whole file and lists one
 * matching line per topic. run_help_viewer resets any installed highlighting printer and hands the
 * file to a Viewer. Its run loop reads lines, expands tabs and lets apply_marker take marker lines
 * and track colour, code and link blocks. The remaining lines are shown once the topic's heading
 * has been met, or fed to search. help_file_path picks the first existing file among a few places.
 */
#include "tools/help_viewer.h"

#include "expression/expression.h"
#include "incw/console.h"
#include "platform/fs.h"
#include "platform/system.h"

#include <algorithm>
#include <vector>

namespace kesta {

namespace {

constexpr size_t kLineLimit = 256; // a longer line arrives as several
constexpr int kTitleAttribute = 0x3E;
constexpr int kKeywordAttribute = 11;
constexpr int kStringAttribute = 14;
// Page length used when the screen reports two rows or fewer.
constexpr int kDefaultPageLength = 22;

// ASCII only; other bytes pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

// An empty key is found in every text, so it matches any line.
bool contains_ignoring_case(std::string_view text, std::string_view key)
{
    return lowered(text).find(lowered(key)) != std::string::npos;
}

// Strips any trailing characters from the set. A text made only of them becomes empty.
std::string trim_end(std::string_view text, std::string_view characters)
{
    size_t end = text.find_last_not_of(characters);
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// Command names in sorted order, then "at_exit", then function names until function_name gives
// null.
std::vector<std::string> code_keywords(Interp* interp)
{
    std::vector<std::string> keywords;
    for (const CommandRecord* command : interp->commands.sorted())
        keywords.push_back(command->name);
    keywords.emplace_back("at_exit");
    for (size_t i = 0; const char* name = function_name(i); ++i)
        keywords.emplace_back(name);
    return keywords;
}

bool word_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line printer used while no highlighting printer is installed: keywords standing as
// whole words and double-quoted strings in their colours, the rest in the current colour.
void print_code_line(const std::vector<std::string>& keywords, std::string_view line)
{
    // Every coloured piece returns to this attribute, so a code line leaves the colour as it found
    // it.
    const int base = get_text_attr();
    std::string plain;
    size_t i = 0;
    auto flush_plain = [&] {
        console_write(plain);
        plain.clear();
    };
    while (i < line.size()) {
        if (line[i] == '"') {
            size_t end = i + 1;
            // Scans to the closing quote, stepping over each backslash-escaped character. An
            // unterminated string runs to the line's end, with end clamped to the size.
            while (end < line.size() && line[end] != '"')
                end += line[end] == '\\' && end + 1 < line.size() ? 2 : 1;
            end = std::min(end + 1, line.size());
            flush_plain();
            set_text_attr(kStringAttribute);
            console_write(line.substr(i, end - i));
            set_text_attr(base);
            i = end;
            continue;
        }
        // Whole words only, compared in exact case, unlike the highlighting printer's keyword
        // test.
        if (word_character(line[i]) && (i == 0 || !word_character(line[i - 1]))) {
            size_t end = i;
            while (end < line.size() && word_character(line[end]))
                ++end;
            std::string_view word = line.substr(i, end - i);
            if (std::find(keywords.begin(), keywords.end(), word) != keywords.end()) {
                flush_plain();
                set_text_attr(kKeywordAttribute);
                console_write(word);
                set_text_attr(base);
            } else {
                plain.append(word);
            }
            i = end;
            continue;
        }
        plain += line[i++];
    }
    plain += '\n';
    flush_plain();
}

struct Marker {
    const char* text;
    int attribute;
};
constexpr Marker kColourMarkers[] = {
    { "..red", 12 },
    { "..yellow", 14 },
    { "..orange", 6 },
    { "..magenta", 13 },
    { "..cyan", 11 },
    { "..white", 15 },
    { "..green", 10 },
    { "..grey", 7 },
};

// Used once per call. The block flags, found flag and page count all carry across lines of a
// single pass through the file.
class Viewer {
public:
    Viewer(Interp* interp, HelpMode mode, bool skip_see_also, int code_colour)
        : m_mode(mode)
        , m_skip_see_also(skip_see_also)
        , m_code_colour(code_colour)
        , m_keywords(code_keywords(interp))
    {
    }

    int run(const std::string& file, std::string_view topic);

private:
    enum class Step { Next, Go, Stop };
    Step apply_marker(const std::string& line);
    void show(const std::string& line);
    bool page_full(); // false when the reader ended the paging with Escape
    void search(const std::string& line);
    void set_attribute(int attribute)
    {
        m_attribute = attribute;
        if (m_found) // colours matter only while the topic is on the screen
            set_text_attr(attribute);
    }

    HelpMode m_mode;
    bool m_skip_see_also;
    int m_code_colour;
    std::vector<std::string> m_keywords;
    // In Show mode "." plus the topic, compared case-blind with whole heading lines; in Search
    // mode the bare keyword.
    std::string m_key;
    int m_page_length = kDefaultPageLength;
    int m_page_count = 0;
    int m_attribute = 7;
    bool m_colour_block = false;
    bool m_code_block = false;
    bool m_link_block = false;
    bool m_found = false;
    bool m_title_shown = false;
    std::string m_current_topic;
    // Starts true, so lines before the first heading never become results. It is set again after a
    // topic's first match, giving one result per topic.
    bool m_reported = true;
    std::vector<std::string> m_results;
};

Viewer::Step Viewer::apply_marker(const std::string& line)
{
    // Lines not starting with ".." are not markers and go on to be shown or searched.
    if (line.size() < 2 || line[0] != '.' || line[1] != '.')
        return Step::Go;
    std::string marker = lowered(line);
    for (const Marker& colour : kColourMarkers) {
        if (marker == colour.text) {
            m_colour_block = true;
            set_attribute(colour.attribute);
            return Step::Next;
        }
    }
    if (marker == "..code") {
        m_code_block = true;
        set_attribute(m_code_colour);
        return Step::Next;
    }
    if (marker.starts_with("..url")) {
        m_colour_block = true;
        set_attribute(9);
        return Step::Next;
    }
    // Link lines go on as ordinary lines; show and search both pass over lines beginning with "."
    // or "..".
    if (marker.starts_with("..link") || marker.starts_with("..a")) {
        m_link_block = true;
        return Step::Go;
    }
    if (marker != "..end")
        return Step::Go;
    // Each "..end" closes one block, checked in the order link, colour, code. With none open it
    // ends a shown topic, or is passed over before the topic is found.
    if (m_link_block) {
        m_link_block = false;
    } else if (m_colour_block) {
        m_colour_block = false;
        set_attribute(7);
    } else if (m_code_block) {
        m_code_block = false;
        set_attribute(7);
    } else if (m_found) {
        return Step::Stop;
    } else {
        return Step::Go;
    }
    return Step::Next;
}

void Viewer::show(const std::string& line)
{
    // The topic's first shown line is the title, padded or cut to 79 columns in the title colour.
    if (!m_title_shown) {
        m_title_shown = true;
        set_text_attr(kTitleAttribute);
        console_printf("%-79.79s", line.c_str());
        set_text_attr(7);
        console_write("\n");
    } else if (m_code_block) {
        // Code lines go through the installed highlighting printer, whose string and comment state
        // carries between lines, or else through print_code_line.
        if (HighlightPrinter printer = highlight_printer())
            printer(false, m_keywords, line, false, kKeywordAttribute, 0, kStringAttribute);
        else
            print_code_line(m_keywords, line);
    } else {
        console_write(line);
        console_write("\n");
    }
    ++m_page_count;
}

bool Viewer::page_full()
{
    // True means carry on. At 22 shown lines with page length 22, the reader is asked for a key
    // first.
    if (m_page_count < m_page_length)
        return true;
    int key = wait_key("-- more --", false);
    console_write("\r");
    clear_to_eol(' ');
    console_write("\r");
    // 27 is the Escape key, which ends the paging.
    if (key == 27)
        return false;
    m_page_count = -1; // later pages show one line more than the first
    return true;
}

void Viewer::search(const std::string& line)
{
    // A single-dot line names the topic that later matches are reported under, cut to 256
    // characters, and allows one new result.
    if (!line.empty() && line[0] == '.' && (line.size() == 1 || line[1] != '.')) {
        m_current_topic = line.substr(1, kLineLimit);
        m_reported = false;
        return;
    }
    // Only the first matching line of each topic is kept; marker lines are never matched.
    if (m_reported || line.starts_with("..") || !contains_ignoring_case(line, m_key))
        return;
    if (m_skip_see_also && contains_ignoring_case(line, "see also"))
        return;
    size_t start = line.find_first_not_of(" \t");
    std::string text = start == std::string::npos ? std::string() : line.substr(start);
    char result[96];
    // 25 topic columns, a space and 54 text columns fill an 80-character row, well inside the
    // 96-byte buffer.
    std::snprintf(result, sizeof result, "%-25.25s %-54.54s", m_current_topic.c_str(), text.c_str());
    m_results.emplace_back(result);
    m_reported = true;
}

int Viewer::run(const std::string& file, std::string_view topic)
{
    if (file.empty() || topic.empty())
        return 0;
    reset_colour();
    clear_screen(' ', -1);
    int height = screen_height();
    // Leaves two screen rows free besides the page.
    m_page_length = height > 2 ? height - 2 : kDefaultPageLength;
    if (m_mode == HelpMode::Show) {
        // For example, topic "If\n" gives key ".If", which matches a heading line ".if".
        m_key = "." + trim_end(topic, "\t\r\n ");
    } else {
        set_text_attr(kTitleAttribute);
        console_write("Topic                     Text");
        clear_to_eol(' ');
        reset_colour();
        console_write("\n\n");
        std::string_view key = topic;
        // Quotes are stripped from both ends and trailing tab, CR and LF trimmed, but spaces kept.
        // A topic of just "" leaves an empty key, which matches every topic.
        while (!key.empty() && key.front() == '"')
            key.remove_prefix(1);
        while (!key.empty() && key.back() == '"')
            key.remove_suffix(1);
        m_key = trim_end(key, "\t\r\n");
    }
    bool denied = false;
    std::unique_ptr<platform::Stream> stream = platform::Stream::open(file, "rb", denied);
    if (!stream)
        return -1;
    std::string line;
    while (stream->read_line(line, kLineLimit) == platform::Stream::Line::Read) {
        std::string expanded;
        for (char c : line)
            expanded += c == '\t' ? std::string("  ") : std::string(1, c);
        expanded = trim_end(expanded, " \t");
        Step step = apply_marker(expanded);
        if (step == Step::Stop)
            break;
        if (step == Step::Next)
            continue;
        // The heading line itself is not shown, because m_found is set only after this test. Lines
        // beginning with '.' stay hidden.
        if (m_mode == HelpMode::Show && m_found && (expanded.empty() || expanded[0] != '.'))
            show(expanded);
        // Paging is checked after every line, shown or not, but the count grows only when lines
        // are shown.
        if (!page_full())
            break;
        if (m_mode == HelpMode::Show && !m_found && lowered(expanded) == lowered(m_key)) {
            m_found = true;
            set_text_attr(m_attribute);
        }
        if (m_mode == HelpMode::Search)
            search(expanded);
    }
    stream->close();
    if (m_mode == HelpMode::Show)
        return m_found ? 1 : 0;
    // Rows are sorted case-blind as whole strings, so by topic column first.
    std::sort(m_results.begin(), m_results.end(),
        [](const std::string& a, const std::string& b) { return lowered(a) < lowered(b); });
    for (const std::string& result : m_results) {
        set_text_attr(15);
        console_write(std::string_view(result).substr(0, 25));
        reset_colour();
        console_write(std::string_view(result).substr(25));
        console_write("\n");
    }
    return static_cast<int>(m_results.size());
}

} // namespace

int run_help_viewer(Interp* interp, const std::string& file, std::string_view topic, HelpMode mode,
    bool skip_see_also, int code_colour)
{
    Viewer viewer(interp, mode, skip_see_also, code_colour);
    // Clears string or comment state left open by earlier output, so it cannot colour this topic's
    // first code line.
    if (HighlightPrinter printer = highlight_printer())
        printer(true, {}, {}, false, kKeywordAttribute, 0, kStringAttribute);
    return viewer.run(file, topic);
}

std::string help_file_path()
{
    // The bare name is tried first, relative to the current folder.
    std::vector<std::string> candidates { kHelpFileName };
    std::string program = platform::executable_path();
    std::string folder, name;
    platform::split_path(program, folder, name);
    if (!folder.empty()) {
        candidates.push_back(platform::join_path(folder, kHelpFileName));
        candidates.push_back(folder + "/../share/kesta/" + kHelpFileName);
    }
    for (const std::string& path : candidates)
        if (platform::path_kind(path) == platform::PathKind::File)
            return path;
    // The bare name is returned even when missing, so the viewer's open fails and it reports -1.
    return kHelpFileName;
}

} // namespace kesta
