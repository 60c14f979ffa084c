#pragma once

// What the reducer asks of the world besides the state, as plain data: the reducer itself does no
// I/O, so that it can be tested on a state alone. carry_out_effects does the work, in order, and
// logs each failure: none of them is shown to the user, because nothing on screen depends on them.

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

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

// What effects (and the reads the reducer is given) reach the world through: one object for the
// whole run, so that a test can hand in another project memory.
struct EffectContext {
    std::function<CoreResult<MemoryConnection>()> open_memory = [] { return ovik::open_memory(); };
};

// Carries out each effect in order, each on a connection of its own; a failure is logged and the
// next effect still runs.
void carry_out_effects(const std::vector<Effect>& effects, const EffectContext& context);

// Remembers the folder for the project and closes the connection.
CoreResult<void> remember_run_folder(const std::string& project, const std::filesystem::path& folder,
                                     MemoryConnection connection);

}  // namespace ovik
