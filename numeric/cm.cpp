#include "numeric/cm.h"

#include "kvt/kvt.h"
#include "numeric/huge_pages.h"
#include "numeric/numeric_messages.h"
#include "numeric/threads.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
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

bool isSeparatorOf(char ch, char separator1, char separator2) { return ch == separator1 || ch == separator2; }

// Most cells are short decimals: digits, then perhaps a separator and more
// digits, no exponent.  Their digits make an integer w, f of them after the
// separator; with w at most 2^53 and f at most 22 both w and 10^f are exact
// doubles, and w / 10^f is a single correctly rounded division: the double
// nearest the text, the very number from_chars reads.  Anything else (and
// separators other than '.' and ',') is left to from_chars; false then.
bool shortDecimal(std::string_view digits, char separator1, char separator2, double &value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto plainSeparator = [](char ch) { return ch == '.' || ch == ','; };
    if (!plainSeparator(separator1) || !plainSeparator(separator2))
        return false;
    std::uint64_t w = 0;
    int count = 0;
    int fraction = -1; // digits after the separator; -1 before it
    for (const char ch : digits) {
        if (isDigit(ch)) {
            if (++count > 19)
                return false;
            w = w * 10 + std::uint64_t(ch - '0');
            if (fraction >= 0)
                ++fraction;
        } else if (isSeparatorOf(ch, separator1, separator2) && fraction < 0 && count > 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || fraction == 0 || fraction > 22 || w > (std::uint64_t(1) << 53))
        return false;
    const double v = double(w);
    value = fraction > 0 ? v / kPowers[fraction] : v;
    return true;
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
    if (shortDecimal(text.substr(b + lead, e - b - lead), separator1, separator2, value)) {
        if (lead)
            value = -value;
        return true;
    }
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

namespace {

std::mutex g_readingMutex;
CmThreadedReading g_reading;
thread_local unsigned t_lastParts = 1;

// Where a run of rows stopped: at an empty cell, or at a cell that is not a
// number (its text with the spaces removed).
struct RowsEnd {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t row = kNone; // kNone: every row of the run is a number
    bool bad = false;
    std::string text;
};

// Reads rows [from, to) into out[r - 1] until the first empty or bad cell;
// returns how many it read.  `abandon` is looked at now and then: when it
// says so the run ends early (its rows are not wanted).
template <class Abandon>
std::size_t readRows(const ColumnView &column, std::size_t from, std::size_t to, double *out, RowsEnd &end,
                     Abandon &&abandon)
{
    constexpr std::size_t kLookEvery = 4096;
    std::string cleaned;
    for (std::size_t r = from; r < to; ++r) {
        if ((r - from) % kLookEvery == kLookEvery - 1 && abandon())
            return r - from;
        std::string_view text = column.cell(r);
        double v;
        // Most cells are numbers as they stand (blanks around are allowed);
        // only the others need their spaces removed first.
        if (!parseNumber(text, v)) {
            cleaned = kvt::ProbelDel(text);
            end.row = r;
            if (cleaned.empty())
                return r - from;
            if (!parseNumber(cleaned, v)) {
                end.bad = true;
                end.text = std::move(cleaned);
                return r - from;
            }
            end.row = RowsEnd::kNone;
        }
        out[r - from] = v;
    }
    return to - from;
}

// The largest magnitude, as Maxa finds it (0 when nothing is larger).
double largestMagnitude(const double *p, std::size_t n)
{
    double m = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = std::fabs(p[i]);
        m = a > m ? a : m;
    }
    return m;
}

CmResult finish(CmResult result)
{
    if (result.Values.empty()) {
        result.NoNumber = true;
        return result;
    }
    result.ValuesMax = kvt::Maxa(result.Values, result.Values.size());
    return result;
}

CmResult readOnOneThread(const ColumnView &column)
{
    CmResult result;
    const std::size_t cells = column.cellCount();
    if (cells > 1)
        result.Values.reserve(cells - 1);
    std::string cleaned;
    for (std::size_t r = 1; r < cells; ++r) {
        std::string_view text = column.cell(r);
        double v;
        if (!parseNumber(text, v)) {
            cleaned = kvt::ProbelDel(text);
            if (cleaned.empty())
                break;
            if (!parseNumber(cleaned, v))
                throw InvalidNumberError(cleaned, std::string(column.cell(0)), r);
        }
        result.Values.push_back(v);
    }
    return finish(std::move(result));
}

} // namespace

CmThreadedReading cmThreadedReading()
{
    const std::lock_guard lock(g_readingMutex);
    return g_reading;
}

void setCmThreadedReading(const CmThreadedReading &reading)
{
    const std::lock_guard lock(g_readingMutex);
    g_reading = reading;
}

unsigned lastCmParts() { return t_lastParts; }

CmResult CM(const ColumnView &column)
{
    const CmThreadedReading how = cmThreadedReading();
    const std::size_t cells = column.cellCount();
    const std::size_t rows = cells > 1 ? cells - 1 : 0;
    // The rows go in chunks of minimumPartCells, taken in turn by the
    // threads: one that starts late finds less left to do.
    const std::size_t chunkRows = std::max<std::size_t>(how.minimumPartCells, 1);
    const std::size_t chunks = (rows + chunkRows - 1) / chunkRows;
    const std::size_t parts = std::min<std::size_t>(numericThreads(how.threads), chunks);
    t_lastParts = 1;
    if (rows < how.minimumCells || parts < 2)
        return readOnOneThread(column);
    t_lastParts = unsigned(parts);

    CmResult result;
    result.Values.reserve(rows);
    adviseHugePages(result.Values.data(), rows * sizeof(double));
    result.Values.resize(rows);
    double *out = result.Values.data();

    struct Part {
        std::size_t from = 0, to = 0, read = 0;
        double largest = 0.0;
        RowsEnd end;
    };
    std::vector<Part> part(chunks);
    for (std::size_t k = 0; k < chunks; ++k) {
        part[k].from = 1 + k * chunkRows;
        part[k].to = std::min(cells, part[k].from + chunkRows);
    }
    // The lowest row at which a chunk has stopped so far: a chunk wholly
    // past it is not wanted.
    std::atomic<std::size_t> firstEnd{RowsEnd::kNone};
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    runParts(parts, stop, [&](std::size_t) {
        for (;;) {
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= chunks)
                return;
            Part &p = part[k];
            const auto abandon = [&] {
                return stop.load(std::memory_order_relaxed) || firstEnd.load(std::memory_order_relaxed) < p.from;
            };
            if (abandon())
                return; // so is every later chunk
            p.read = readRows(column, p.from, p.to, out + (p.from - 1), p.end, abandon);
            p.largest = largestMagnitude(out + (p.from - 1), p.read);
            if (p.end.row != RowsEnd::kNone) {
                std::size_t seen = firstEnd.load(std::memory_order_relaxed);
                while (p.end.row < seen &&
                       !firstEnd.compare_exchange_weak(seen, p.end.row, std::memory_order_relaxed)) {}
            }
        }
    });
    // The chunks in order up to the first that stopped: every chunk before
    // it read all its rows (none is left unread while no earlier one stopped).
    std::size_t count = 0;
    double largest = 0.0;
    for (const Part &p : part) {
        count += p.read;
        largest = p.largest > largest ? p.largest : largest;
        if (p.end.row != RowsEnd::kNone) {
            if (p.end.bad)
                throw InvalidNumberError(p.end.text, std::string(column.cell(0)), p.end.row);
            break;
        }
    }
    result.Values.resize(count);
    if (count == 0) {
        result.NoNumber = true;
        return result;
    }
    result.ValuesMax = largest;
    return result;
}

} // namespace velmora
