/*
 * Binds reading, spending and recording known runs to the project memory of an effect context.
 * Reading and spending are handed out as functions to call later, while recording happens at once.
 */
#include "rollback/known_runs_memory.hpp"

#include <fmt/format.h>

#include "pipeline/path_text.hpp"

namespace ovik {

KnownRunsReader known_runs_reader(const EffectContext& context) {
    // The context is captured by value, because the function may outlive the reference given here.
    // The memory is reached on each call, not when the function is made.
    return [context](const FolderIdentity& run_folder, const std::vector<RunKey>& keys) {
        return with_memory_logged(context, "could not read the runs this program recorded",
                                  [&](MemoryConnection& memory) { return known_runs_in(memory, run_folder, keys); });
    };
}

KnownRunSpender known_runs_spender(const EffectContext& context) {
    return [context](const std::vector<SpentEntries>& spent) -> CoreResult<void> {
        return with_memory_logged(context, "could not note the files an undo is bringing back",
                                  [&](MemoryConnection& memory) { return spend_known_runs(memory, spent); });
    };
}

bool record_known_run(const EffectContext& context, const KnownRun& run) {
    // Only success or failure goes back to the caller.
    return with_memory_logged(context, fmt::format("could not record the run into {}", display_path(run.run_folder_path)),
                              [&](MemoryConnection& memory) { return remember_known_run(memory, run); })
        .has_value();
}

}  // namespace ovik
