/*
 * Renders a Message as English from the inside out: nested phrases become text by recursion, then
 * go into the outer phrase.
 */
#include "numeric/message.h"

namespace velmora {

std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string> &arguments)
{
    std::string out;
    out.reserve(pattern.size() + 64);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Only one digit is read, so %10 means %1 followed by a literal 0; %0 and a final % are
        // copied unchanged.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t k = std::size_t(pattern[i + 1] - '0');
            if (k <= arguments.size()) {
                out += arguments[k - 1];
                // With the loop's own increment this skips both characters.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string MessageArgument::english() const { return m_inner ? m_inner->english() : m_text; }

std::string Message::english() const
{
    std::vector<std::string> texts;
    texts.reserve(m_arguments.size());
    for (const MessageArgument &a : m_arguments)
        texts.push_back(a.english());
    return fillPlaceholders(m_phrase->text, texts);
}

} // namespace velmora
