#pragma once

#include <stdexcept>
#include <string>

// The one error class of the system: it carries a message for the user and
// nothing else, no code to branch on.
class TCorvaneError : public std::runtime_error {
public:
    explicit TCorvaneError(const std::string& Message) : std::runtime_error(Message) {}
};
