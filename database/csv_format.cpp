#include "database/csv_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace velmora {

namespace {

constexpr std::array<char, 3> kDelimiters = {'\t', ';', ','};

using Counts = std::array<std::size_t, 3>;

// The candidates' counts outside quotes in each of the first records that
// are not blank.
std::vector<Counts> sampleCounts(std::string_view text)
{
    constexpr std::size_t kSampleBytes = 64 * 1024, kSampleRecords = 64;
    const std::string_view sample = text.substr(0, kSampleBytes);
    std::vector<Counts> records;
    Counts current{};
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < sample.size() && records.size() < kSampleRecords; ++i) {
        const char c = sample[i];
        if (c != '\n' && c != '\r')
            any = true;
        if (c == '"') {
            quoted = !quoted; // a doubled quote toggles twice
        } else if (quoted) {
            continue;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < sample.size() && sample[i + 1] == '\n')
                ++i;
            if (any) // blank lines say nothing of the delimiter
                records.push_back(current);
            current = {};
            any = false;
        } else {
            for (std::size_t k = 0; k < kDelimiters.size(); ++k)
                current[k] += c == kDelimiters[k];
        }
    }
    // The last record counts only when it is whole: the end of the text
    // closes it, the end of the sample may cut it.
    if (any && !quoted && sample.size() == text.size() && records.size() < kSampleRecords)
        records.push_back(current);
    return records;
}

CsvThreadedReading g_threadedReading;

} // namespace

CsvThreadedReading csvThreadedReading() { return g_threadedReading; }

void setCsvThreadedReading(const CsvThreadedReading &reading) { g_threadedReading = reading; }

char csvDelimiter(std::string_view text, std::string_view extension)
{
    const std::vector<Counts> records = sampleCounts(text);
    int best = -1;
    std::size_t bestAlike = 0;
    for (std::size_t k = 0; k < kDelimiters.size(); ++k) {
        if (records.empty() || records[0][k] == 0)
            continue;
        const std::size_t first = records[0][k];
        const std::size_t alike = std::size_t(
            std::count_if(records.begin() + 1, records.end(), [&](const Counts &r) { return r[k] == first; }));
        // On a tie the earlier candidate stays: a table whose semicolons and
        // commas both split alike uses the commas as decimal separators.
        if (best < 0 || alike > bestAlike) {
            best = int(k);
            bestAlike = alike;
        }
    }
    if (best >= 0)
        return kDelimiters[std::size_t(best)];
    std::string ext(extension);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".tsv" ? '\t' : ',';
}

bool looksLikeCsv(std::string_view text)
{
    const std::vector<Counts> records = sampleCounts(text);
    if (records.size() < 2)
        return false;
    for (std::size_t k = 0; k < kDelimiters.size(); ++k) {
        const std::size_t first = records[0][k];
        if (first > 0 && std::all_of(records.begin(), records.end(), [&](const Counts &r) { return r[k] == first; }))
            return true;
    }
    return false;
}

} // namespace velmora
