#pragma once
// The plain shape of a worksheet's rows, read without an XML parser.
//
// Nearly every sheet writes its rows in one plain shape: <row> elements that
// hold <c> cells with <v> values, <f> formulas or <is><t> inline strings, the
// tags with ASCII names and quoted attributes of printable ASCII, the text
// printable ASCII or well-formed UTF-8.  A block of such rows is read here
// several times faster than expat reads it, and the handler is given the
// very events expat would give it (start tags with their attributes, the
// text between tags, end tags).  Anything outside that shape - another
// element, a comment, a processing instruction, CDATA, an entity or
// character reference, a tab or line break in an attribute or a carriage
// return in text (which XML would normalise), a "]" in text, a tag that is
// not well-formed, a duplicated attribute, an end tag that does not match -
// makes the scan give up: it returns false and the caller reads the block
// with expat again, from the start, whose result or error is the one that
// counts.  The scan never decides that a block is malformed, only that it is
// not plain.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::rowscan {

// What each byte may be, one look-up per byte.
enum : unsigned char { kSpace = 1, kNameStart = 2, kNameChar = 4, kPlain = 8, kPlainText = 16 };
struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            unsigned char k = 0;
            if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
                k |= kSpace;
            const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            if (start)
                k |= kNameStart;
            if (start || (c >= '0' && c <= '9') || c == '-' || c == '.')
                k |= kNameChar;
            const bool plain = c >= 0x20 && c <= 0x7E && c != '<' && c != '&';
            if (plain)
                k |= kPlain;
            // text that reads as it stands: "]" might begin "]]>", a carriage
            // return would be turned into a line feed
            if ((plain || c == '\n' || c == '\t') && c != ']')
                k |= kPlainText;
            of[c] = k;
        }
    }
};
inline constexpr ByteClasses kByteClasses{};
inline bool hasClass(char c, unsigned char k) { return kByteClasses.of[static_cast<unsigned char>(c)] & k; }

inline bool isSpace(char c) { return hasClass(c, kSpace); }
inline bool isNameStart(char c) { return hasClass(c, kNameStart); }
inline bool isNameChar(char c) { return hasClass(c, kNameChar); }
// A byte a value or attribute keeps as it stands in XML.
inline bool isPlain(char c) { return hasClass(c, kPlain); }

inline std::string_view localPart(std::string_view qname)
{
    const std::size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The attributes of one start tag, each name and value where it stands in
// the rows (a plain value reads as it stands, so none needs decoding).
struct Attribute {
    std::string_view name, value;
};
struct Attributes {
    const Attribute *begin_ = nullptr;
    int count = 0;
    const Attribute *begin() const { return begin_; }
    const Attribute *end() const { return begin_ + count; }
};

// Whether a name is the given short literal (a look at its bytes, no call).
template <std::size_t N> inline bool is(std::string_view name, const char (&literal)[N])
{
    if (name.size() != N - 1)
        return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (name[i] != literal[i])
            return false;
    return true;
}

// Handler: start(std::string_view localName, const Attributes &atts),
// end(std::string_view localName) and text(const char *, int), the events
// expat gives the .xlsx reader's handlers.
template <class Handler> class PlainRows {
public:
    explicit PlainRows(Handler &handler) : m_handler(handler) {}

    // Reads rows (the bytes between row tags, cut after a row's end tag)
    // into the handler; false as soon as they leave the plain shape.
    bool scan(std::string_view rows)
    {
        m_p = rows.data();
        m_end = rows.data() + rows.size();
        return content(0) && m_p == m_end;
    }

private:
    static constexpr int kMaxDepth = 4; // row, cell, inline string, its text
    static constexpr int kMaxAttributes = 32;
    static constexpr std::size_t kMaxTag = 64 * 1024;

    void skipSpace()
    {
        while (m_p != m_end && isSpace(*m_p))
            ++m_p;
    }

    bool name(std::string_view &out)
    {
        const char *start = m_p;
        if (m_p == m_end || !isNameStart(*m_p))
            return false;
        while (m_p != m_end && isNameChar(*m_p))
            ++m_p;
        out = std::string_view(start, std::size_t(m_p - start));
        return true;
    }

    static bool isRowElement(std::string_view local)
    {
        switch (local.size()) {
        case 1:
            return local[0] == 'c' || local[0] == 'v' || local[0] == 'f' || local[0] == 't';
        case 2:
            return is(local, "is");
        case 3:
            return is(local, "row");
        default:
            return false;
        }
    }

    // Text and elements up to an end tag ("</", left for the caller) or,
    // at depth 0, to the end of the rows.
    bool content(int depth)
    {
        for (;;) {
            if (!text())
                return false;
            if (m_p == m_end)
                return depth == 0;
            if (m_end - m_p < 2)
                return false;
            if (m_p[1] == '/')
                return depth > 0;
            if (depth == kMaxDepth || !element(depth + 1))
                return false;
        }
    }

    // At '<': one element of the rows' own kinds, its content and its end tag.
    bool element(int depth)
    {
        const char *tagStart = m_p;
        ++m_p;
        std::string_view qname;
        if (!name(qname))
            return false;
        const std::string_view local = localPart(qname);
        if (!isRowElement(local))
            return false;
        bool empty = false;
        Attributes atts;
        if (!attributes(empty, atts) || std::size_t(m_p - tagStart) > kMaxTag)
            return false;
        m_handler.start(local, atts);
        if (!empty && !(content(depth) && endTag(qname)))
            return false;
        m_handler.end(local);
        return true;
    }

    // After the name: attributes up to '>' or '/>', kept in m_atts.
    bool attributes(bool &empty, Attributes &atts)
    {
        int count = 0;
        for (;;) {
            const bool spaced = m_p != m_end && isSpace(*m_p);
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>')
                    return false;
                m_p += 2;
                empty = true;
                break;
            }
            std::string_view attr;
            if (!spaced || count == kMaxAttributes || !name(attr))
                return false;
            for (int i = 0; i < count; ++i)
                if (m_atts[std::size_t(i)].name == attr)
                    return false; // expat refuses it; let it say so
            skipSpace();
            if (m_p == m_end || *m_p != '=')
                return false;
            ++m_p;
            skipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const char quote = *m_p++;
            const char *value = m_p;
            while (m_p != m_end && *m_p != quote && isPlain(*m_p))
                ++m_p;
            if (m_p == m_end || *m_p != quote)
                return false;
            m_atts[std::size_t(count)] = {attr, std::string_view(value, std::size_t(m_p - value))};
            ++m_p;
            ++count;
        }
        atts = {m_atts.data(), count};
        return true;
    }

    // Text up to the next tag or the end, given to the handler in one
    // piece as expat gives it: printable ASCII, spaces, tabs, line feeds and
    // well-formed UTF-8 of characters XML allows.
    bool text()
    {
        const char *start = m_p;
        while (m_p != m_end && *m_p != '<') {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            if (!hasClass(char(c), kPlainText))
                return false;
            ++m_p;
        }
        if (m_p != start)
            m_handler.text(start, int(m_p - start));
        return true;
    }

    // At a byte of 0x80 or more: steps over one UTF-8 sequence of a
    // character XML allows (no overlong form, surrogate, U+FFFE, U+FFFF or
    // code point past U+10FFFF).
    bool utf8()
    {
        const auto at = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(m_p[i]); };
        const unsigned char c = at(0);
        const std::ptrdiff_t left = m_end - m_p;
        auto tail = [&](std::ptrdiff_t i) { return i < left && (at(i) & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) {
            if (!tail(1))
                return false;
            m_p += 2;
            return true;
        }
        if (c >= 0xE0 && c <= 0xEF) {
            if (!tail(1) || !tail(2))
                return false;
            const unsigned cp = (c & 0x0Fu) << 12 | (at(1) & 0x3Fu) << 6 | (at(2) & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
                return false;
            m_p += 3;
            return true;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (!tail(1) || !tail(2) || !tail(3))
                return false;
            const unsigned cp = (c & 0x07u) << 18 | (at(1) & 0x3Fu) << 12 | (at(2) & 0x3Fu) << 6 | (at(3) & 0x3Fu);
            if (cp < 0x10000 || cp > 0x10FFFF)
                return false;
            m_p += 4;
            return true;
        }
        return false;
    }

    // At "</": the end tag of qname.
    bool endTag(std::string_view qname)
    {
        m_p += 2;
        std::string_view closing;
        if (!name(closing) || closing != qname)
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != '>')
            return false;
        ++m_p;
        return true;
    }

    Handler &m_handler;
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    std::array<Attribute, kMaxAttributes> m_atts{};
};

} // namespace velmora::rowscan
