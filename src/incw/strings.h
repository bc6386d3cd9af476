#pragma once
// Text routines shared by every layer. Positions are 1-based and 0 means not found; an empty
// text gives the documented "nothing" result. Case folding is ASCII only.

#include <string_view>

namespace kesta {

// The one glob matcher: '*' any run (the empty one too), '?' any one byte, everything else
// itself. No bracket classes and no escape character.
bool wildcard_match(std::string_view text, std::string_view pattern, bool nocase);

} // namespace kesta
