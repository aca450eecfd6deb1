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
    const char *p = text.data();
    const char *e = p + text.size();
    while (p < e && isBlank(*p))
        ++p;
    while (e > p && isBlank(e[-1]))
        --e;
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    const char *digits = p;
    while (p < e && isDigit(*p))
        ++p;
    std::size_t count = std::size_t(p - digits);
    if (p < e && *p == separator) {
        digits = ++p;
        while (p < e && isDigit(*p))
            ++p;
        count += std::size_t(p - digits);
    }
    if (count == 0)
        return false;
    if (p == e) {
        needsConversion = count > 300;
        return true;
    }
    if (*p != 'e' && *p != 'E')
        return false;
    ++p;
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    if (p == e)
        return false;
    while (p < e && isDigit(*p))
        ++p;
    needsConversion = true;
    return p == e;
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

NumberSyntax NumberSyntax::system() { return fromLocale(QLocale::system()); }

NumberSyntax NumberSyntax::fromLocale(const QLocale &locale)
{
    NumberSyntax syntax;
    const QString point = locale.decimalPoint();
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
