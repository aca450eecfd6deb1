// The .xlsx reader on workbooks whose parts are fuzzed one by one.  Input:
// entries, each "\0PART:" + name + "\n" + content; they are packed uncompressed
// into a ZIP archive, so the mutations reach the XML instead of breaking the
// deflate streams and checksums.  With VELMORA_FUZZ_DUMP=<file> set, the
// packed workbook of each input is also written to that file (to keep a
// finding as a regression case).
#include "database/number_syntax.h"
#include "fuzz/fuzz_common.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace velmora;

namespace {

constexpr std::string_view kSeparator("\0PART:", 6);

struct Part {
    std::string name;
    std::string_view content;
};

std::vector<Part> splitParts(std::string_view input)
{
    std::vector<Part> parts;
    std::size_t at = input.find(kSeparator);
    while (at != std::string_view::npos) {
        const std::size_t nameBegin = at + kSeparator.size();
        const std::size_t next = input.find(kSeparator, nameBegin);
        const std::string_view piece =
            input.substr(nameBegin, next == std::string_view::npos ? next : next - nameBegin);
        const std::size_t eol = piece.find('\n');
        if (eol != std::string_view::npos && eol > 0)
            parts.push_back({std::string(piece.substr(0, eol)), piece.substr(eol + 1)});
        at = next;
    }
    return parts;
}

bool pack(const std::filesystem::path &file, const std::vector<Part> &parts)
{
    int error = 0;
    zip_t *archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        fuzz::finding("cannot create %s (libzip error %d)", file.c_str(), error);
    for (const Part &part : parts) {
        zip_source_t *source = zip_source_buffer(archive, part.content.data(), part.content.size(), 0);
        if (!source)
            continue;
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

const char *g_dump = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setCurrentNumberSyntax(NumberSyntax{'.'});
    g_dump = std::getenv("VELMORA_FUZZ_DUMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<Part> parts = splitParts(std::string_view(reinterpret_cast<const char *>(data), size));
    if (parts.empty())
        return -1; // not in the parts form: keep it out of the corpus
    const std::filesystem::path &file = fuzz::scratchFile(".xlsx", nullptr, 0);
    if (!pack(file, parts))
        return -1;
    if (g_dump) {
        std::error_code ec;
        std::filesystem::copy_file(file, g_dump, std::filesystem::copy_options::overwrite_existing, ec);
    }
    fuzz::expectReadErrorOnly("readExcel", [&] {
        const LoadedTable loaded = readExcel(file, fuzz::checkedProgress());
        fuzz::checkTable(loaded, "readExcel", size);
    });
    return 0;
}
