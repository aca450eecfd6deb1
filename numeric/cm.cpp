#include "numeric/cm.h"

#include "kvt/kvt.h"

#include <charconv>
#include <algorithm>
#include <cstring>
#include <string>

namespace velmora {

InvalidNumberError::InvalidNumberError(const std::string &cellText)
    : std::runtime_error("'" + cellText + "' is not a valid floating point value"), m_cellText(cellText)
{
}

static bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
static bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool parseNumber(std::string_view text, double &value, char separator1, char separator2)
{
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (b == e)
        return false;

    // Validate the syntax first: from_chars alone would also take "inf",
    // "nan" and friends.
    std::size_t i = b;
    const bool plus = text[i] == '+';
    const bool negative = text[i] == '-';
    if (plus || negative)
        ++i;
    std::size_t digits = 0;
    std::size_t significantIntDigits = 0; // integer digits after leading zeros
    std::size_t leadingFracZeros = 0;     // fraction zeros before the first non-zero digit
    bool separator = false, nonZeroSeen = false;
    char separatorChar = '.';
    for (; i < e; ++i) {
        const char ch = text[i];
        if (isDigit(ch)) {
            ++digits;
            if (ch != '0')
                nonZeroSeen = true;
            if (!separator) {
                if (nonZeroSeen)
                    ++significantIntDigits;
            } else if (!nonZeroSeen) {
                ++leadingFracZeros;
            }
        } else if (!separator && (ch == separator1 || ch == separator2)) {
            separator = true;
            separatorChar = ch;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    long long exponent = 0;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < e && isDigit(text[i]); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000LL);
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != e)
        return false;

    // from_chars reads '-', '.' and the exponent as they stand; a '+' or a
    // comma needs a rewritten copy.
    const char *first = text.data() + b;
    const char *last = text.data() + e;
    char small[128];
    std::string large;
    if (plus || (separator && separatorChar != '.')) {
        const std::size_t len = e - b;
        char *out = small;
        if (len > sizeof small) {
            large.resize(len);
            out = large.data();
        }
        std::size_t n = 0;
        for (std::size_t k = b + (plus ? 1 : 0); k < e; ++k) {
            const char ch = text[k];
            out[n++] = (ch == separatorChar) ? '.' : ch;
        }
        first = out;
        last = out + n;
    }
    double v = 0.0;
    const auto result = std::from_chars(first, last, v, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Below the smallest subnormal the number reads as a signed zero, as
        // a user expects of "1e-400"; beyond double's largest value it is
        // not a number VELMORA can hold.
        const long long order = significantIntDigits > 0 ? (long long)significantIntDigits + exponent
                                                         : exponent - (long long)leadingFracZeros;
        if (order >= 0)
            return false;
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (result.ec != std::errc() || result.ptr != last)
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
        if (text.find(' ') != std::string_view::npos) {
            cleaned = kvt::ProbelDel(text);
            text = cleaned;
        }
        if (text.empty())
            break;
        double v;
        if (!parseNumber(text, v))
            throw InvalidNumberError(std::string(text));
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
