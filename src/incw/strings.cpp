#include "incw/strings.h"

#include <cctype>

namespace kesta {

namespace {

    char fold_lower(char c, bool nocase)
    {
        return nocase ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }

} // namespace

bool wildcard_match(std::string_view text, std::string_view pattern, bool nocase)
{
    size_t t = 0;
    size_t p = 0;
    auto bytes_match = [&](size_t ti, size_t pi) {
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
            if (++p == pattern.size())
                return true;
            star_pattern = p;
            star_text = t + 1;
        } else if (bytes_match(t, p)) {
            ++t;
            ++p;
        } else {
            p = star_pattern;
            t = star_text++;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace kesta
