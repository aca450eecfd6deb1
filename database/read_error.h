#pragma once
#include <stdexcept>
#include <string>

namespace velmora {

// A file that could not be read as a table or project.  what() is the whole
// message the user sees: the file, the line where there is one, and what was
// wrong.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user cancelled a long read; nothing was read.
class ReadCancelled : public std::runtime_error {
public:
    ReadCancelled() : std::runtime_error("cancelled") {}
};

} // namespace velmora
