#pragma once
// Sets an environment variable for the life of the object and puts the old value back afterwards, so
// that one test's settings never reach the next.

#include <cstdlib>
#include <optional>
#include <string>

namespace wx::test {

class ScopedEnv {
public:
    // A null value removes the variable for the time being.
    ScopedEnv(const char* name, const char* value) : Name(name) {
        if (const char* old = std::getenv(name)) {
            Old = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // No value removes the variable for the time being.
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : ScopedEnv(name, value ? value->c_str() : nullptr) {}
    ~ScopedEnv() {
        if (Old) {
            setenv(Name.c_str(), Old->c_str(), 1);
        } else {
            unsetenv(Name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string Name;
    std::optional<std::string> Old;
};

} // namespace wx::test
