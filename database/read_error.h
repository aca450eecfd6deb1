#pragma once
#include "numeric/message.h"

#include <stdexcept>
#include <string>

namespace velmora {

// A file that could not be read as a table or project.  Its message names
// the file, the line where there is one, and what was wrong; what() is that
// message in English (the phrases are in database/read_messages.h).
class ReadError : public MessageError<> {
public:
    using MessageError::MessageError;
};

// The user cancelled a long read; nothing was read.
class ReadCancelled : public std::runtime_error {
public:
    ReadCancelled() : std::runtime_error("cancelled") {}
};

} // namespace velmora
