#pragma once
// The parse cache: a script text mapped to the tokens the parser makes of it, so that a
// procedure or loop body run again is not tokenized again. Only tokens are kept (positions in
// the text, never substituted values), keyed by the whole text, so a changed text is never
// served an old parse. A text is taken in on its second use: a script run once costs nothing.

#include "core/parser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// The parser's state after one call of next(), with every position an offset from the start
// of the text (kNoPosition for a null pointer). A new Parser field must be added here too.
struct ScriptToken {
    static constexpr std::int32_t kNoPosition = INT32_MIN;
    std::int32_t start;
    std::int32_t end;
    std::int32_t position;
    std::int32_t subscript_start;
    std::int32_t subscript_end;
    std::int32_t subscript_length;
    std::int32_t bracket_nesting;
    std::int8_t type;
    std::int8_t in_quotes;
    std::int8_t has_subscript;
    std::int8_t failed; // next() reported a parse error here; the last token
    std::int8_t full; // the evaluator reads more than the token's type and text: restore it all
};

struct ParsedScript {
    std::string text; // the key
    std::int32_t limit = 0; // where the parser stops: the text's first NUL, or its end
    std::vector<ScriptToken> tokens; // up to PT_EOF or the failed token
};

// The cached parse of `text`, or null (caches off, first sight, or too long to keep).
std::shared_ptr<const ParsedScript> cached_script(std::string_view text);

void restore_parser_state(Parser& p, const ScriptToken& token, const char* text);

// Replays a token into `p` (whose text is a copy of the script's key). Returns what next()
// returned: 0, or 1 for a parse error. A plain token sets only the type and the token's span:
// the evaluator reads nothing else of it (variables, brackets, "{*}" and errors restore all).
inline int restore_token(Parser& p, const ScriptToken& token, const char* text)
{
    if (token.full) {
        restore_parser_state(p, token, text);
        return token.failed;
    }
    p.type = token.type;
    p.start = text + token.start;
    p.end = text + token.end;
    return 0;
}
// Sets `p` up over `text` as init() would, without looking for the NUL again.
void init_from_cache(Parser& p, const ParsedScript& script, const char* text);

// Switched off by KESTA_NO_CACHE in the environment; switching clears it.
void set_script_cache(bool enabled);
bool script_cache_enabled();
void clear_script_cache();
struct ScriptCacheStats {
    std::size_t scripts = 0;
    std::size_t bytes = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};
ScriptCacheStats script_cache_stats();

} // namespace kesta
