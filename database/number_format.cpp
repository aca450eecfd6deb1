// NumberSyntax::format: a double as the spreadsheet shows a number cell in
// its General format when the value is turned into text: at most 15
// significant digits, no trailing zeros, the syntax's decimal separator, and
// the exponent form "1E+20" / "1E-05" for values of 1E+15 and above or below
// 1E-04 (the same limits as C's %.15g).
#include "database/number_syntax.h"
#include "database/excel_internal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {

namespace {

// Significant digits of `value` (no sign, no leading zeros) and the decimal
// exponent of the first digit, rounded to at most 15 digits, trailing zeros
// removed.  Returns the number of digits.
int decimalDigits(double value, char digits[32], int &exponent)
{
    char buf[64];
    // The shortest text that reads back as the same double is exactly the
    // 15-digit rounding whenever it has 15 digits or fewer (15-digit decimals
    // lie further apart than doubles do), so the costly fixed-precision
    // conversion is needed only for values that need 16 or 17 digits (and for
    // subnormal values, whose precision is below 15 digits).
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *e = static_cast<const char *>(std::memchr(buf, 'e', std::size_t(res.ptr - buf)));
    int count = 0;
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    if (count > 15 || value < std::numeric_limits<double>::min()) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        e = static_cast<const char *>(std::memchr(buf, 'e', std::size_t(res.ptr - buf)));
        count = 0;
        for (const char *p = buf; p < e; ++p)
            if (*p != '.')
                digits[count++] = *p;
    }
    exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), res.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return count;
}

} // namespace

std::size_t formatGeneralNumber(double value, char decimalSeparator, char *out)
{
    auto put = [out](const char *text) {
        const std::size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return n;
    };
    if (std::isnan(value))
        return put("NAN");
    if (std::isinf(value))
        return put(value < 0 ? "-INF" : "INF");
    if (value == 0)
        return put("0"); // -0 as well
    char digits[32];
    int exponent = 0;
    const int count = decimalDigits(std::fabs(value), digits, exponent);

    char *p = out;
    if (value < 0)
        *p++ = '-';
    if (exponent < -4 || exponent >= 15) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = decimalSeparator;
            std::memcpy(p, digits + 1, std::size_t(count - 1));
            p += count - 1;
        }
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *p++ = '0';
        p = std::to_chars(p, out + kGeneralNumberMax, magnitude).ptr;
    } else if (exponent < 0) {
        *p++ = '0';
        *p++ = decimalSeparator;
        for (int i = -1; i > exponent; --i)
            *p++ = '0';
        std::memcpy(p, digits, std::size_t(count));
        p += count;
    } else {
        const int intDigits = exponent + 1;
        for (int i = 0; i < intDigits; ++i)
            *p++ = i < count ? digits[i] : '0';
        if (count > intDigits) {
            *p++ = decimalSeparator;
            std::memcpy(p, digits + intDigits, std::size_t(count - intDigits));
            p += count - intDigits;
        }
    }
    return std::size_t(p - out);
}

std::string NumberSyntax::format(double value) const
{
    char out[kGeneralNumberMax];
    return std::string(out, formatGeneralNumber(value, decimalSeparator, out));
}

} // namespace velmora
