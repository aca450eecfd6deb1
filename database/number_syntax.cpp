#include "database/number_syntax.h"

#include "numeric/cm.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace velmora {

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The syntax alone, without converting: most cells of a long table are short
// plain decimals, and deciding "is a number" for them must not cost a
// conversion.  Returns false for "not a number", true for "certainly a number
// in double's range"; sets needsConversion when only a conversion can tell
// (an exponent, or so many digits that the value may leave double's range).
bool quickSyntax(std::string_view text, char separator, bool &needsConversion)
{
    needsConversion = false;
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool seenSeparator = false;
    for (; i < e; ++i) {
        const char ch = text[i];
        if (isDigit(ch))
            ++digits;
        else if (ch == separator && !seenSeparator)
            seenSeparator = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        for (; i < e && isDigit(text[i]); ++i)
            ++expDigits;
        if (expDigits == 0)
            return false;
        needsConversion = true;
    }
    if (i != e)
        return false;
    if (digits > 300)
        needsConversion = true;
    return true;
}

std::optional<NumberSyntax> &currentSlot()
{
    static std::optional<NumberSyntax> slot;
    return slot;
}

} // namespace

bool NumberSyntax::isNumber(std::string_view text) const
{
    bool needsConversion = false;
    if (!quickSyntax(text, decimalSeparator, needsConversion))
        return false;
    if (!needsConversion)
        return true;
    double value;
    return parseNumber(text, value, decimalSeparator, decimalSeparator);
}

bool NumberSyntax::parse(std::string_view text, double &value) const
{
    return parseNumber(text, value, decimalSeparator, decimalSeparator);
}

NumberSyntax NumberSyntax::system()
{
    NumberSyntax syntax;
    const QString point = QLocale::system().decimalPoint();
    // A separator outside ASCII (or a digit, sign or blank, which no sane
    // locale uses) cannot be matched byte-wise; such users get the point.
    if (point.size() == 1) {
        const char16_t ch = point.at(0).unicode();
        if (ch > 0x20 && ch < 0x7F && !isDigit(char(ch)) && ch != '+' && ch != '-' && ch != 'e' && ch != 'E')
            syntax.decimalSeparator = char(ch);
    }
    return syntax;
}

const NumberSyntax &currentNumberSyntax()
{
    std::optional<NumberSyntax> &slot = currentSlot();
    if (!slot)
        slot = NumberSyntax::system();
    return *slot;
}

void setCurrentNumberSyntax(const NumberSyntax &syntax) { currentSlot() = syntax; }

} // namespace velmora
