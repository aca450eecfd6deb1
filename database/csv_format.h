#pragma once
// How a CSV table's delimiter is told from its first records; shared by the
// reader and by the guess of a file's kind.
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

} // namespace velmora
