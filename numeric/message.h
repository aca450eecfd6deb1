#pragma once
// A message of the lower layers (readers, project file, column extraction,
// least squares) as a phrase and the pieces put into it, rather than as a
// finished English text.  The window shows it in the interface language by
// translating the phrase and each nested phrase; what() of an error that
// carries one is the English text, the same for velmora-batch and the logs.
//
// Every phrase is a MessageTemplate listed in its layer's catalogue
// (numeric/numeric_messages.h, database/read_messages.h,
// project/project_messages.h), marked for lupdate under the translation
// context "velmora::Messages".  This layer is plain C++: the marker macro is
// the same one Qt defines, given here when Qt's headers are not included.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace velmora {

inline constexpr const char *kMessageContext = "velmora::Messages";

// An English phrase with the placeholders %1 .. %9.
struct MessageTemplate {
    const char *text;
};

// The catalogues are written as lists X(name, text); these make a constant
// of each entry and an array of all of them.
#define VELMORA_MESSAGE_CONSTANT(name, text) inline constexpr MessageTemplate name{text};
#define VELMORA_MESSAGE_ENTRY(name, text) &msg::name,

class Message;

// One piece of a message: a text shown as it is (a file name, a line number,
// a cell's text, the system's reason) or a nested phrase.
class MessageArgument {
public:
    MessageArgument(std::string text) : m_text(std::move(text)) {}
    MessageArgument(const char *text) : m_text(text) {}
    MessageArgument(std::string_view text) : m_text(text) {}
    template <typename N,
              std::enable_if_t<std::is_integral_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>, int> = 0>
    MessageArgument(N number) : m_text(std::to_string(number))
    {
    }
    MessageArgument(Message inner);

    // The nested phrase, or nullptr for a text shown as it is.
    const Message *message() const { return m_inner.get(); }
    // The text shown as it is; empty for a nested phrase.
    const std::string &text() const { return m_text; }
    std::string english() const;

private:
    std::string m_text;
    std::shared_ptr<const Message> m_inner;
};

class Message {
public:
    template <typename... Arguments>
    explicit Message(const MessageTemplate &phrase, Arguments &&...arguments)
        : m_phrase(&phrase), m_arguments{MessageArgument(std::forward<Arguments>(arguments))...}
    {
    }

    const MessageTemplate &phrase() const { return *m_phrase; }
    const std::vector<MessageArgument> &arguments() const { return m_arguments; }
    // The phrase with its arguments put in, nested phrases in English.
    std::string english() const;

private:
    const MessageTemplate *m_phrase;
    std::vector<MessageArgument> m_arguments;
};

inline MessageArgument::MessageArgument(Message inner) : m_inner(std::make_shared<const Message>(std::move(inner))) {}

// Puts `arguments` in place of %1 .. %9 in one pass, so that an argument
// holding "%1" is not taken for a placeholder.  A placeholder without an
// argument stays as it is.
std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string> &arguments);

// The side of an error that carries a Message.
class MessageCarrier {
public:
    virtual ~MessageCarrier() = default;
    // nullptr when the error has only its what() text.
    virtual const Message *message() const noexcept = 0;
};

// An error of the standard type Base whose what() is message.english().
template <class Base = std::runtime_error> class MessageError : public Base, public MessageCarrier {
public:
    explicit MessageError(Message message)
        : Base(message.english()), m_message(std::make_shared<const Message>(std::move(message)))
    {
    }
    const Message *message() const noexcept override { return m_message.get(); }

protected:
    // An error known only by its English text.
    struct PlainText {};
    MessageError(PlainText, const std::string &what) : Base(what) {}

private:
    std::shared_ptr<const Message> m_message;
};

// The message `error` carries, nullptr when it carries none.
inline const Message *messageOf(const std::exception &error)
{
    const auto *carrier = dynamic_cast<const MessageCarrier *>(&error);
    return carrier ? carrier->message() : nullptr;
}

} // namespace velmora
