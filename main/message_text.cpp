/*
 * Turns a lower layer's message into text by translating its phrase, rendering its arguments and
 * substituting them in a single pass. An argument that is itself a message takes the same path
 * recursively, so its phrase is translated before it goes into the outer one. Exceptions enter
 * through errorText, which uses what() when they carry no message.
 */
#include "main/message_text.h"

#include "database/read_messages.h"
#include "numeric/numeric_messages.h"
#include "project/project_messages.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// Puts the arguments into a translated phrase in one pass, so that an
// argument holding "%1" is not taken for a placeholder.
QString fill(const QString &pattern, const QStringList &arguments)
{
    QString out;
    out.reserve(pattern.size() + 64);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Only one digit is read, so "%12" means argument 1 followed by a literal 2. The length
        // test keeps a trailing % from reading past the end.
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] >= QLatin1Char('1') &&
            pattern[i + 1] <= QLatin1Char('9')) {
            const int k = pattern[i + 1].digitValue();
            // A placeholder without an argument stays in the text: "%1 of %2" with the single
            // argument "a" gives "a of %2".
            if (k <= arguments.size()) {
                out += arguments[k - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString messageText(const Message &message)
{
    QStringList arguments;
    for (const MessageArgument &a : message.arguments())
        arguments << (a.message() ? messageText(*a.message()) : QString::fromUtf8(a.text()));
    return fill(QCoreApplication::translate(kMessageContext, message.phrase().text), arguments);
}

QString errorText(const std::exception &error)
{
    if (const Message *message = messageOf(error))
        return messageText(*message);
    return QString::fromUtf8(error.what());
}

std::vector<const MessageTemplate *> allMessageTemplates()
{
    std::vector<const MessageTemplate *> all;
    for (const auto &catalogue :
         {std::vector<const MessageTemplate *>(std::begin(kNumericMessages), std::end(kNumericMessages)),
          std::vector<const MessageTemplate *>(std::begin(kReadMessages), std::end(kReadMessages)),
          std::vector<const MessageTemplate *>(std::begin(kProjectMessages), std::end(kProjectMessages))})
        all.insert(all.end(), catalogue.begin(), catalogue.end());
    return all;
}

} // namespace velmora
