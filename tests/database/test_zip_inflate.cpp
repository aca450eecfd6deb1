// Archive entries inflated by ZipEntryReader come out byte for byte as
// libzip gives them, every damage libzip refuses (CRC, deflate data, packed
// bytes cut short) is refused here as well, with its fault, and what libzip
// lets pass (a declared size that is off) passes here too; the
// .xlsx reader words each fault as libzip would.  ReadAhead hands its pieces
// over in order, passes on what its source threw, and stops at once when
// dropped early.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/zip_inflate.h"

#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Text that deflates into several blocks: numbers as a sheet holds them,
// with enough noise that the blocks are not all alike.
std::string sheetLikeText(std::size_t bytes)
{
    // The seed is fixed, and the standard lays down what mt19937 yields from it, so two calls with
    // the same size give the same text.
    std::mt19937 rnd(3);
    std::string s;
    // Whole rows are added until the text is long enough. For 0 bytes the loop does not run, which
    // gives the empty entry and the empty source some rows ask for.
    for (unsigned r = 1; s.size() < bytes; ++r) {
        s += "<row r=\"" + std::to_string(r) + "\">";
        // Five cells, A to E: the column count that workbookFaultsInLibzipWords checks comes from
        // here.
        for (char c = 'A'; c < 'F'; ++c)
            s +=
                std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" + std::to_string(rnd() % 100000) + "</v></c>";
        s += "</row>";
    }
    // The cut can fall inside the last row, so the length is exact but the text need not end in a
    // closed tag.
    s.resize(bytes);
    return s;
}

bool writeArchive(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries, bool stored)
{
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    // The binding has to be a reference: libzip is handed text.data() without a copy and reads it
    // in zip_close, after the loop. A copy made for one turn would be gone by then.
    for (const auto &[name, text] : entries) {
        zip_source_t *source = zip_source_buffer(zip, text.data(), text.size(), 0);
        // A source that could not be made counts as index -1 and so takes the same way out as a
        // refused entry.
        const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        // The method is set outright for the empty and the one-byte entry too, since entryReads
        // expects a deflated entry at every size it does not store.
        if (index < 0 ||
            zip_set_file_compression(zip, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    // The packing and writing happen in zip_close, so its result decides whether there is an
    // archive at all.
    return zip_close(zip) == 0;
}

std::string readBytes(const std::string &path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened comes back as
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    // The stream is a temporary, flushed and closed at the end of this statement, so the file is
    // complete before libzip opens it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::uint32_t get32(const std::string &b, std::size_t at)
{
    // Lowest byte first, as zip headers hold their numbers: 50 4B 03 04 gives 0x04034B50. The
    // casts to unsigned char come before the widening, because a signed char of 0xF0 would
    // otherwise fill the upper bits with ones.
    return std::uint32_t((unsigned char)b[at]) | std::uint32_t((unsigned char)b[at + 1]) << 8 |
           std::uint32_t((unsigned char)b[at + 2]) << 16 | std::uint32_t((unsigned char)b[at + 3]) << 24;
}

void put32(std::string &b, std::size_t at, std::uint32_t v)
{
    // The reverse of get32, written in place: the string keeps its length, so offsets found
    // earlier stay good.
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (8 * i) & 0xFF);
}

// How an archive is damaged after it is written.
enum class Damage { None, Crc, SizeLarger, SizeSmaller, PackedBytes, PackedCut };

// Patches the named entry in its local header and its directory entry alike.
void damage(std::string &bytes, const std::string &name, Damage how)
{
    // Offsets of the fields, counted from the start of the signature.
    struct Header {
        const char *signature;
        std::size_t crc, packed, size, nameLength, name;
    };
    // The local header has 30 fixed bytes and the directory entry 46, with the name right after
    // them. The fields lie at different offsets in the two, hence the table.
    const Header headers[] = {{"PK\x03\x04", 14, 18, 22, 26, 30}, {"PK\x01\x02", 16, 20, 24, 28, 46}};
    std::size_t data = 0;
    for (const Header &h : headers) {
        // The signature is looked for in all the bytes, packed data included; the comparison of
        // the name below sorts out the headers of other entries and chance matches.
        for (std::size_t at = bytes.find(h.signature); at != std::string::npos; at = bytes.find(h.signature, at + 4)) {
            const std::size_t length = std::size_t((unsigned char)bytes[at + h.nameLength]) |
                                       std::size_t((unsigned char)bytes[at + h.nameLength + 1]) << 8;
            // The length is part of the comparison, so an entry whose name merely begins like the
            // wanted one is passed over.
            if (bytes.compare(at + h.name, length, name) != 0)
                continue;
            // A name at offset 30 marks the local header, the one that the packed bytes follow.
            // They begin after the name and the extra field: for xl/sheet.xml, 12 characters, and
            // no extra field that is 42 bytes after the signature.
            if (h.name == 30) {
                const std::size_t extra =
                    std::size_t((unsigned char)bytes[at + 28]) | std::size_t((unsigned char)bytes[at + 29]) << 8;
                data = at + 30 + length + extra;
            }
            switch (how) {
            case Damage::Crc:
                // One bit is flipped, so the stored checksum is certain to differ while the data
                // and the sizes stay sound.
                put32(bytes, at + h.crc, get32(bytes, at + h.crc) ^ 0x10u);
                break;
            case Damage::SizeLarger:
                put32(bytes, at + h.size, get32(bytes, at + h.size) + 1);
                break;
            case Damage::SizeSmaller:
                put32(bytes, at + h.size, get32(bytes, at + h.size) - 1);
                break;
            case Damage::PackedCut:
                // Only the declared length is halved. The bytes stay in the file, so the entries
                // behind this one keep their offsets.
                put32(bytes, at + h.packed, get32(bytes, at + h.packed) / 2);
                break;
            case Damage::None:
            // Overwriting packed data waits until both headers are done, as it needs the offset
            // found in the local one.
            case Damage::PackedBytes:
                break;
            }
        }
    }
    // A final block of the reserved type 3 right at the start of the stream.
    if (how == Damage::PackedBytes && data)
        bytes[data] = char(0xFF);
}

// An archive or entry that cannot be found leaves the defaults, which look like a sound empty
// entry; a caller has to check more than the fault.
struct Outcome {
    std::string bytes;
    ZipReadFault fault = ZipReadFault::None;
    bool here = false;
};

Outcome readWithReader(const std::string &path, const std::string &name, std::size_t piece)
{
    Outcome out;
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return out;
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    if (index >= 0 && zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0) {
        // The reader lives in this inner block, so it is gone before zip_discard closes the
        // archive it reads from.
        ZipEntryReader reader;
        if (reader.open(zip, zip_uint64_t(index), st)) {
            out.here = reader.inflatesHere();
            std::string buf(piece, '\0');
            for (;;) {
                // Both the end (0) and a fault (negative) leave the loop; fault() tells them apart
                // afterwards.
                const std::int64_t n = reader.read(buf.data(), buf.size());
                if (n <= 0)
                    break;
                out.bytes.append(buf.data(), std::size_t(n));
            }
            // a fault stays: reading on gives nothing more
            const std::int64_t again = reader.read(buf.data(), buf.size());
            // After a sound end the extra read has to give 0, after a fault -1. Anything else is
            // turned into Archive, which no deflated row expects, so the comparison in entryReads
            // fails.
            out.fault = reader.fault();
            if (again != (out.fault == ZipReadFault::None ? 0 : -1))
                out.fault = ZipReadFault::Archive;
        } else {
            out.fault = reader.fault();
        }
    }
    zip_discard(zip);
    return out;
}

// Whether libzip itself reads the entry to its end without an error.
bool libzipReadsIt(const std::string &path, const std::string &name)
{
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    // Stays false when the entry cannot even be opened, which counts as refused.
    bool ok = false;
    if (zip_file_t *f = zip_fopen(zip, name.c_str(), 0)) {
        std::string buf(1 << 16, '\0');
        zip_int64_t n;
        // The entry has to be read to its end, because a wrong CRC can show only once all the
        // bytes have gone by. zip_fread then gives 0 for a sound end and -1 for an error.
        while ((n = zip_fread(f, buf.data(), buf.size())) > 0) {}
        ok = n == 0;
        zip_fclose(f);
    }
    zip_discard(zip);
    return ok;
}

} // namespace

// The macro specialises a template of Qt's, so it must stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(ZipReadFault)

class ZipInflateTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::string path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }

private slots:
    void entryReads_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<int>("piece");
        QTest::addColumn<ZipReadFault>("fault");
        QTest::addColumn<int>("given"); // before the fault: 0 all the text, 1 a shorter start of it, 2 nothing
        using F = ZipReadFault;
        QTest::newRow("deflated, in one piece") << 3000000 << false << Damage::None << (8 << 20) << F::None << 0;
        // 200000 is 28571 times 7 and 3 over, so the pieces cannot all be full.
        QTest::newRow("deflated, in pieces of 7") << 200000 << false << Damage::None << 7 << F::None << 0;
        QTest::newRow("deflated, in pieces of 1 MiB") << 3000000 << false << Damage::None << (1 << 20) << F::None << 0;
        QTest::newRow("deflated, empty") << 0 << false << Damage::None << 4096 << F::None << 0;
        QTest::newRow("deflated, one byte") << 1 << false << Damage::None << 4096 << F::None << 0;
        QTest::newRow("stored, through libzip") << 200000 << true << Damage::None << 4096 << F::None << 0;
        QTest::newRow("CRC changed") << 200000 << false << Damage::Crc << 4096 << F::Crc << 0;
        // Bytes are collected from positive reads alone, so the read that gives the last byte must
        // still succeed and the fault must come with a later one.
        QTest::newRow("CRC changed, small piece") << 5000 << false << Damage::Crc << 1 << F::Crc << 0;
        // The wrong size may neither pad nor cut the text: here and in the next row all of it is
        // expected.
        QTest::newRow("declared a byte larger") << 200000 << false << Damage::SizeLarger << 4096 << F::None << 0;
        QTest::newRow("declared a byte smaller") << 200000 << false << Damage::SizeSmaller << 4096 << F::None << 0;
        QTest::newRow("deflate data damaged") << 200000 << false << Damage::PackedBytes << 4096 << F::Data << 2;
        // What is left of the stream is good deflate data that just ends early, so the expected
        // fault is Crc and not Data, after a true start of the text.
        QTest::newRow("packed bytes cut to half") << 3000000 << false << Damage::PackedCut << 65536 << F::Crc << 1;
        QTest::newRow("stored, CRC changed") << 200000 << true << Damage::Crc << 4096 << F::Archive << 0;
    }
    void entryReads()
    {
        QFETCH(int, size);
        QFETCH(bool, stored);
        QFETCH(Damage, damage);
        QFETCH(int, piece);
        QFETCH(ZipReadFault, fault);
        const std::string text = sheetLikeText(std::size_t(size));
        const std::string file = path("entry.zip");
        // The entry lies between two others; the one behind it is read at the end to show that the
        // damage stayed within its bounds.
        QVERIFY(writeArchive(file, {{"a.txt", "before"}, {"xl/sheet.xml", text}, {"z.txt", "after"}}, stored));
        std::string bytes = readBytes(file);
        ::damage(bytes, "xl/sheet.xml", damage);
        writeBytes(file, bytes);

        const Outcome got = readWithReader(file, "xl/sheet.xml", std::size_t(piece));
        // Set only when the reader opened, so even the row that gives no bytes must get past
        // open() and fail while reading.
        QCOMPARE(got.here, !stored);
        QCOMPARE(got.fault, fault);
        // libzip refuses exactly what is refused here
        QCOMPARE(libzipReadsIt(file, "xl/sheet.xml"), fault == ZipReadFault::None);
        QFETCH(int, given);
        if (given == 0)
            QVERIFY(got.bytes == text);
        else if (given == 1)
            QVERIFY(got.bytes.size() < text.size() && text.compare(0, got.bytes.size(), got.bytes) == 0);
        else
            QVERIFY(got.bytes.empty());
        // the entries around it are untouched
        QCOMPARE(readWithReader(file, "z.txt", 64).bytes, std::string("after"));
    }

    // The .xlsx reader gives each fault of a deflated sheet in libzip's
    // words, keeps its own bound on the declared size, and reads what
    // libzip let pass.
    void workbookFaultsInLibzipWords_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("reason"); // empty: read whole
        QTest::newRow("CRC") << Damage::Crc << "is damaged (CRC error)";
        QTest::newRow("packed bytes cut short") << Damage::PackedCut << "is damaged (CRC error)";
        QTest::newRow("deflate data") << Damage::PackedBytes << "is damaged (Zlib error: data error)";
        // ZipEntryReader lets this size pass, as entryReads expects; the refusal comes from the
        // bound readExcel keeps.
        QTest::newRow("declared smaller") << Damage::SizeSmaller << "holds more than its declared size";
        QTest::newRow("declared larger") << Damage::SizeLarger << "";
    }
    void workbookFaultsInLibzipWords()
    {
        QFETCH(Damage, damage);
        QFETCH(QString, reason);
        const std::string rows = sheetLikeText(100000);
        // The rows are cut after the last closed one (6 is the length of its end tag), since
        // sheetLikeText may stop inside a row and the sheet must be well-formed.
        const std::string sheet =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
            rows.substr(0, rows.rfind("</row>") + 6) + "</sheetData></worksheet>";
        const std::string file = path("book.xlsx");
        // The parts form a chain: the workbook names rId1, the relationships lead from rId1 to
        // worksheets/sheet1.xml, and that path is taken from xl/.
        QVERIFY(
            writeArchive(file,
                         {{"xl/workbook.xml",
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                           "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                          {"xl/_rels/workbook.xml.rels",
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                           "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                          {"xl/worksheets/sheet1.xml", sheet}},
                         false));
        // sound, it reads whole: every row, five columns
        std::size_t rowCount = 0;
        for (std::size_t at = sheet.find("<row "); at != std::string::npos; at = sheet.find("<row ", at + 1))
            ++rowCount;
        // Read before the damage is done, as the table that a workbook read in spite of its damage
        // must equal.
        const LoadedTable sound = readExcel(file);
        QCOMPARE(sound.TableRows, rowCount);
        QCOMPARE(sound.TableCols, std::size_t(5));
        std::string bytes = readBytes(file);
        ::damage(bytes, "xl/worksheets/sheet1.xml", damage);
        writeBytes(file, bytes);
        try {
            // Getting past this line is right only for a row without a reason; with one, readExcel
            // must have thrown.
            const LoadedTable damaged = readExcel(file);
            QVERIFY2(reason.isEmpty(), "the damaged workbook was read");
            QVERIFY(damaged.table == sound.table);
        } catch (const ReadError &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(!reason.isEmpty(), qPrintable(what));
            QVERIFY2(what.contains("the part xl/worksheets/sheet1.xml " + reason), qPrintable(what));
        }
    }

    void readAheadInOrder_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("throwAfter"); // bytes after which the source throws; -1 never
        // > 0: the pieces taken as they lie with this much room before them,
        // written into, every third piece held to the end, the others
        // handed back to be read into again
        QTest::addColumn<int>("headroom");
        QTest::newRow("many small pieces, shallow") << 100000 << 7 << 1 << -1 << 0;
        // Three pieces, 40000, 40000 and 20000 bytes, fewer than the depth of 8.
        QTest::newRow("few large pieces, deep") << 100000 << 40000 << 8 << -1 << 0;
        QTest::newRow("empty source") << 0 << 64 << 2 << -1 << 0;
        QTest::newRow("throws at once") << 100000 << 100 << 2 << 0 << 0;
        // The source checks for the throw at the start of a read, so the limit has to be a
        // multiple of the piece: 5000 is 50 pieces of 100, and exactly 5000 bytes are expected.
        QTest::newRow("throws after some pieces") << 100000 << 100 << 3 << 5000 << 0;
        QTest::newRow("taken, small pieces") << 100000 << 7 << 2 << -1 << 5;
        QTest::newRow("taken, large pieces, deep") << 100000 << 40000 << 8 << -1 << 4096;
        QTest::newRow("taken, empty source") << 0 << 64 << 2 << -1 << 16;
        QTest::newRow("taken, throws after some pieces") << 100000 << 100 << 3 << 5000 << 32;
    }
    void readAheadInOrder()
    {
        QFETCH(int, total);
        QFETCH(int, piece);
        QFETCH(int, depth);
        QFETCH(int, throwAfter);
        QFETCH(int, headroom);
        const std::string source = sheetLikeText(std::size_t(total));
        // Declared before ahead, like source, so that both outlive the reader that uses them
        // through references.
        std::size_t at = 0;
        ReadAhead ahead(
            [&](char *buf, std::size_t size) -> std::size_t {
                if (throwAfter >= 0 && at >= std::size_t(throwAfter))
                    throw std::runtime_error("source failed");
                // At the end of the text this is 0, which tells ReadAhead that the source is done.
                const std::size_t n = std::min(size, source.size() - at);
                std::memcpy(buf, source.data() + at, n);
                at += n;
                return n;
            },
            std::size_t(piece), std::size_t(depth), std::size_t(headroom));
        std::string got;
        bool threw = false;
        // pieces held: their bytes, and where they begin in the source
        std::vector<std::pair<ReadAhead::Piece, std::size_t>> held;
        try {
            if (headroom == 0) {
                // next adds to what got already holds, so got grows into the whole text.
                while (ahead.next(got) > 0) {}
            } else {
                QCOMPARE(ahead.headroom(), std::size_t(headroom));
                for (int k = 0;; ++k) {
                    ReadAhead::Piece p = ahead.take();
                    if (p.size == 0)
                        break;
                    QVERIFY(p.size <= std::size_t(piece));
                    // Done before the bytes are copied out: if the room overlapped them, a '#',
                    // which the text does not contain, would turn up in got.
                    std::memset(p.bytes.get(), '#', std::size_t(headroom)); // the room is the caller's
                    // The pieces come in order, so the length gathered so far is also this piece's
                    // place in the source.
                    const std::size_t begins = got.size();
                    got.append(p.bytes.get() + headroom, p.size);
                    // Pieces 0, 3, 6 and so on are kept, and the buffers of the others go back.
                    // Mixing the two shows whether a buffer still held is filled again.
                    if (k % 3 == 0)
                        held.emplace_back(std::move(p), begins);
                    else
                        ahead.recycle(std::move(p.bytes));
                }
            }
        } catch (const std::runtime_error &) {
            threw = true;
        }
        // A held piece is never read into again.
        for (const auto &[p, begins] : held)
            QVERIFY(std::string_view(p.bytes.get() + headroom, p.size) ==
                    std::string_view(source).substr(begins, p.size));
        QCOMPARE(threw, throwAfter >= 0);
        // The pieces read before the throw must all arrive before the exception does, so the limit
        // is also the length expected.
        const std::size_t expected = throwAfter >= 0 ? std::size_t(throwAfter) : source.size();
        QCOMPARE(got.size(), expected);
        QVERIFY(got == source.substr(0, expected));
    }

    // Dropped while its source still has plenty, the reading thread stops
    // at its next piece instead of reading the rest.
    void readAheadStopsWhenDropped()
    {
        // Atomic because the source counts on the reading thread while the test looks at the
        // number from its own. It stands outside the block so that it outlives ahead.
        std::atomic<int> reads{0};
        {
            ReadAhead ahead(
                [&](char *buf, std::size_t size) -> std::size_t {
                    ++reads;
                    // This source has no end, so nothing but the drop can stop the reading.
                    std::memset(buf, 'x', size);
                    return size;
                },
                16, 2);
            std::string first;
            QCOMPARE(ahead.next(first), std::size_t(16));
        }
        // One piece taken, two waiting at a depth of 2 and one being read make four.
        QVERIFY2(reads.load() <= 4, qPrintable(QString::number(reads.load())));
    }
};

VELMORA_TEST(ZipInflateTest)
#include "test_zip_inflate.moc"
