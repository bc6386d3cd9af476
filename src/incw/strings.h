#pragma once
// Text routines shared by every layer. Positions are 1-based and 0 means not found; an empty
// text gives the documented "nothing" result (0, the input unchanged, or no effect) and no
// routine fails on it. Case folding is ASCII only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// The one glob matcher: '*' any run (the empty one too), '?' any one byte, everything else
// itself. No bracket classes and no escape character.
bool wildcard_match(std::string_view text, std::string_view pattern, bool nocase);

// Whole-text equality with ASCII case folded. Inline for its usual answer, a different length
// (subcommand tables are searched with it).
bool equal_nocase_bytes(std::string_view a, std::string_view b); // of two texts of one length
inline bool equal_nocase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && equal_nocase_bytes(a, b);
}

// ---------------------------------------------------------------------------------------------
// Growing text

// Dynamic string: appends the whole text when n < 1, else at most its first n bytes.
void dstr_append(std::string& holder, std::string_view text, int n = 0);
void dstr_addchar(std::string& holder, char c);
void dstr_free(std::string& holder);

// String vector: a missing entry reads as the empty text.
using StringVector = std::vector<std::string>;
// n entries, each empty with room for width bytes; nothing for n < 1.
StringVector vec_alloc(int n, int width);
// Appends copies of items; when max > 0 and the new count would exceed it, nothing changes.
// Returns the count.
int vec_append(StringVector& vector, std::span<const std::string> items, int max = 0);
// Grows the vector by k empty entries, keeping only its first max entries when max > 0. An
// empty vector, or k < 1, is left alone. Returns the count.
int vec_resize(StringVector& vector, int k, int max = 0);
// Removes the first entry equal to text, moving the last entry into its place (order is not
// kept). Returns the count.
int vec_remove(StringVector& vector, std::string_view text, bool nocase);
void vec_free(StringVector& vector);

// The accumulator for long outputs: bytes are staged in a fixed area and reach the result
// only a full area at a time.
class Buffer {
public:
    static constexpr int kDefaultSize = 8192;

    Buffer();
    explicit Buffer(int size); // a size below 1 means the default
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void addstr(std::string_view text);
    void addchar(char c);
    void flush();
    std::string take(); // everything added so far; the buffer starts again empty

    char* staging_area() { return m_staging.data(); }
    int buflen() const { return m_buflen; }
    int used() const { return m_used; }
    unsigned adds() const { return m_adds; }
    unsigned flushes() const { return m_flushes; }
    const std::string& result() const { return m_result; } // what has been flushed so far

private:
    void stage(char c);

    std::vector<char> m_staging; // buflen + 1 bytes, zero beyond used
    std::string m_result;
    int m_buflen = 0;
    int m_used = 0;
    unsigned m_adds = 0;
    unsigned m_flushes = 0;
};

// Staged append with caller-held parts: staging must hold capacity + 1 bytes.
void stage_add(std::string& result, std::string_view text, std::span<char> staging, int& used, int capacity);
void stage_flush(std::string& result, std::span<char> staging, int& used);

// Every non-overlapping occurrence of search, left to right. Nothing for an empty search.
void replaces_all_dynamic(std::string& holder, std::string_view search, std::string_view replacement);
// The same in place, only when the replacement is not longer than the search text.
void replace_all_inplace(
    std::string& text, std::string_view search, std::string_view replacement, bool nocase);

// ---------------------------------------------------------------------------------------------
// Process-level helpers

// Prints the message (unless empty) and ends the process with code.
[[noreturn]] void fatal(std::string_view message, int code);
// The runtime's heap check; prints only when the heap is damaged. Returns 0 when sound.
int checkheap(int line);
// max(n, 1) copies of fill; a fill of 0 gives the empty text.
std::string makestr(int n, char fill);

// ---------------------------------------------------------------------------------------------
// The catalogue

void strcpy_n(std::string& destination, std::string_view source, int n);
void strcat_n(std::string& destination, std::string_view source, int n);
int strlen_n(std::string_view s, int n);
char upper_char(char c);
char lower_char(char c);
bool is_space(char c); // space, tab, CR, LF

int instr(std::string_view s, std::string_view sub);
int instr_nocase(std::string_view s, std::string_view sub); // 1 for an empty sub in a non-empty s
int rinstr(std::string_view s, std::string_view sub);
int rinstr_nocase(std::string_view s, std::string_view sub);
int strchr_pos(std::string_view s, char c);
int strchr_pos_nocase(std::string_view s, char c);
int strrchr_pos(std::string_view s, char c);
int first_of(std::string_view s, std::string_view set);
int first_of_nocase(std::string_view s, std::string_view set);
int last_of(std::string_view s, std::string_view set);
int last_of_nocase(std::string_view s, std::string_view set);

int count_char(std::string_view s, char c);
// With a backslash in set, a doubled backslash in s counts once.
int count_in_set(std::string_view s, std::string_view set);
int count_in_set_nocase(std::string_view s, std::string_view set);
int balance_count(std::string_view s, char open, char close);
// The position of the close that ends the bracket s starts with; 1 when s does not start with
// open, -1 when s ends with brackets still open, -3 for an empty s.
int match_bracket(std::string_view s, char open, char close);
// The position where the running open/close count first returns to 0; 0 when it never does.
int balance_end(std::string_view s, char open, char close);

// In place. delete_left keeps the length when pad is non-zero, filling the tail with it.
void delete_left(std::string& s, int n, char pad);
void squeeze_char(std::string& s, char c); // removes every c that directly follows a c
void trim_set(std::string& s, std::string_view set);
void trim_left_set(std::string& s, std::string_view set);
void trim_right_set(std::string& s, std::string_view set);

bool all_alnum(std::string_view s); // true for the empty text
bool all_alpha(std::string_view s);
bool is_operator_start(std::string_view s); // first byte one of "+-/*%!~&|^<>?="

// Radix 2-32 with digits 0-9 then a-z; the empty text for another radix.
std::string int_to_text(std::int64_t value, int radix);
void print_repeat(char c, int n, bool newline);
// The wide text in the console's multibyte encoding (UTF-8), at most max bytes when max > 0.
std::string wide_to_ansi(std::wstring_view wide, int max = 0);
void swap32(std::int32_t& a, std::int32_t& b);

// A 256-entry membership table of bytes, so a long text is tested against a set in one pass.
struct ByteSet {
    bool member[256] = {};
    explicit ByteSet(std::string_view set, bool nocase = false)
    {
        for (char c : set) {
            member[static_cast<unsigned char>(c)] = true;
            if (nocase) {
                member[static_cast<unsigned char>(lower_char(c))] = true;
                member[static_cast<unsigned char>(upper_char(c))] = true;
            }
        }
    }
    bool has(char c) const { return member[static_cast<unsigned char>(c)]; }
};

// Whether the text holds a space or a tab: the blanks for which a list element is braced.
inline bool has_blank(std::string_view text)
{
    for (char c : text)
        if (c == ' ' || c == '\t')
            return true;
    return false;
}

// Fields between the separator bytes: always 1 + the number of separator bytes in s; empty
// fields stay as empty entries, and an empty s is one empty field.
int split_at_chars(std::string_view s, StringVector& fields, std::string_view separators);
// Fields ended by each occurrence of separator; empty ones kept only with keep_empty; the text
// after the last occurrence counts only when non-empty. 0 fields for an empty s or separator.
int split_at_text(std::string_view s, StringVector& fields, std::string_view separator, bool keep_empty);
// The words between runs of spaces and tabs (none for a blank text).
std::vector<std::string> split_blanks(std::string_view text);

} // namespace kesta
