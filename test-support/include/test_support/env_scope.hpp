#pragma once

// Environment variables set or cleared for one test, each put back as it was when the scope ends.

#include <map>
#include <optional>
#include <string>

namespace ovik::testing {

class EnvScope {
public:
    EnvScope() = default;
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;
    ~EnvScope();

    // Sets the variable, or clears it when `value` is nothing. The value to restore is the one the
    // variable had before the scope first touched it.
    void set(const std::string& name, const std::optional<std::string>& value);
    void unset(const std::string& name) { set(name, std::nullopt); }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace ovik::testing
