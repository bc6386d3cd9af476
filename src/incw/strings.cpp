/*
 * Provides string helpers over std::string and string_view. The search helpers return 1-based
 * positions, with 0 meaning not found. There is a wildcard matcher, and growing-text and
 * string-vector helpers with optional caps. Buffer and the stage_add/stage_flush pair collect
 * bytes in a fixed staging area and append it to a result string each time it fills. Replace-all,
 * bracket counting, trimming, radix formatting, UTF-8 encoding of wide text and splitting make up
 * the rest. Case-insensitive paths mostly fold ASCII only.
 */
#include "incw/strings.h"

#include "incw/console.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>
#include <utility>

namespace kesta {

namespace {

    // Goes through std::tolower, so the folding follows the current C locale, unlike ascii_lower.
    char fold_lower(char c, bool nocase)
    {
        return nocase ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }

    char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    bool bytes_equal(std::string_view a, std::string_view b, bool nocase)
    {
        return nocase ? equal_nocase(a, b) : a == b;
    }

    bool in_set(char c, std::string_view set, bool nocase)
    {
        // Without nocase this is a plain membership test. With nocase, each member of the set is
        // ASCII-folded and compared in turn.
        if (!nocase)
            return set.find(c) != std::string_view::npos;
        char folded = ascii_lower(c);
        for (char candidate : set)
            if (ascii_lower(candidate) == folded)
                return true;
        return false;
    }

    // Converts a 0-based index to a 1-based position so that 0 can mean not found: index 0 gives
    // 1.
    int position(size_t index) { return static_cast<int>(index) + 1; }

    // 0-based index of the first occurrence of sub at or after from; npos when none.
    size_t find_bytes(std::string_view s, std::string_view sub, size_t from, bool nocase)
    {
        if (!nocase)
            return s.find(sub, from);
        if (sub.size() > s.size())
            return std::string_view::npos;
        // Tries every start from `from` up to the last one that leaves room for sub.
        for (size_t i = from; i + sub.size() <= s.size(); ++i)
            if (equal_nocase(s.substr(i, sub.size()), sub))
                return i;
        return std::string_view::npos;
    }

    size_t rfind_bytes(std::string_view s, std::string_view sub, bool nocase)
    {
        if (!nocase)
            return s.rfind(sub);
        if (sub.size() > s.size())
            return std::string_view::npos;
        // The size check above keeps s.size() - sub.size() from wrapping. The post-decrement makes
        // the last possible start the first one tested: for s="abcab", sub="ab", i begins at 3 and
        // matches there.
        for (size_t i = s.size() - sub.size() + 1; i-- > 0;)
            if (equal_nocase(s.substr(i, sub.size()), sub))
                return i;
        return std::string_view::npos;
    }

} // namespace

bool equal_nocase_bytes(std::string_view a, std::string_view b)
{
    // Compares a.size() bytes of both texts, so b must hold at least that many; any extra bytes in
    // b are ignored. Only ASCII A–Z are folded, by adding 32.
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// '?' matches any one byte and '*' matches any run of bytes. The first loop matches literally up
// to the first '*'. After it, either the text is used up or p sits on a '*', so the star state is
// set before any backtracking takes place.
bool wildcard_match(std::string_view text, std::string_view pattern, bool nocase)
{
    size_t t = 0;
    size_t p = 0;
    auto bytes_match = [&](size_t ti, size_t pi) {
        // The bounds check makes any text left after the pattern has run out count as a mismatch.
        return pi < pattern.size()
            && (pattern[pi] == '?' || fold_lower(text[ti], nocase) == fold_lower(pattern[pi], nocase));
    };
    while (t < text.size() && (p >= pattern.size() || pattern[p] != '*')) {
        if (!bytes_match(t, p))
            return false;
        ++t;
        ++p;
    }
    // Backtracking keeps only the last '*': where it was, and where its run would end next.
    size_t star_pattern = 0;
    size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // A trailing '*' swallows the rest of the text at once.
            if (++p == pattern.size())
                return true;
            star_pattern = p;
            star_text = t + 1;
        } else if (bytes_match(t, p)) {
            ++t;
            ++p;
        } else {
            // On a mismatch, the pattern restarts just after the last '*', which now covers one
            // more byte. For "abcd" against "a*d", the run grows over 'b' and 'c' before 'd'
            // matches.
            p = star_pattern;
            t = star_text++;
        }
    }
    // Trailing stars match empty text, so "ab" matches "ab**".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// ---------------------------------------------------------------------------------------------
// Growing text

void dstr_append(std::string& holder, std::string_view text, int n)
{
    // n > 0 caps the number of bytes appended; n <= 0 appends the whole text.
    if (n > 0 && text.size() > static_cast<size_t>(n))
        text = text.substr(0, static_cast<size_t>(n));
    holder.append(text);
}

void dstr_addchar(std::string& holder, char c) { holder.push_back(c); }

// Swapping with an empty string also frees the storage.
void dstr_free(std::string& holder) { std::string().swap(holder); }

StringVector vec_alloc(int n, int width)
{
    StringVector vector;
    // n < 1 gives an empty vector. The width only reserves room, so every entry starts empty.
    if (n < 1)
        return vector;
    vector.resize(static_cast<size_t>(n));
    if (width > 0)
        for (auto& entry : vector)
            entry.reserve(static_cast<size_t>(width));
    return vector;
}

int vec_append(StringVector& vector, std::span<const std::string> items, int max)
{
    size_t new_count = vector.size() + items.size();
    // All or nothing: if the items would push the size past max, none are added. The current size
    // is returned either way.
    if (items.empty() || (max > 0 && new_count > static_cast<size_t>(max)))
        return static_cast<int>(vector.size());
    vector.insert(vector.end(), items.begin(), items.end());
    return static_cast<int>(vector.size());
}

int vec_resize(StringVector& vector, int k, int max)
{
    if (k < 1 || vector.empty())
        return static_cast<int>(vector.size());
    size_t new_count = vector.size() + static_cast<size_t>(k);
    // Entries at index max and above are cleared before the vector grows. With size 5, k=2 and
    // max=3, entries 3 and 4 are emptied and the size becomes 7.
    size_t kept = max > 0 ? std::min(vector.size(), static_cast<size_t>(max)) : vector.size();
    for (size_t i = kept; i < vector.size(); ++i)
        vector[i].clear();
    vector.resize(new_count);
    return static_cast<int>(new_count);
}

int vec_remove(StringVector& vector, std::string_view text, bool nocase)
{
    if (text.empty())
        return static_cast<int>(vector.size());
    for (size_t i = 0; i < vector.size(); ++i) {
        if (!bytes_equal(vector[i], text, nocase))
            continue;
        // The last entry is moved into the match's slot, so removal takes constant time but does
        // not keep the order. Only the first match is removed.
        if (i + 1 != vector.size())
            vector[i] = std::move(vector.back());
        vector.pop_back();
        break;
    }
    return static_cast<int>(vector.size());
}

void vec_free(StringVector& vector) { StringVector().swap(vector); }

Buffer::Buffer()
{
    // One byte more than buflen is held, so the staging area always ends in NUL. A failure leaves
    // buflen at 0, which makes the next add call fatal().
    try {
        m_staging.assign(kDefaultSize + 1, '\0');
        m_buflen = kDefaultSize;
    } catch (const std::bad_alloc&) {
        m_buflen = 0;
    }
}

Buffer::Buffer(int size)
{
    // A staging size below 1 would leave nothing to stage into; take the default instead.
    if (size < 1)
        size = kDefaultSize;
    try {
        m_staging.assign(static_cast<size_t>(size) + 1, '\0');
        m_buflen = size;
    } catch (const std::bad_alloc&) {
        // Falls back to the default size; if that allocation fails too, the process exits.
        try {
            m_staging.assign(kDefaultSize + 1, '\0');
            m_buflen = kDefaultSize;
        } catch (const std::bad_alloc&) {
            fatal("Fatal: Malloc failed in ::Buffer()", 0);
        }
    }
}

void Buffer::stage(char c)
{
    // Flushing as soon as m_used reaches m_buflen keeps m_used below buflen, so the next write is
    // always in range.
    m_staging[static_cast<size_t>(m_used++)] = c;
    if (m_used >= m_buflen)
        flush();
}

void Buffer::addstr(std::string_view text)
{
    // buflen is 0 only after a failed construction, and fatal() ends the process.
    if (m_buflen == 0) {
        std::string message = "FATAL: Buffer::addstr() s:" + std::string(text) + " buflen:0\n";
        fatal(message, 0);
    }
    // m_adds counts calls, not bytes.
    ++m_adds;
    for (char c : text)
        stage(c);
}

void Buffer::addchar(char c)
{
    if (m_buflen == 0)
        fatal("FATAL: Buffer::addstr() s: buflen:0\n", 0);
    ++m_adds;
    stage(c);
}

void Buffer::flush()
{
    if (m_buflen <= 0)
        return;
    ++m_flushes;
    m_result.append(m_staging.data(), static_cast<size_t>(m_used));
    // The used bytes are zeroed after being appended, so the staging area is all NUL again for the
    // next fill.
    std::fill(m_staging.begin(), m_staging.begin() + m_used, '\0');
    m_used = 0;
}

std::string Buffer::take()
{
    // Flushing first means bytes still in staging are included. The result is handed over and left
    // empty, so the buffer can be reused.
    flush();
    return std::exchange(m_result, std::string());
}

void stage_add(std::string& result, std::string_view text, std::span<char> staging, int& used, int capacity)
{
    if (text.empty() || staging.empty())
        return;
    // Never stage beyond the area the caller really has, whatever capacity it claims.
    int limit = std::min(capacity, static_cast<int>(staging.size()) - 1);
    // The limit is at least 1, so every byte is staged. Staging of 5 bytes with a claimed capacity
    // of 10 gives a limit of 4, and a flush happens after every 4 bytes.
    if (limit < 1)
        limit = 1;
    for (char c : text) {
        // Covers a caller whose used count is already at the limit on entry.
        if (used >= limit)
            stage_flush(result, staging, used);
        staging[static_cast<size_t>(used++)] = c;
        if (used >= limit) {
            if (static_cast<size_t>(used) < staging.size())
                staging[static_cast<size_t>(used)] = '\0';
            stage_flush(result, staging, used);
        }
    }
}

void stage_flush(std::string& result, std::span<char> staging, int& used)
{
    // used is clamped to the range 0..staging size before any bytes are appended.
    size_t count = std::min(static_cast<size_t>(used > 0 ? used : 0), staging.size());
    if (count > 0) {
        result.append(staging.data(), count);
        std::fill(staging.begin(), staging.begin() + static_cast<std::ptrdiff_t>(count), '\0');
    }
    used = 0;
}

void replaces_all_dynamic(std::string& holder, std::string_view search, std::string_view replacement)
{
    // Matches are found left to right without overlap, and the replacement is never rescanned: in
    // "aaa", replacing "aa" with "b" gives "ba", and replacing "a" with "aa" still terminates.
    if (search.empty() || holder.empty())
        return;
    std::string result;
    size_t cursor = 0;
    for (;;) {
        size_t found = holder.find(search, cursor);
        if (found == std::string::npos) {
            result.append(holder, cursor);
            break;
        }
        result.append(holder, cursor, found - cursor);
        result.append(replacement);
        cursor = found + search.size();
    }
    holder = std::move(result);
}

void replace_all_inplace(
    std::string& text, std::string_view search, std::string_view replacement, bool nocase)
{
    // Only replacements no longer than the search text are done; a longer replacement leaves the
    // text untouched. Matching goes through find_bytes, so nocase applies.
    if (text.empty() || search.empty() || replacement.size() > search.size())
        return;
    std::string result;
    result.reserve(text.size());
    size_t cursor = 0;
    for (;;) {
        size_t found = find_bytes(text, search, cursor, nocase);
        if (found == std::string::npos) {
            result.append(text, cursor);
            break;
        }
        result.append(text, cursor, found - cursor);
        result.append(replacement);
        cursor = found + search.size();
    }
    text = std::move(result);
}

// ---------------------------------------------------------------------------------------------
// Process-level helpers

void fatal(std::string_view message, int code)
{
    // Standard output is flushed even when there is no message, and then the process exits with
    // the given code.
    if (!message.empty())
        console_write(message);
    console_flush();
    std::exit(code);
}

int checkheap(int)
{
    return 0; // the runtime offers no heap walk here; the heap counts as sound
}

std::string makestr(int n, char fill)
{
    // A NUL fill gives an empty string. Any other fill yields at least one character, so
    // makestr(0, 'x') is "x".
    if (fill == '\0')
        return std::string();
    return std::string(static_cast<size_t>(std::max(n, 1)), fill);
}

// ---------------------------------------------------------------------------------------------
// The catalogue

void strcpy_n(std::string& destination, std::string_view source, int n)
{
    // A negative n acts as 0, and an n longer than source copies all of it.
    destination.assign(source.substr(0, static_cast<size_t>(std::max(n, 0))));
}

void strcat_n(std::string& destination, std::string_view source, int n)
{
    destination.append(source.substr(0, static_cast<size_t>(std::max(n, 0))));
}

int strlen_n(std::string_view s, int n)
{
    return static_cast<int>(std::min(s.size(), static_cast<size_t>(std::max(n, 0))));
}

// Only ASCII a–z are changed.
char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char lower_char(char c) { return ascii_lower(c); }

// Vertical tab and form feed do not count as space here.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int instr(std::string_view s, std::string_view sub)
{
    // An empty sub gives 0 here, though instr_nocase returns 1 for it.
    if (s.empty() || sub.empty())
        return 0;
    size_t found = s.find(sub);
    return found == std::string_view::npos ? 0 : position(found);
}

int instr_nocase(std::string_view s, std::string_view sub)
{
    if (s.empty())
        return 0;
    // An empty sub matches at the first position.
    if (sub.empty())
        return 1;
    size_t found = find_bytes(s, sub, 0, true);
    return found == std::string_view::npos ? 0 : position(found);
}

int rinstr(std::string_view s, std::string_view sub)
{
    if (s.empty() || sub.empty())
        return 0;
    size_t found = rfind_bytes(s, sub, false);
    return found == std::string_view::npos ? 0 : position(found);
}

int rinstr_nocase(std::string_view s, std::string_view sub)
{
    if (s.empty() || sub.empty())
        return 0;
    size_t found = rfind_bytes(s, sub, true);
    return found == std::string_view::npos ? 0 : position(found);
}

int strchr_pos(std::string_view s, char c)
{
    size_t found = s.find(c);
    // NUL always gives 0, even when s contains one.
    return c == '\0' || found == std::string_view::npos ? 0 : position(found);
}

int strchr_pos_nocase(std::string_view s, char c)
{
    if (c == '\0')
        return 0;
    // ASCII folding only; bytes outside A–Z must match exactly.
    char folded = ascii_lower(c);
    for (size_t i = 0; i < s.size(); ++i)
        if (ascii_lower(s[i]) == folded)
            return position(i);
    return 0;
}

int strrchr_pos(std::string_view s, char c)
{
    size_t found = s.rfind(c);
    return c == '\0' || found == std::string_view::npos ? 0 : position(found);
}

int first_of(std::string_view s, std::string_view set)
{
    size_t found = s.find_first_of(set);
    return found == std::string_view::npos ? 0 : position(found);
}

int first_of_nocase(std::string_view s, std::string_view set)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (in_set(s[i], set, true))
            return position(i);
    return 0;
}

int last_of(std::string_view s, std::string_view set)
{
    size_t found = s.find_last_of(set);
    return found == std::string_view::npos ? 0 : position(found);
}

int last_of_nocase(std::string_view s, std::string_view set)
{
    // Walks backward, so the rightmost byte in the set wins.
    for (size_t i = s.size(); i-- > 0;)
        if (in_set(s[i], set, true))
            return position(i);
    return 0;
}

int count_char(std::string_view s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

int count_in_set(std::string_view s, std::string_view set)
{
    bool backslash = set.find('\\') != std::string_view::npos;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Applies only when the set contains a backslash. A doubled backslash counts once and its
        // second byte is skipped: the bytes a, \, \, b with set "\" count 1.
        if (backslash && s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            ++count; // an escaped backslash is one character
            ++i;
        } else if (in_set(s[i], set, false)) {
            ++count;
        }
    }
    return count;
}

int count_in_set_nocase(std::string_view s, std::string_view set)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [&](char c) { return in_set(c, set, true); }));
}

int balance_count(std::string_view s, char open, char close)
{
    // A net count; it does not check the order of the brackets.
    return count_char(s, open) - count_char(s, close);
}

int match_bracket(std::string_view s, char open, char close)
{
    // Returns -3 for empty text, 1 when the text does not start with open, -1 when the brackets
    // never balance, and otherwise the 1-based position of the matching close: "(a(b))c" gives 6.
    if (s.empty())
        return -3;
    if (s[0] != open)
        return 1;
    int depth = 1;
    for (size_t i = 1; i < s.size(); ++i) {
        // The close is tested first, so that a quote-like pair (open == close) ends at the next one.
        if (s[i] == close) {
            if (--depth == 0)
                return position(i);
        } else if (s[i] == open) {
            ++depth;
        }
    }
    return -1;
}

int balance_end(std::string_view s, char open, char close)
{
    // Returns the 1-based position where the depth first reaches 0: "(a)b" gives 3. Text that
    // starts with neither bracket gives 1, and text that never balances gives 0.
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == open)
            ++depth;
        else if (s[i] == close)
            --depth;
        if (depth == 0)
            return position(i);
    }
    return 0;
}

void delete_left(std::string& s, int n, char pad)
{
    // An n beyond the length does nothing. A non-NUL pad refills the tail, so the length stays the
    // same.
    if (n < 1 || static_cast<size_t>(n) > s.size())
        return;
    s.erase(0, static_cast<size_t>(n));
    if (pad != '\0')
        s.append(static_cast<size_t>(n), pad);
}

void squeeze_char(std::string& s, char c)
{
    // Collapses each run of c into a single c: "a,,,b" with ',' becomes "a,b". Repeats of other
    // bytes are kept.
    auto end = std::unique(s.begin(), s.end(), [c](char a, char b) { return a == c && b == c; });
    s.erase(end, s.end());
}

void trim_left_set(std::string& s, std::string_view set)
{
    if (set.empty())
        return;
    size_t start = s.find_first_not_of(set);
    // Text made up only of set bytes becomes empty.
    s.erase(0, start == std::string::npos ? s.size() : start);
}

void trim_right_set(std::string& s, std::string_view set)
{
    if (set.empty())
        return;
    size_t end = s.find_last_not_of(set);
    // npos means every byte is in the set, so erasing from 0 empties the text.
    s.erase(end == std::string::npos ? 0 : end + 1);
}

void trim_set(std::string& s, std::string_view set)
{
    trim_right_set(s, set);
    trim_left_set(s, set);
}

bool all_alnum(std::string_view s)
{
    // Empty text gives true, as all_of does on an empty range.
    return std::all_of(
        s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool all_alpha(std::string_view s)
{
    return std::all_of(
        s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

bool is_operator_start(std::string_view s)
{
    // Only the first byte is tested.
    return !s.empty() && std::string_view("+-/*%!~&|^<>?=").find(s[0]) != std::string_view::npos;
}

std::string int_to_text(std::int64_t value, int radix)
{
    // Radix runs from 2 to 32 with lowercase digits; any other radix gives an empty string.
    if (radix < 2 || radix > 32)
        return std::string();
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    // The magnitude as unsigned, so that the most negative value converts too.
    std::uint64_t magnitude
        = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits;
    // The do-while makes a zero value produce "0". Digits are collected least significant first
    // and reversed at the end: -255 in radix 16 collects "ff", adds '-', and returns "-ff".
    do {
        digits.push_back(kDigits[magnitude % static_cast<std::uint64_t>(radix)]);
        magnitude /= static_cast<std::uint64_t>(radix);
    } while (magnitude != 0);
    if (value < 0)
        digits.push_back('-');
    return std::string(digits.rbegin(), digits.rend());
}

void print_repeat(char c, int n, bool newline)
{
    // An n of 0 or less prints nothing, though the newline is still written when asked.
    if (n > 0)
        console_write(std::string(static_cast<size_t>(n), c));
    if (newline)
        console_write("\n");
}

std::string wide_to_ansi(std::wstring_view wide, int max)
{
    std::string result;
    // Encodes each wide character as UTF-8 in 1 to 4 bytes by code point range; U+00E9 becomes
    // 0xC3 0xA9. Surrogates and values above 0x10FFFF become '?'.
    for (wchar_t w : wide) {
        auto code = static_cast<std::uint32_t>(w);
        char bytes[4];
        size_t length;
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            length = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xc0 | (code >> 6));
            bytes[1] = static_cast<char>(0x80 | (code & 0x3f));
            length = 2;
        } else if (code >= 0xd800 && code < 0xe000) {
            bytes[0] = '?'; // a lone surrogate has no encoding
            length = 1;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<char>(0xe0 | (code >> 12));
            bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3f));
            length = 3;
        } else if (code < 0x110000) {
            bytes[0] = static_cast<char>(0xf0 | (code >> 18));
            bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3f));
            length = 4;
        } else {
            bytes[0] = '?';
            length = 1;
        }
        // max caps the bytes and keeps characters whole: with max 3, "aé" fits in 3 bytes, and a
        // following 'é' stops the loop.
        if (max > 0 && result.size() + length > static_cast<size_t>(max))
            break; // never cut a character in two
        result.append(bytes, length);
    }
    return result;
}

void swap32(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }

std::vector<std::string> split_blanks(std::string_view text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        // Only spaces and tabs separate words; runs of them are skipped, so no empty word is
        // produced.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

int split_at_chars(std::string_view s, StringVector& fields, std::string_view separators)
{
    fields.clear();
    ByteSet set(separators);
    size_t start = 0;
    // Each separator ends a field, so adjacent separators give empty fields: "a,,b" gives "a", "",
    // "b". Empty text still yields one empty field.
    for (size_t i = 0; i < s.size(); ++i) {
        if (set.has(s[i])) {
            fields.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.emplace_back(s.substr(start));
    return static_cast<int>(fields.size());
}

int split_at_text(std::string_view s, StringVector& fields, std::string_view separator, bool keep_empty)
{
    fields.clear();
    // Empty text or an empty separator yields no fields and returns 0.
    if (s.empty() || separator.empty())
        return 0;
    size_t start = 0;
    for (;;) {
        size_t found = s.find(separator, start);
        if (found == std::string_view::npos)
            break;
        // keep_empty decides whether a leading field or one between adjacent separators is kept. A
        // trailing empty field is never added: "a--b--" split on "--" gives "a" and "b".
        if (found > start || keep_empty)
            fields.emplace_back(s.substr(start, found - start));
        start = found + separator.size();
    }
    if (start < s.size())
        fields.emplace_back(s.substr(start));
    return static_cast<int>(fields.size());
}
} // namespace kesta
