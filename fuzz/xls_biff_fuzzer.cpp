// The .xls reader on workbooks whose record stream is fuzzed: the input is the
// BIFF "Workbook" stream alone, put into a well-formed OLE2 compound file
// (version 3, 512-byte sectors, the mini stream below 4096 bytes), so that
// the mutations reach the records rather than the container.  With
// VELMORA_FUZZ_DUMP=<file> set, the packed workbook of each input is also
// written to that file (to keep a finding as a regression case).
#include "database/number_syntax.h"
#include "fuzz/fuzz_common.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512, kMiniSector = 64, kMiniCutoff = 4096;
// At this size the stream fills 2048 sectors and needs 17 FAT sectors, well within the 109 that
// the header can list, so compoundFile writes no further FAT list.
constexpr std::size_t kMaxStream = 1 << 20;

// Low byte first, as the format wants: 0xFFFE is stored as FE FF. The caller makes sure that both
// bytes lie inside b.
void put16(std::string &b, std::size_t at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(std::string &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Fills one 128-byte entry. The name is widened to UTF-16 and its terminator comes from dir being
// zeroed beforehand. Both sibling links stay empty, which suffices for a root with a single child.
void directoryEntry(std::string &dir, std::size_t index, const char *name, std::uint8_t type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size)
{
    const std::size_t at = index * 128;
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; i < length; ++i)
        put16(dir, at + 2 * i, std::uint8_t(name[i]));
    // The length is in bytes and includes the terminator: "Workbook" gives 2 * (8 + 1) = 18.
    put16(dir, at + 64, std::uint16_t(2 * (length + 1)));
    dir[at + 66] = char(type);
    dir[at + 67] = 1; // black
    put32(dir, at + 68, kNoStream);
    put32(dir, at + 72, kNoStream);
    put32(dir, at + 76, child);
    put32(dir, at + 116, start);
    put32(dir, at + 120, size);
}

// Links count consecutive sectors: first 4 and count 3 set entry 4 to 5, 5 to 6 and 6 to kEnd. A
// count of 0 writes nothing.
void chain(std::vector<std::uint32_t> &table, std::size_t first, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? std::uint32_t(first + i + 1) : kEnd;
}

// A compound file with one stream, "Workbook", holding `stream`.
std::string compoundFile(std::string_view stream)
{
    const bool mini = stream.size() < kMiniCutoff;
    // A mini stream is padded to whole mini sectors: 100 bytes become 128, held in one 512-byte
    // sector.
    const std::size_t dataBytes = mini ? (stream.size() + kMiniSector - 1) / kMiniSector * kMiniSector : stream.size();
    const std::size_t dataSectors = (dataBytes + kSector - 1) / kSector;
    // One sector is enough: at most 4095 bytes make 64 mini sectors, and it has room for 128
    // entries.
    const std::size_t miniFatSectors = mini && !stream.empty() ? 1 : 0;
    std::size_t fatSectors = 1;
    // The FAT also has to describe its own sectors, so adding one raises the need as well; the
    // loop stops once 128 entries per sector cover everything.
    while (fatSectors * (kSector / 4) < fatSectors + 1 + miniFatSectors + dataSectors)
        ++fatSectors;
    const std::size_t dirSector = fatSectors, miniFatSector = fatSectors + 1;
    const std::size_t dataSector = fatSectors + 1 + miniFatSectors;
    const std::size_t total = dataSector + dataSectors;

    // The header takes the first 512 bytes, so sector n starts at 512 * (1 + n).
    std::string file(kSector * (1 + total), '\0');
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), signature, 8);
    put16(file, 24, 0x003E);
    put16(file, 26, 0x0003);
    put16(file, 28, 0xFFFE);
    // Sector sizes are given as powers of two: 9 for 512 and, on the next line, 6 for 64.
    put16(file, 30, 9);
    put16(file, 32, 6);
    put32(file, 44, std::uint32_t(fatSectors));
    put32(file, 48, std::uint32_t(dirSector));
    put32(file, 56, kMiniCutoff);
    put32(file, 60, miniFatSectors ? std::uint32_t(miniFatSector) : kEnd);
    put32(file, 64, std::uint32_t(miniFatSectors));
    put32(file, 68, kEnd);
    for (std::size_t i = 0; i < 109; ++i)
        put32(file, 76 + 4 * i, i < fatSectors ? std::uint32_t(i) : kFree);

    std::vector<std::uint32_t> fat(fatSectors * (kSector / 4), kFree);
    // FAT sectors carry a marker of their own instead of being chained; the header lists them.
    for (std::size_t i = 0; i < fatSectors; ++i)
        fat[i] = kFatSector;
    chain(fat, dirSector, 1);
    if (miniFatSectors)
        chain(fat, miniFatSector, 1);
    chain(fat, dataSector, dataSectors);
    // Entry 130, for example, is entry 2 of the second FAT sector and lands at 512 * 2 + 8 = 1032.
    for (std::size_t i = 0; i < fat.size(); ++i)
        put32(file, kSector * (1 + i / 128) + 4 * (i % 128), fat[i]);

    std::string dir(kSector, '\0');
    // Unused entries need this as well, because a link left at zero would name entry 0, the root.
    for (std::size_t i = 0; i < 4; ++i) {
        put32(dir, i * 128 + 68, kNoStream);
        put32(dir, i * 128 + 72, kNoStream);
        put32(dir, i * 128 + 76, kNoStream);
    }
    const std::uint32_t dataStart = dataSectors ? std::uint32_t(dataSector) : kEnd;
    if (mini) {
        // The root entry owns the sectors that hold the mini stream, so it gets the real start
        // sector and the padded size. The start of "Workbook" counts mini sectors from 0, and its
        // size is the exact one.
        directoryEntry(dir, 0, "Root Entry", 5, 1, dataStart, std::uint32_t(dataBytes));
        directoryEntry(dir, 1, "Workbook", 2, kNoStream, stream.empty() ? kEnd : 0, std::uint32_t(stream.size()));
        if (miniFatSectors) {
            std::vector<std::uint32_t> miniFat(kSector / 4, kFree);
            chain(miniFat, 0, dataBytes / kMiniSector);
            for (std::size_t i = 0; i < miniFat.size(); ++i)
                put32(file, kSector * (1 + miniFatSector) + 4 * i, miniFat[i]);
        }
    } else {
        directoryEntry(dir, 0, "Root Entry", 5, 1, kEnd, 0);
        directoryEntry(dir, 1, "Workbook", 2, kNoStream, dataStart, std::uint32_t(stream.size()));
    }
    // The directory is built apart, so this copy has to follow the last directoryEntry call.
    std::memcpy(file.data() + kSector * (1 + dirSector), dir.data(), kSector);
    std::memcpy(file.data() + kSector * (1 + dataSector), stream.data(), stream.size());
    return file;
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
    // libFuzzer takes -1 to mean that the input should not join the corpus.
    if (size > kMaxStream)
        return -1;
    const std::string file = compoundFile(std::string_view(reinterpret_cast<const char *>(data), size));
    const std::filesystem::path &path =
        fuzz::scratchFile(".xls", reinterpret_cast<const std::uint8_t *>(file.data()), file.size());
    // Written and closed before the reader runs, so the file is there even if the reader crashes.
    // Each input replaces the one before.
    if (g_dump)
        std::ofstream(g_dump, std::ios::binary).write(file.data(), std::streamsize(file.size()));
    fuzz::expectReadErrorOnly("readExcel", [&] {
        const LoadedTable loaded = readExcel(path, fuzz::checkedProgress());
        // size is that of the record stream, not of the larger packed file, and it bounds how many
        // columns are visited.
        fuzz::checkTable(loaded, "readExcel", size);
    });
    return 0;
}
