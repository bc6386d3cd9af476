#pragma once
// Every command family exports one table; the core command list registers them all.

#include "core/kesta.h"

#include <span>

namespace kesta {

using CommandFamily = std::span<const CommandEntry>;

// Defined in src/commands/<family>.cpp, one per family.
extern const CommandFamily kVariableCommands;
extern const CommandFamily kProcedureCommands;
extern const CommandFamily kInterpCommands;
extern const CommandFamily kErrorCommands;
extern const CommandFamily kArrayCommands;
extern const CommandFamily kExpressionCommands;
extern const CommandFamily kArithCommands;
extern const CommandFamily kNumericCommands;
extern const CommandFamily kDateCommands;
extern const CommandFamily kControlCommands;
extern const CommandFamily kListCommands;
extern const CommandFamily kStringCommands;
extern const CommandFamily kOutputCommands;
extern const CommandFamily kConsoleCommands;
extern const CommandFamily kFileCommands;
extern const CommandFamily kDictCommands;
extern const CommandFamily kStackCommands;
extern const CommandFamily kStructCommands;
extern const CommandFamily kMemoryCommands;
extern const CommandFamily kHttpCommands;
extern const CommandFamily kSystemCommands;
extern const CommandFamily kInfoCommands;
extern const CommandFamily kShellCommands;
extern const CommandFamily kLoadingCommands;
extern const CommandFamily kDebugCommands;
// Fills the dictionary variable `name` from the pairs of `value` (set after a dict result).
int fill_dictionary(Interp* interp, const char* command, std::string_view name, const Value& value);

} // namespace kesta
