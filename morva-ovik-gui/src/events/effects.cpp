/*
 * Turns each effect into one write to the project memory and logs those that fail. Overload
 * resolution picks the carry_out and failure_text for the type held in the variant, so a new
 * alternative in Effect needs both overloads before the visit compiles.
 */
#include "events/effects.hpp"

#include <fmt/format.h>

#include "log/failure_log.hpp"

namespace ovik {
namespace {

CoreResult<void> carry_out(const effect::RememberRunFolder& remember, const EffectContext& context) {
    return with_memory(context, [&](MemoryConnection& memory) {
        // The connection is moved into remember_run_folder, which takes it by value and ends it on
        // return; the object left in with_memory must not be used afterwards.
        return remember_run_folder(remember.project, remember.folder, std::move(memory));
    });
}

CoreResult<void> carry_out(const effect::SaveMediaSignature& save, const EffectContext& context) {
    return with_memory(context,
                       [&](MemoryConnection& memory) { return set_media_signature(memory, save.project, save.signature); });
}

std::string failure_text(const effect::RememberRunFolder& remember) {
    return fmt::format("could not remember the run folder {} for the project {}", remember.folder.string(),
                       remember.project);
}

std::string failure_text(const effect::SaveMediaSignature& save) {
    return fmt::format("could not store the media signature for the project {}", save.project);
}

}  // namespace

void carry_out_effects(const std::vector<Effect>& effects, const EffectContext& context) {
    for (const auto& effect : effects) {
        std::visit(
            [&](const auto& one) {
                // The text is built only after a failure, from the same effect that failed.
                if (auto done = carry_out(one, context); !done) log_failure(failure_text(one), done.error());
            },
            effect);
    }
}

CoreResult<void> remember_run_folder(const std::string& project, const std::filesystem::path& folder,
                                     MemoryConnection connection) {
    return add_project_folder(connection, project, folder);
}

}  // namespace ovik
