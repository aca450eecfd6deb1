// Decoding a text file's bytes and splitting it into lines: the result is
// always valid UTF-8; bytes that are valid UTF-8 without a byte-order mark
// come out unchanged; lines are pieces of the text without line ends.
#include "database/text_lines.h"
#include "fuzz/fuzz_common.h"

#include <string>

using namespace velmora;

namespace {

// substr cuts the prefix length to what s has, so an input shorter than the prefix compares
// unequal instead of throwing.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::string utf8;
    // On a ReadError utf8 stays empty, so refusing non-empty valid UTF-8 without a mark is
    // reported below as a change.
    fuzz::expectReadErrorOnly("decodeToUtf8", [&] { utf8 = decodeToUtf8(bytes); });
    fuzz::checkUtf8(utf8, "decodeToUtf8");

    const bool bom =
        startsWith(bytes, "\xEF\xBB\xBF") || startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF");
    if (!bom && fuzz::isUtf8(bytes) && utf8 != bytes)
        fuzz::finding("decodeToUtf8 changed %zu bytes of valid UTF-8 into %zu bytes", bytes.size(), utf8.size());

    // The lines are views into utf8, which must stay unmodified while they are compared with its
    // pointers.
    const std::vector<std::string_view> lines = splitLines(utf8);
    const char *begin = utf8.data();
    const char *end = utf8.data() + utf8.size();
    const char *previousEnd = begin;
    std::size_t lineBytes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Empty lines add no bytes to the sum, and their pointers are left unchecked.
        if (line.empty())
            continue;
        if (line.data() < previousEnd || line.data() + line.size() > end)
            fuzz::finding("splitLines: line %zu lies outside the text or overlaps the one before", i);
        if (line.find_first_of("\r\n") != std::string_view::npos)
            fuzz::finding("splitLines: line %zu holds a line end", i);
        // Moving this forward makes the next non-empty line start at or after this one's end.
        previousEnd = line.data() + line.size();
        lineBytes += line.size();
    }
    std::size_t breakBytes = 0;
    for (char c : utf8)
        breakBytes += (c == '\r' || c == '\n');
    // Each byte must belong to a line or be a line end: "a\r\nb" gives 2 + 2 = 4. A dropped piece
    // of text makes the sum too small.
    if (lineBytes + breakBytes != utf8.size())
        fuzz::finding("splitLines: %zu bytes of lines and %zu line-end bytes in a text of %zu bytes", lineBytes,
                      breakBytes, utf8.size());
    return 0;
}
