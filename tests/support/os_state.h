#pragma once
// Process-wide state that tests must leave as they found it: the message queue and environment variables.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "os/messages.h"

// Empties the queue, the quit and paint requests included; gives what was taken.
inline std::vector<Message> DrainQueue() {
    std::vector<Message> taken;
    Message message;
    while (PeekMessage(&message)) taken.push_back(message);
    return taken;
}

// Sets (or, given null, removes) an environment variable for the lifetime of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* previous = std::getenv(name)) previous_ = previous;
        Set(value);
    }
    ~ScopedVariable() { Set(previous_ ? previous_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const char* value) const {
        if (value != nullptr) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> previous_;
};
