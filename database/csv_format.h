#pragma once
// How a CSV table's delimiter is told from its first records; shared by the
// reader and by the guess of a file's kind.
#include <cstddef>
#include <string_view>

namespace velmora {

// The delimiter among tab, semicolon and comma that splits the first records
// (up to 64 KB, quotes respected) the most alike: a candidate must occur in
// the first record; the one that gives the most later records the first
// record's field count wins, then tab, semicolon and comma in that order
// (commas that split as alike as semicolons are decimal commas).  With none in the first record: tab
// for a ".tsv" extension, else comma (one column either way).
char csvDelimiter(std::string_view text, std::string_view extension);

// Whether the text plainly is a CSV table: at least two records, and one
// delimiter that splits every one of the first records into the same count
// of at least two fields.
bool looksLikeCsv(std::string_view text);

// When a CSV table is read on several threads: a text of at least
// minimumBytes whose records, past the first ones, hold no quotes and all
// have the first record's field count.  It is split into up to `threads`
// parts (0: as many as the machine runs at once, at most 8) of at least
// minimumPartBytes each, once the first `firstRecords` records are read on
// one thread.  Any other text is read on one thread; either way the table is
// the same.
struct CsvThreadedReading {
    std::size_t minimumBytes = std::size_t(8) << 20;
    std::size_t minimumPartBytes = std::size_t(1) << 20;
    unsigned threads = 0;
    std::size_t firstRecords = 4096;
};
CsvThreadedReading csvThreadedReading();
void setCsvThreadedReading(const CsvThreadedReading &reading);
// Into how many parts, each on a thread of its own, the last CSV table read
// on the calling thread was split: 1 when it was read on one thread.
unsigned lastCsvReadParts();

} // namespace velmora
