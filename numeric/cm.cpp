#include "numeric/cm.h"

#include "kvt/kvt.h"
#include "numeric/numeric_messages.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace velmora {

InvalidNumberError::InvalidNumberError(const std::string &cellText)
    : MessageError(Message(msg::NotAFloatingPointValue, cellText)), m_cellText(cellText)
{
}

InvalidNumberError::InvalidNumberError(const std::string &cellText, const std::string &columnName, std::size_t row)
    : MessageError(columnName.empty() ? Message(msg::NotAFloatingPointValueInRow, cellText, row)
                                      : Message(msg::NotAFloatingPointValueInCell, cellText, columnName, row)),
      m_cellText(cellText), m_row(row)
{
}

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The decimal order of magnitude of a number text from_chars has accepted
// ("-0,0012e-5" is -7): negative means its magnitude is below 1.
long long decimalOrder(const char *p, const char *end)
{
    if (p < end && *p == '-')
        ++p;
    long long intDigits = 0, leadingFracZeros = 0;
    bool nonZero = false;
    for (; p < end && isDigit(*p); ++p) {
        nonZero = nonZero || *p != '0';
        if (nonZero)
            ++intDigits;
    }
    if (p < end && *p == '.')
        for (++p; p < end && isDigit(*p); ++p) {
            if (*p != '0')
                nonZero = true;
            else if (!nonZero)
                ++leadingFracZeros;
        }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return intDigits > 0 ? intDigits + exponent : exponent - leadingFracZeros;
}

} // namespace

bool parseNumber(std::string_view text, double &value, char separator1, char separator2)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (b < e && text[b] == '+') {
        ++b;
        if (b < e && text[b] == '-')
            return false;
    }
    if (b == e)
        return false;
    char small[128];
    std::string large;
    // from_chars reads exactly an optional '-', digits with at most one '.',
    // and an optional exponent, once the first character is known to be a
    // digit or a separator (that excludes "inf", "nan" and the like).
    const std::size_t lead = text[b] == '-' ? 1 : 0;
    if (b + lead == e)
        return false;
    const char first = text[b + lead];
    if (!isDigit(first) && first != separator1 && first != separator2)
        return false;
    const bool pointIsSeparator = separator1 == '.' || separator2 == '.';
    const char *begin = text.data() + b;
    const char *end = text.data() + e;
    const std::size_t len = e - b;
    // A separator other than the point (or a point that is not a separator
    // here) sends the text through a copy in which every separator is a
    // point and any other point a character from_chars stops at, so that
    // "1,000.5" and "1,2,3" stay rejected.
    bool copy = !pointIsSeparator;
    if (!copy && separator1 != '.')
        copy = std::memchr(begin, separator1, len) != nullptr;
    if (!copy && separator2 != '.' && separator2 != separator1)
        copy = std::memchr(begin, separator2, len) != nullptr;
    if (copy) {
        char *out = small;
        if (len > sizeof small) {
            large.resize(len);
            out = large.data();
        }
        for (std::size_t i = 0; i < len; ++i) {
            const char ch = begin[i];
            out[i] = (ch == separator1 || ch == separator2) ? '.' : (ch == '.' ? '#' : ch);
        }
        begin = out;
        end = out + len;
    }
    double v = 0.0;
    const auto result = std::from_chars(begin, end, v, std::chars_format::general);
    if (result.ptr != end)
        return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Below the smallest subnormal the number reads as a signed zero, as
        // a user expects of "1e-400"; beyond double's largest value it is
        // not a number VELMORA can hold.
        if (decimalOrder(begin, end) >= 0)
            return false;
        value = *begin == '-' ? -0.0 : 0.0;
        return true;
    }
    if (result.ec != std::errc())
        return false;
    value = v;
    return true;
}

CmResult CM(const ColumnView &column)
{
    CmResult result;
    const std::size_t cells = column.cellCount();
    if (cells > 1)
        result.Values.reserve(cells - 1);
    std::string cleaned;
    for (std::size_t r = 1; r < cells; ++r) {
        std::string_view text = column.cell(r);
        double v;
        // Most cells are numbers as they stand (blanks around are allowed);
        // only the others need their spaces removed first.
        if (!parseNumber(text, v)) {
            cleaned = kvt::ProbelDel(text);
            if (cleaned.empty())
                break;
            if (!parseNumber(cleaned, v))
                throw InvalidNumberError(cleaned, std::string(column.cell(0)), r);
        }
        result.Values.push_back(v);
    }
    if (result.Values.empty()) {
        result.NoNumber = true;
        return result;
    }
    result.ValuesMax = kvt::Maxa(result.Values, result.Values.size());
    return result;
}

} // namespace velmora
