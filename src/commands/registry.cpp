// The core command list: one place that registers every family's table.
#include "commands/registry.h"

namespace kesta {

namespace {

// In the order the families are registered.
const CommandFamily* const kFamilies[] = {
    &kVariableCommands,
    &kProcedureCommands,
    &kInterpCommands,
    &kErrorCommands,
    &kArrayCommands,
    &kExpressionCommands,
    &kArithCommands,
    &kNumericCommands,
    &kDateCommands,
    &kControlCommands,
    &kListCommands,
    &kStringCommands,
    &kOutputCommands,
    &kConsoleCommands,
    &kFileCommands,
    &kDictCommands,
    &kStackCommands,
    &kStructCommands,
    &kMemoryCommands,
    &kHttpCommands,
    &kSystemCommands,
    &kInfoCommands,
    &kShellCommands,
    &kLoadingCommands,
    &kDebugCommands,
};

} // namespace

void register_core_commands(Interp* interp, int no_exit)
{
    for (const CommandFamily* family : kFamilies) {
        for (const CommandEntry& entry : *family) {
            if (no_exit && std::string_view(entry.name) == "exit")
                continue;
            register_entry(interp, entry);
        }
    }
}

} // namespace kesta
