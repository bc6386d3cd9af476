#pragma once
// Every command family exports one table; the core command list registers them all.

#include "core/kesta.h"

#include <span>

namespace kesta {

using CommandFamily = std::span<const CommandEntry>;

// Defined in src/commands/<family>.cpp, one per family.
extern const CommandFamily kVariableCommands;
extern const CommandFamily kProcedureCommands;

} // namespace kesta
