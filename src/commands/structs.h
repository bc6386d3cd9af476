#pragma once
// Structs and raw memory: what other families need from them.

#include "core/kesta.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kesta {

// Removes the struct variable `var` (found under `name`): its members, its block, then the
// variable itself.
void remove_struct(Interp* interp, std::string_view name, Var* var);

// The variable record under `name` that a read reaches (links followed), shared; null when
// there is none or it is an array element's link.
std::shared_ptr<Var> find_var_shared(Interp* interp, std::string_view name);

// An address word: a number, or the name of a variable (a plain one, a pointer, a struct or a
// member) whose value is one. False when it is not a number above 0; `shown` is then the number
// read, for the message.
bool read_address(Interp* interp, std::string_view word, std::uint64_t& address, long& shown);

} // namespace kesta
