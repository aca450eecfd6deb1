#pragma once
// The lower layers (readers, project file, column extraction, least squares)
// raise errors that carry a Message: an English phrase from their catalogues
// (numeric/numeric_messages.h, database/read_messages.h,
// project/project_messages.h, translation context "velmora::Messages") and
// the pieces put into it.  The window shows them in the interface language:
// the phrase and every nested phrase are translated, file names, line
// numbers, cell texts and the system's reasons are put in as they are.
#include "numeric/message.h"

#include <QString>

#include <exception>
#include <vector>

namespace velmora {

// `message` in the interface language.
QString messageText(const Message &message);

// The message of an error raised by a lower layer (or any exception), in the
// interface language; an error without a Message gives its what() as it is.
// Every handler that shows an error's text uses this.
QString errorText(const std::exception &error);

// Every phrase a lower layer can raise.
std::vector<const MessageTemplate *> allMessageTemplates();

} // namespace velmora
