#pragma once

// What the reducer asks of the world besides the state, as plain data: the reducer itself does no
// I/O, so that it can be tested on a state alone. carry_out_effects does the work, in order, and
// logs each failure: none of them is shown to the user, because nothing on screen depends on them.
// The context the effects reach the project memory through is the one road to it: the controller's
// actions and the jobs take the same one.

#include <filesystem>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "log/failure_log.hpp"
#include "memory/mod.hpp"

namespace ovik {

namespace effect {
// Remember the folder of a run for the project, so that the project's history lists it: when the
// run starts, and again when it has finished.
struct RememberRunFolder {
    std::string project;
    std::filesystem::path folder;
    bool operator==(const RememberRunFolder&) const = default;
};
// Store the media signature of the project's last run, for the new-media check of later scans.
struct SaveMediaSignature {
    std::string project;
    std::string signature;
    bool operator==(const SaveMediaSignature&) const = default;
};
}  // namespace effect

using Effect = std::variant<effect::RememberRunFolder, effect::SaveMediaSignature>;

// What the effects, the reads the reducer is given, the controller's actions and the jobs reach the
// project memory through: one object for the whole run, so that a test can hand in another project
// memory (one that fails, say). Jobs get a copy: opening must be safe on any thread.
struct EffectContext {
    std::function<CoreResult<MemoryConnection>()> open_memory = [] { return ovik::open_memory(); };
};

// Runs one memory operation on a connection of its own, closed when it returns; a connection that
// cannot be opened is the operation's failure.
template <class Operation>
auto with_memory(const EffectContext& context, Operation&& operation)
    -> decltype(operation(std::declval<MemoryConnection&>())) {
    auto memory = context.open_memory();
    if (!memory) return std::unexpected(std::move(memory.error()));
    return operation(*memory);
}

// The same for a read or a write whose failure the user is not told of: the failure is logged as
// "{what}: {reason}" and returned, so that the caller can still fall back.
template <class Operation>
auto with_memory_logged(const EffectContext& context, std::string_view what, Operation&& operation) {
    auto result = with_memory(context, std::forward<Operation>(operation));
    if (!result) log_failure(what, result.error());
    return result;
}

// Carries out each effect in order, each on a connection of its own; a failure is logged and the
// next effect still runs.
void carry_out_effects(const std::vector<Effect>& effects, const EffectContext& context);

// Remembers the folder for the project and closes the connection.
CoreResult<void> remember_run_folder(const std::string& project, const std::filesystem::path& folder,
                                     MemoryConnection connection);

}  // namespace ovik
