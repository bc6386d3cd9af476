#pragma once
// What the list family shares with the string family: `in`/`ni` search a list as `lsearch`
// does, `string map` is `map`, and the in-place commands of both replace variable values the
// same way.

#include "core/kesta.h"

#include <string_view>

namespace kesta {

// True when some element of the list (split as `lsearch` splits it) matches value: by glob
// pattern or byte for byte, ignoring ASCII case when asked.
bool list_contains(std::string_view list, std::string_view value, bool glob, bool nocase);

// The `map` command, also run by `string map` with the subcommand as word 0.
int kestaCommandMap(Interp* interp, int argc, char** argv, void* data);

// Replaces the value of the plain variable `var` (found under `name`) where it stands, through
// its links when it has any. `assigned` marks it assigned as an assignment does. Returns a code.
int replace_value(
    Interp* interp, Var* var, std::string_view name, std::string_view value, bool assigned = true);
// Appends to the value of the plain variable `var` in place (no copy of what is already there).
int append_value(Interp* interp, Var* var, std::string_view name, std::string_view text);

} // namespace kesta
