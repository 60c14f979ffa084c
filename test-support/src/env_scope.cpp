/*
 * Saves a variable's value before changing it through put, which the destructor uses again to
 * restore each one.
 */
#include "test_support/env_scope.hpp"

#include <cstdlib>

namespace ovik::testing {
namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}

}  // namespace

EnvScope::~EnvScope() {
    for (const auto& [name, value] : saved_) put(name, value);
}

void EnvScope::set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first call saves: with "a" set outside, setting "b" and then "c" still restores
    // "a".
    if (!saved_.contains(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    put(name, value);
}

}  // namespace ovik::testing
