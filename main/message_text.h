#pragma once
// The lower layers (readers, project file, column extraction, smoothing)
// report errors as English texts built from fixed phrases: a file name, a
// line, and what was wrong.  The window shows them in the interface language
// through translateMessage(), which recognises each phrase and translates the
// pieces the text is built of.  The phrases are listed in message_text.cpp
// under the translation context "velmora::Messages".
#include <QString>

#include <exception>

namespace velmora {

// `text` in the interface language; unchanged when the interface is English
// or the text is none of the known phrases (texts already translated, file
// names and cell texts inside a phrase stay as they are).
QString translateMessage(const QString &text);

// The message of an error raised by a lower layer (or any exception), in the
// interface language.  Every handler that shows an error's text uses this.
QString errorText(const std::exception &error);

} // namespace velmora
