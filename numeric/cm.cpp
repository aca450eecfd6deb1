#include "numeric/cm.h"

#include "kvt/kvt.h"

#include <charconv>
#include <cstring>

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
    // Validate the syntax and build the text from_chars reads: no '+', '.' as separator.
    char small[128];
    std::string large;
    char *out = small;
    const std::size_t len = e - b;
    if (len + 1 > sizeof small) {
        large.resize(len + 1);
        out = large.data();
    }
    std::size_t n = 0, i = b;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            out[n++] = '-';
        ++i;
    }
    std::size_t digits = 0;
    bool separator = false;
    for (; i < e; ++i) {
        const char ch = text[i];
        if (isDigit(ch)) {
            out[n++] = ch;
            ++digits;
        } else if (!separator && (ch == separator1 || ch == separator2)) {
            separator = true;
            out[n++] = '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        out[n++] = 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-')
                out[n++] = '-';
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < e && isDigit(text[i]); ++i) {
            out[n++] = text[i];
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;
    double v = 0.0;
    const auto result = std::from_chars(out, out + n, v, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond double's range: the syntax is a number, its value is not.
        return false;
    }
    if (result.ec != std::errc() || result.ptr != out + n)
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
