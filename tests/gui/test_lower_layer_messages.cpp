// Every message the lower layers (readers, project file, column extraction,
// least squares) can raise, shown in the Russian interface: each one is
// raised for real, from the fixtures and the fuzz findings in tests/data or
// from a small input made here, and must come out in Russian with no English
// sentence left beside the file names, cell texts and system reasons it
// quotes.  Every phrase of the catalogues has its Russian in the compiled
// catalogue, whether or not an input reaches it.
#include "common/test_registry.h"

#include "database/data_base.h"
#include "database/number_syntax.h"
#include "database/read_messages.h"
#include "database/text_lines.h"
#include "main/message_text.h"
#include "main/translation.h"
#include "numeric/cm.h"
#include "numeric/construction_points.h"
#include "numeric/lsm.h"
#include "numeric/numeric_messages.h"
#include "project/project_file.h"
#include "project/project_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;

using Raise = std::function<void()>;
// Lets a test row carry the function that raises its error: addColumn and QFETCH below move a
// Raise through QVariant. The macro specialises a Qt template and so stands outside any namespace.
Q_DECLARE_METATYPE(Raise)

namespace {

// Used both to install the translation and to load the catalogue directly; the English one below
// is put back when the class is done.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Two words in Latin letters in a row: an English phrase left in a Russian
// text.  Single Latin words (Excel, ZIP, XML) are names.
bool hasEnglishRun(const QString &text)
{
    // A match needs letters, at least one separator, and letters again. "not found" matches, a
    // lone "Excel" does not. A quoted name such as "workbook.xml" would match too, so callers
    // blank out quoted texts first.
    static const QRegularExpression run(QStringLiteral("[A-Za-z]+[\\s,;:.()'\"-]+[A-Za-z]+"));
    return text.contains(run);
}

bool hasCyrillic(const QString &text)
{
    // The range is the Unicode block Cyrillic, U+0400 to U+04FF; one letter is enough.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every phrase of `message` and the texts it quotes as they are.
void walk(const Message &message, QSet<const MessageTemplate *> &phrases, QStringList &quoted)
{
    // An argument may be a message itself, so the walk goes down into it and collects its phrase
    // as well. Empty texts are left out because replacing an empty string later would put a mark
    // between all the characters.
    phrases.insert(&message.phrase());
    for (const MessageArgument &a : message.arguments()) {
        if (a.message())
            walk(*a.message(), phrases, quoted);
        else if (!a.text().empty())
            quoted << QString::fromStdString(a.text());
    }
}

QStringList placeholders(const QString &text)
{
    // The result is sorted and freed of duplicates, so a translation may reorder or repeat its
    // placeholders: "%2 of %1, %2" gives %1 and %2. Only one digit is read, so "%10" would count
    // as %1.
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

// ---- small workbooks ---------------------------------------------------------

void put16(std::string &b, std::size_t at, std::uint16_t v)
{
    // Writes the low byte first, whatever the byte order of the machine: 0x0809 becomes 09 08. The
    // string must already be long enough, since nothing here makes it grow.
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(std::string &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// le16() and le32() return the same bytes as a new string, for records that are put together by
// concatenation instead of being patched in place.
std::string le16(std::uint16_t v)
{
    std::string b(2, '\0');
    put16(b, 0, v);
    return b;
}

std::string le32(std::uint32_t v)
{
    std::string b(4, '\0');
    put32(b, 0, v);
    return b;
}

// An OLE2 compound file (512-byte sectors) holding one stream of fewer than
// 4096 bytes, kept in the mini stream, under `name`.
std::string compoundFile(const char *name, const std::string &stream)
{
    // Marks with a fixed meaning in the sector tables: a free sector, the end of a chain, and a
    // sector that holds the table itself. kNone has the value of kFree but says "no entry" in the
    // directory.
    constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kNone = 0xFFFFFFFF;
    constexpr std::size_t kSector = 512, kMini = 64;
    // Both sizes are rounded up. A stream of 200 bytes takes 4 mini sectors, 256 bytes, and these
    // fit into 1 data sector. An empty stream takes none of either.
    const std::size_t miniBytes = (stream.size() + kMini - 1) / kMini * kMini;
    const std::size_t dataSectors = (miniBytes + kSector - 1) / kSector;
    // sector 0: FAT, 1: directory, 2: mini FAT, 3..: the mini stream
    std::string file(kSector * (4 + dataSectors), '\0');
    // The header fills the first 512 bytes, so sector n starts at 512 * (n + 1). This is why the
    // FAT is written at kSector, the directory at kSector * 2, the mini FAT at kSector * 3 and the
    // data at kSector * 4.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), signature, 8);
    put16(file, 24, 0x003E);
    put16(file, 26, 0x0003);
    put16(file, 28, 0xFFFE);
    // The sector sizes are stored as powers of two: 2^9 is kSector and, on the next line, 2^6 is
    // kMini. They have to change together with those constants.
    put16(file, 30, 9);
    put16(file, 32, 6);
    put32(file, 44, 1);
    put32(file, 48, 1);
    put32(file, 56, 4096);
    put32(file, 60, 2);
    put32(file, 64, 1);
    put32(file, 68, kEnd);
    // The header's own list of FAT sectors: the first of its 109 places names sector 0, the others
    // are free.
    for (std::size_t i = 0; i < 109; ++i)
        put32(file, 76 + 4 * i, i == 0 ? 0 : kFree);
    const auto fat = [&](std::size_t sector, std::uint32_t next) { put32(file, kSector + 4 * sector, next); };
    for (std::size_t i = 0; i < 128; ++i)
        fat(i, kFree);
    fat(0, kFatSector);
    fat(1, kEnd);
    fat(2, kEnd);
    // Chains the data sectors: entry 3 + i points to sector 4 + i and the last one ends the chain.
    // Two sectors give 3 -> 4 -> end. A stream below 4096 bytes needs at most 8 of them, so the
    // 128 entries of one FAT sector are enough.
    for (std::size_t i = 0; i < dataSectors; ++i)
        fat(3 + i, i + 1 < dataSectors ? std::uint32_t(4 + i) : kEnd);
    const std::size_t miniFat = kSector * 3;
    for (std::size_t i = 0; i < 128; ++i)
        put32(file, miniFat + 4 * i, kFree);
    const std::size_t miniSectors = miniBytes / kMini;
    // The same kind of chain inside the mini stream, but counted from 0. At most 64 entries are
    // used, so one sector holds this table too.
    for (std::size_t i = 0; i < miniSectors; ++i)
        put32(file, miniFat + 4 * i, i + 1 < miniSectors ? std::uint32_t(i + 1) : kEnd);
    const std::size_t dir = kSector * 2;
    // Fills one directory entry of 128 bytes. The name is widened byte by byte to UTF-16, so it
    // must be ASCII and at most 31 characters long. Its stored length is in bytes and includes the
    // terminator: "Workbook" gives 18.
    const auto entry = [&](std::size_t index, const char *entryName, std::uint8_t type, std::uint32_t child,
                           std::uint32_t start, std::uint32_t size) {
        const std::size_t at = dir + index * 128;
        const std::size_t length = std::strlen(entryName);
        for (std::size_t i = 0; i < length; ++i)
            put16(file, at + 2 * i, std::uint8_t(entryName[i]));
        put16(file, at + 64, std::uint16_t(2 * (length + 1)));
        file[at + 66] = char(type);
        file[at + 67] = 1;
        put32(file, at + 68, kNone);
        put32(file, at + 72, kNone);
        put32(file, at + 76, child);
        put32(file, at + 116, start);
        put32(file, at + 120, size);
    };
    // A link of zero would point to entry 0, so all four slots get "no entry" first, including the
    // two that stay unused.
    for (std::size_t i = 0; i < 4; ++i) {
        put32(file, dir + i * 128 + 68, kNone);
        put32(file, dir + i * 128 + 72, kNone);
        put32(file, dir + i * 128 + 76, kNone);
    }
    // The root entry owns the mini stream: it starts at sector 3 and its size is the rounded one.
    // The entry below it starts at mini sector 0 and gives the stream's true size, by which a
    // reader can tell the padding from the content.
    entry(0, "Root Entry", 5, 1, dataSectors ? 3 : kEnd, std::uint32_t(miniBytes));
    entry(1, name, 2, kNone, stream.empty() ? kEnd : 0, std::uint32_t(stream.size()));
    std::memcpy(file.data() + kSector * 4, stream.data(), stream.size());
    return file;
}

// A record is its type, the length of its body and the body. The length has 16 bits, so a body
// must stay below 65536 bytes.
std::string record(std::uint16_t type, const std::string &body)
{
    return le16(type) + le16(std::uint16_t(body.size())) + body;
}

std::string bof(std::uint16_t kind) { return record(0x0809, le16(0x0600) + le16(kind) + std::string(12, '\0')); }

// A BIFF8 workbook stream: the globals (with `globals` before the sheet's
// entry, and the sheet's entry only when `withSheet`), then one worksheet
// holding `cells`.
std::string biff8(const std::string &globals, const std::string &cells, bool withSheet = true)
{
    // The sheet's entry holds the position of the sheet in the stream, which has to be known
    // before the entry is written. With no extra globals the head has 20 bytes, the entry 4 + 6 +
    // 8 = 18 and the end record 4, so the sheet starts at 42.
    const std::string head = bof(0x0005) + globals;
    // The explicit length keeps the zero byte, which would otherwise end the literal after its
    // first character.
    const std::string name = std::string("\x06\x00", 2) + "Sheet1";
    const std::string eof = record(0x000A, "");
    const std::size_t sheetPos = head.size() + (withSheet ? 4 + 6 + name.size() : 0) + eof.size();
    const std::string sheetEntry = withSheet ? record(0x0085, le32(std::uint32_t(sheetPos)) + le16(0) + name) : "";
    return head + sheetEntry + eof + bof(0x0010) + cells + eof;
}

// Column numbers count from 0 and an .xls sheet has 256 columns, so the column 256 asked for below
// is the first one outside. The value's bytes are copied as they lie in memory, which fits the
// format on a little-endian machine.
std::string numberRecord(std::uint16_t row, std::uint16_t column)
{
    double v = 1.5;
    std::string bits(8, '\0');
    std::memcpy(bits.data(), &v, 8);
    return record(0x0203, le16(row) + le16(column) + le16(0) + bits);
}

// A package of parts, each stored or deflated, optionally encrypted.
struct Part {
    std::string name;
    std::string text;
    bool encrypted = false;
};

// The sources point into parts without copying them, so parts must stay alive and unchanged until
// zip_close(), where the data is read and the file is written.
bool writeZip(const QString &path, const std::vector<Part> &parts, bool store = false)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const Part &p : parts) {
        zip_source_t *source = zip_source_buffer(zip, p.text.data(), p.text.size(), 0);
        const zip_int64_t index = source ? zip_file_add(zip, p.name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // A source that was not added still belongs to the caller and is freed here; once
            // zip_file_add() succeeds, the archive owns it. zip_discard() then drops the archive
            // without writing a file.
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // Stored parts appear in the file byte for byte, which lets a test find a name or a value
        // there and patch it.
        if (store)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (p.encrypted && zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(zip);
            return false;
        }
    }
    // Packing and encrypting take place in this call, so their failures show up here and not where
    // the parts were added.
    return zip_close(zip) == 0;
}

// The sheet is found in two steps: r:id names rId1 here, and the relationships below give rId1 the
// target worksheets/sheet1.xml, relative to xl/. The names must agree with those in package().
const char *const kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char *const kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

std::string sheetXml(const std::string &rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// The sheet has to stay the third part: the tests replace or encrypt it as parts[2].
std::vector<Part> package(const std::string &rows)
{
    return {{"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/worksheets/sheet1.xml", sheetXml(rows)}};
}

} // namespace

// Sheets that are no well-formed XML, each in its own way.
const std::vector<std::pair<QString, std::string>> kBadSheets = {
    {"invalid token", "<worksheet><v>1<</v></worksheet>"},
    {"unclosed token", "<worksheet"},
    {"empty", ""},
    {"partial character", "<worksheet>\xC3"},
    {"mismatched tag", "<worksheet><sheetData></worksheet>"},
    {"duplicate attribute", "<worksheet a=\"1\" a=\"2\"/>"},
    {"junk after", "<worksheet/><more/>"},
    {"undefined entity", "<worksheet>&foo;</worksheet>"},
    {"character reference", "<worksheet>&#0;</worksheet>"},
    {"declaration not first", " <?xml version=\"1.0\"?><worksheet/>"},
    {"unknown encoding", "<?xml version=\"1.0\" encoding=\"klingon\"?><worksheet/>"},
    {"wrong encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet/>"},
    {"unclosed CDATA", "<worksheet><![CDATA[abc"},
    {"bad declaration", "<?xml versio=\"1.0\"?><worksheet/>"},
};

// A file that cannot be read gives an empty array. The callers notice this because the text they
// search for is then not found.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool overwrite(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// initTestCase() writes the input files once into m_dir, and inputs() turns files and small calls
// into named functions that raise. One test runs them row by row and checks the Russian text;
// another runs them all and checks which phrases were met. An input therefore needs both its file
// and its line in inputs().
class LowerLayerMessagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A failure ends the whole program. Going on would leave the file missing, and its row would
    // then pass with the message for a missing file instead of its own.
    QString write(const QString &name, const std::string &bytes) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }

    QString zipFile(const QString &name, const std::vector<Part> &parts, bool store = false) const
    {
        if (!writeZip(path(name), parts, store))
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    }

    // The file name and the kind are captured by value, because the function runs long after
    // inputs() has returned. The table that is read is dropped; only the error counts.
    static Raise read(const QString &file, DataBaseKind kind)
    {
        return [file, kind] { readDataBase(file.toStdString(), kind); };
    }
    static Raise readProject(const QString &file)
    {
        return [file] { readProjectFile(file.toStdString(), NumberSyntax{'.'}); };
    }
    // Parses the bytes directly, with "p.ksp" as the name for messages to quote, so no file is
    // needed.
    static Raise parse(const std::string &bytes)
    {
        return [bytes] { parseProject(bytes, "p.ksp", NumberSyntax{'.'}); };
    }

    // A project file with the given header lines (the rest of the 33 lines
    // "-1" or "0") and cells.
    static std::string project(std::vector<std::string> header, const std::string &cells = "")
    {
        // Missing header lines are filled with "0". Then the first line of each record except the
        // first becomes "-1" if it is still "0". So {"1", "1", "3"} sets both counts to 1 and puts
        // 3 into the first record.
        header.resize(kProjectHeaderLines, "0");
        for (std::size_t k = 0; k < kProjectRecordCount; ++k)
            if (header[2 + kProjectRecordLines * k] == "0" && k > 0)
                header[2 + kProjectRecordLines * k] = "-1";
        // The header lines end in CR LF; the cells are added as given, so a test chooses their
        // line ends itself.
        std::string out;
        for (const std::string &line : header)
            out += line + "\r\n";
        return out + cells;
    }

    // Every input that raises a message, by a name for the test row.
    std::vector<std::pair<QString, Raise>> inputs() const
    {
        std::vector<std::pair<QString, Raise>> list;
        const auto add = [&list](const QString &name, Raise raise) { list.emplace_back(name, std::move(raise)); };
        const QDir data(QStringLiteral(VELMORA_TEST_DATA));

        // the fixtures and fuzz findings that are refused (the others are
        // read as tables and projects, which other tests look at)
        const auto refused = [&add](const QString &name, Raise raise) {
            // Each file is read here once to see whether it is refused, and again when its row
            // runs. A file that reads well gets no row, and a folder without matching files simply
            // adds none.
            try {
                raise();
            } catch (const std::exception &) {
                add(name, std::move(raise));
            }
        };
        for (const QString &name : data.entryList({"*.xls", "*.xlsx"}, QDir::Files, QDir::Name))
            refused(name, read(data.filePath(name), DataBaseKind::Excel));
        for (const QString &name : data.entryList({"*.ksdb"}, QDir::Files, QDir::Name))
            refused(name, read(data.filePath(name), DataBaseKind::Ksdb));
        for (const QString &name : data.entryList({"*.txt"}, QDir::Files, QDir::Name))
            refused(name, read(data.filePath(name), DataBaseKind::Txt));
        for (const QString &name : data.entryList({"*.ksp"}, QDir::Files, QDir::Name))
            refused(name, readProject(data.filePath(name)));
        const QDir fuzz(data.filePath(QStringLiteral("fuzz")));
        for (const QString &name : fuzz.entryList({"*.xls", "*.xlsx"}, QDir::Files, QDir::Name))
            refused("fuzz/" + name, read(fuzz.filePath(name), DataBaseKind::Excel));
        for (const QString &name : fuzz.entryList({"*.ksp"}, QDir::Files, QDir::Name))
            refused("fuzz/" + name, readProject(fuzz.filePath(name)));

        // any file
        add("folder as ksdb", read(m_dir.path(), DataBaseKind::Ksdb));
        // The device exists and can be opened but is no regular file.
        add("device as txt", read(QStringLiteral("/dev/null"), DataBaseKind::Txt));
        add("missing ksdb", read(path("missing.ksdb"), DataBaseKind::Ksdb));
        // This one opens, but reading from its start fails because nothing is mapped at address 0.
        // It gives a read error that does not depend on file permissions.
        add("unreadable txt", read(QStringLiteral("/proc/self/mem"), DataBaseKind::Txt));
        add("too large txt", read(path("huge.txt"), DataBaseKind::Txt));
        // The file exists, so only the kind can be what is refused.
        add("unknown kind", read(path("one.ksdb"), DataBaseKind(0)));
        add("binary ksdb", read(path("binary.ksdb"), DataBaseKind::Ksdb));

        // text tables
        add("empty ksdb", read(path("empty.ksdb"), DataBaseKind::Ksdb));
        add("ksdb without row count", read(path("one.ksdb"), DataBaseKind::Ksdb));
        add("ksdb column count", read(path("columns.ksdb"), DataBaseKind::Ksdb));
        add("ksdb row count", read(path("rows.ksdb"), DataBaseKind::Ksdb));
        add("ksdb too many columns", read(path("wide.ksdb"), DataBaseKind::Ksdb));
        add("ksdb too many rows", read(path("long.ksdb"), DataBaseKind::Ksdb));
        add("empty txt", read(path("empty.txt"), DataBaseKind::Txt));
        add("txt too many rows", read(path("long.txt"), DataBaseKind::Txt));
        add("empty csv", read(path("empty.csv"), DataBaseKind::Csv));
        add("csv quote never closed", read(path("quote.csv"), DataBaseKind::Csv));
        add("csv text after a quote", read(path("afterquote.csv"), DataBaseKind::Csv));
        add("csv field too long", read(path("longfield.csv"), DataBaseKind::Csv));
        add("csv column far down", read(path("far.csv"), DataBaseKind::Csv));
        add("ksdb of the other separator, too wide", read(path("commas.ksdb"), DataBaseKind::Ksdb));
        // The note the window shows after the open, raised here to be read.
        add("ksdb of the other separator", [file = path("fewcommas.ksdb")] {
            // If the table came without a warning, at(0) would throw std::out_of_range, an error
            // with no catalogue phrase behind it, and the row would fail.
            const LoadedTable t = readDataBase(file.toStdString(), DataBaseKind::Ksdb);
            throw ReadError(t.warnings.at(0));
        });

        // workbooks
        add("folder as workbook", read(m_dir.path(), DataBaseKind::Excel));
        add("missing workbook", read(path("missing.xlsx"), DataBaseKind::Excel));
        add("text as workbook", read(path("one.ksdb"), DataBaseKind::Excel));
        add("xls password", read(path("password.xls"), DataBaseKind::Excel));
        add("xls no sheet", read(path("nosheet.xls"), DataBaseKind::Excel));
        add("xls column 256", read(path("column256.xls"), DataBaseKind::Excel));
        add("xls missing string", read(path("nostring.xls"), DataBaseKind::Excel));
        add("xls no workbook stream", read(path("nostream.xls"), DataBaseKind::Excel));
        add("xlsx encrypted with a password", read(path("encrypted.xls"), DataBaseKind::Excel));
        add("xlsx row name", read(path("rowname.xlsx"), DataBaseKind::Excel));
        add("xlsx row outside", read(path("rowoutside.xlsx"), DataBaseKind::Excel));
        add("xlsx cell name", read(path("cellname.xlsx"), DataBaseKind::Excel));
        add("xlsx string index", read(path("stringindex.xlsx"), DataBaseKind::Excel));
        add("xlsx boolean", read(path("boolean.xlsx"), DataBaseKind::Excel));
        add("xlsx date", read(path("date.xlsx"), DataBaseKind::Excel));
        add("xlsx sheet part missing", read(path("nosheetpart.xlsx"), DataBaseKind::Excel));
        add("xlsx encrypted part", read(path("encrypted.xlsx"), DataBaseKind::Excel));
        add("xlsx damaged part", read(path("crc.xlsx"), DataBaseKind::Excel));
        add("xlsx empty cells above", read(path("sparse.xlsx"), DataBaseKind::Excel));
        for (const auto &[name, xml] : kBadSheets)
            add(QStringLiteral("xlsx sheet: ") + name,
                read(path(QStringLiteral("xml-%1.xlsx").arg(name)), DataBaseKind::Excel));
        add("xlsx inconsistent archive", read(path("inconsistent.xlsx"), DataBaseKind::Excel));
        add("xlsx damaged deflate", read(path("deflate.xlsx"), DataBaseKind::Excel));
        add("xls empty workbook stream", read(path("emptystream.xls"), DataBaseKind::Excel));
        add("xlsx cell too long", read(path("longcell.xlsx"), DataBaseKind::Excel));
        add("txt line too long", read(path("longline.txt"), DataBaseKind::Txt));
        add("xlsx nested too deep", read(path("deep.xlsx"), DataBaseKind::Excel));
        add("xlsx tag too long", read(path("longtag.xlsx"), DataBaseKind::Excel));

        // project files
        add("empty project", parse(""));
        // The length of 3 is given so that the zero byte between the letters is kept.
        add("binary project", parse(project({"1", "1"}) + std::string("a\0b", 3)));
        add("short project", parse("1\r\n1\r\n"));
        add("project count not a number", parse(project({"x", "1"})));
        add("project column count negative", parse(project({"-2", "1"})));
        add("project row count negative", parse(project({"1", "-2"})));
        add("project setting too large", parse(project({"1", "1", "0", "99999999999"}, "A\r\n")));
        // Column 3 is asked for in a table of one column, and on the next line in a table of two:
        // the two rows are there for the singular and the plural wording.
        add("project column of one", parse(project({"1", "1", "3"}, "A\r\n")));
        add("project column of many", parse(project({"2", "1", "3"}, "A\r\nB\r\n")));
        // Needs m_manyNumbers, which initTestCase() fills; Qt Test runs that before the _data
        // functions, so the column is complete when the rows are built.
        add("project too many rows", parse(project({"1", "1"}, "A\r\n" + m_manyNumbers)));
        add("missing project", readProject(path("missing.ksp")));
        // The folder "none" is never made, so the file cannot be created there.
        add("saving into no folder", [this] { writeProjectFile(path("none/p.ksp").toStdString(), ProjectData{}); });
        // tables a project file or a .ksdb data base cannot hold as they stand
        const auto unkept = [this](std::vector<std::vector<std::string>> columns, bool ksdb) -> Raise {
            // The outer vector is the list of columns, each with its name first. {{"v", "1",
            // "abc"}} is one column named v with two values. The flag chooses between the check
            // for a .ksdb and the writing of a project file.
            return [this, columns, ksdb] {
                ProjectData data;
                for (std::size_t c = 0; c < columns.size(); ++c)
                    for (std::size_t r = 0; r < columns[c].size(); ++r)
                        data.table.setCell(c, r, columns[c][r]);
                data.TableCols = data.table.columnCount();
                data.TableRows = data.table.rowCount();
                if (ksdb)
                    requireKsdbKeepable(data.table, data.TableCols, data.TableRows, NumberSyntax{'.'}, "t.ksdb");
                else
                    writeProjectFile(path("kept.ksp").toStdString(), data);
            };
        };
        add("project: text value", unkept({{"v", "1", "abc"}}, false));
        // The empty cell lies between two values; an empty end of a column would not be a gap.
        add("project: gap", unkept({{"v", "1", "", "3"}}, false));
        add("project: no name", unkept({{"", "1"}, {"w", "2"}}, false));
        add("project: numeric name", unkept({{"v", "1"}, {"2", "3"}}, false));
        add("project: NUL", unkept({{std::string("a\0b", 3), "1"}}, false));
        add("ksdb: line break", unkept({{"a\nb", "1"}}, true));
        add("ksdb: control character", unkept({{"a\x01b", "1"}}, true));

        // columns and least squares
        add("not a number", [] {
            TableStore table;
            table.resize(1, 3);
            table.setCell(0, 0, "X1");
            table.setCell(0, 1, "1,2,3");
            CM(table.column(0));
        });
        add("a cell's text alone", [] { throw InvalidNumberError("abc"); });
        add("not a number in a column without a name", [] {
            TableStore table;
            // Row 0 is left empty on purpose, so the message has to point to the cell without a
            // column name to quote.
            table.setCell(0, 1, "1");
            table.setCell(0, 2, "n/a");
            CM(table.column(0));
        });
        add("lsm degree", [] { mnk(TArray{1, 2, 3}, 11); });
        // A polynomial of degree 3 has four coefficients, which two values cannot determine.
        add("lsm too few values", [] { mnk(TArray{1, 2}, 3); });
        add("spline of one value", [] { constructionPoints(TArray{4}, Smoothing::Spline, 7, false); });
        return list;
    }

    std::string m_manyNumbers; // a column of more rows than a table may have

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(installTranslation(kRussian));
        setCurrentNumberSyntax(NumberSyntax{'.'});
        // Each row takes two bytes, so the reserve is exact: 2 * 16777217 = 33554434 bytes. The
        // loop runs up to and including 16777216 and so makes one row too many for a table.
        m_manyNumbers.reserve(2 * (std::size_t(16777216) + 1));
        for (std::size_t i = 0; i <= 16777216; ++i)
            m_manyNumbers += "1\n";

        // One line and nothing after it: a .ksdb that ends before its row count. The file also
        // serves the rows for an unknown kind and for a text opened as a workbook.
        write("one.ksdb", "3\n");
        write("empty.ksdb", "");
        write("empty.txt", "");
        // The length of 9 counts the zero bytes, which would otherwise cut the text off after its
        // two header lines.
        write("binary.ksdb", std::string("1\n1\n\0\0\0\x01\x02", 9));
        // Here the header itself announces too much while the file holds a single cell, so the
        // refusal has to come from the announced count.
        write("columns.ksdb", "70000\n1\nA\n");
        write("rows.ksdb", "1\n99999999\nA\n");
        // The opposite case: the header announces one column and one row, and the lines below it
        // go past the limit of 65536 columns by one.
        std::string wide = "1\n1\n";
        for (int i = 0; i < 65537; ++i)
            wide += "c\n";
        write("wide.ksdb", wide);
        write("long.ksdb", "1\n1\nA\n" + m_manyNumbers);
        write("long.txt", "A\n" + m_manyNumbers);
        {
            QFile huge(path("huge.txt"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(kMaxTextFileBytes) + 1)); // sparse: no room taken
        }

        write("password.xls", compoundFile("Workbook", biff8(record(0x002F, std::string(54, '\0')), "")));
        write("nosheet.xls", compoundFile("Workbook", biff8("", "", false)));
        write("column256.xls", compoundFile("Workbook", biff8("", numberRecord(0, 256))));
        // The cell refers to string 7, but the globals hold no string table at all.
        write("nostring.xls",
              compoundFile("Workbook", biff8("", record(0x00FD, le16(0) + le16(0) + le16(0) + le32(7)))));
        // A sound compound file with a sound workbook inside; only the name of the stream is
        // wrong.
        write("nostream.xls", compoundFile("Other", biff8("", numberRecord(0, 0))));
        write("encrypted.xls", compoundFile("EncryptedPackage", std::string(200, '\x5A')));

        zipFile("rowname.xlsx", package("<row r=\"x\"><c r=\"A1\"><v>1</v></c></row>"));
        // A sheet ends at row 1048576, which is 2^20, so this is the first row outside.
        zipFile("rowoutside.xlsx", package("<row r=\"1048577\"/>"));
        zipFile("cellname.xlsx", package("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"));
        zipFile("stringindex.xlsx", package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x</v></c></row>"));
        zipFile("boolean.xlsx", package("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c></row>"));
        zipFile("date.xlsx", package("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>yesterday</v></c></row>"));
        for (const auto &[name, xml] : kBadSheets) {
            std::vector<Part> parts = package("");
            // Only the sheet is replaced. The workbook and its relationships stay sound, so the
            // reader gets as far as the broken XML.
            parts[2].text = xml;
            zipFile(QStringLiteral("xml-%1.xlsx").arg(name), parts);
        }
        write("emptystream.xls", compoundFile("Workbook", ""));
        // A cell and a line one character longer than a cell may be, a sheet
        // nested deeper than a workbook part is and a tag of megabytes.
        const std::string tooLong(32768, 'x');
        zipFile("longcell.xlsx",
                package("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + tooLong + "</t></is></c></row>"));
        write("longline.txt", "A\n" + tooLong + "\n");
        write("empty.csv", "");
        write("quote.csv", "a,b\n1,\"2\n");
        write("afterquote.csv", "a\n\"1\"2\n");
        write("longfield.csv", "a\n" + tooLong + "\n");
        // More than a million empty lines come before the only row with cells, so three columns
        // begin far down the table.
        write("far.csv", std::string(1100000, '\n') + "a,b,c\n");
        {
            // A .ksdb of decimal commas read under the point: each value is
            // a column of its own.
            std::string commas = "1\n70000\nt\n", few = "2\n6\nt\n";
            // 70000 rows give 70000 values, more than the 65536 columns allowed, so this file is
            // refused.
            for (int i = 0; i < 70000; ++i)
                commas += std::to_string(i) + ",5\n";
            // Ten rows stay within the limit, so this file is read, and the doubt about its
            // separator comes back as a warning.
            for (int i = 0; i < 10; ++i)
                few += std::to_string(i) + ",5\n";
            write("commas.ksdb", commas);
            write("fewcommas.ksdb", few);
        }
        {
            std::string deep;
            for (int i = 0; i < 300; ++i)
                deep += "<x>";
            for (int i = 0; i < 300; ++i)
                deep += "</x>";
            std::vector<Part> parts = package("");
            parts[2].text = "<worksheet>" + deep + "</worksheet>";
            zipFile("deep.xlsx", parts);
            // The tag name is 5 * 2^20 = 5242880 letters long. The XML is still well formed, so
            // its length is the only ground for refusing it.
            parts[2].text = "<worksheet><" + std::string(5u << 20, 'a') + "/></worksheet>";
            zipFile("longtag.xlsx", parts);
        }
        // An archive whose local header names another part than its
        // directory does (patched in a stored archive), and one whose sheet
        // does not inflate.
        const std::vector<Part> plain = package("<row r=\"1\"><c r=\"A1\"><v>12345</v></c></row>");
        {
            const QString name = zipFile("inconsistent.xlsx", plain, true);
            QByteArray bytes = readAll(name);
            // The first match is the name in the local header at the front of the archive; the
            // directory lies at the end and keeps the old spelling, so the two differ after the
            // patch.
            const qsizetype at = bytes.indexOf("xl/workbook.xml");
            QVERIFY(at > 0);
            bytes[at] = 'X';
            QVERIFY(overwrite(name, bytes));
        }
        {
            std::string rows;
            // 400 rows of changing numbers (919, 838, 757 and so on) keep the deflated sheet long
            // enough for the patch below to fall inside it.
            for (int r = 1; r <= 400; ++r)
                rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                        std::to_string(r * 7919 % 1000) + "</v></c></row>";
            const QString name = zipFile("deflate.xlsx", package(rows));
            QByteArray bytes = readAll(name);
            const QByteArray sheet("xl/worksheets/sheet1.xml");
            const qsizetype at = bytes.indexOf(sheet);
            QVERIFY(at > 0);
            // Skipping 40 bytes after the name leaves the header and the beginning of the packed
            // data as they were; the next 40 bytes are overwritten, so the damage is met in the
            // middle of inflating.
            for (qsizetype i = at + sheet.size() + 40; i < at + sheet.size() + 80; ++i)
                bytes[i] = char(0xFF);
            QVERIFY(overwrite(name, bytes));
        }
        // The relationships still point to worksheets/sheet1.xml, which this package does not
        // contain.
        zipFile("nosheetpart.xlsx", {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kWorkbookRels}});
        std::vector<Part> encrypted = package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        encrypted[2].encrypted = true;
        zipFile("encrypted.xlsx", encrypted);
        std::string sparse;
        // 80 columns with a single value each, all in the last row of the sheet: some 84 million
        // cells would have to exist for 80 values.
        for (int c = 0; c < 80; ++c) {
            std::string column;
            // Column letters count in base 26 without a zero, hence the - 1. 25 gives Z, 26 gives
            // AA, and the last column, 79, gives B and then C in front of it: CB.
            for (int n = c; n >= 0; n = n / 26 - 1)
                column.insert(column.begin(), char('A' + n % 26));
            sparse += "<c r=\"" + column + "1048576\"><v>1</v></c>";
        }
        zipFile("sparse.xlsx", package("<row r=\"1048576\">" + sparse + "</row>"));
        {
            const QString crc = zipFile("crc.xlsx", package("<row r=\"1\"><c r=\"A1\"><v>12345</v></c></row>"), true);
            QFile f(crc);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype at = bytes.indexOf("12345");
            QVERIFY(at > 0);
            // 12345 becomes 92345 in the stored data while the recorded checksum stays, so the
            // part unpacks to the right length and fails only the check.
            bytes[at] = '9';
            // readAll() left the position at the end of the file; without this step the bytes
            // would be appended instead of replacing the old ones.
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
        }
    }

    // The language and the number syntax belong to the whole process, so a test class that runs
    // after this one would otherwise start with Russian texts.
    void cleanupTestCase()
    {
        setCurrentNumberSyntax(NumberSyntax{'.'});
        installTranslation(kEnglish);
    }

    // Every phrase has its Russian in the compiled catalogue, with the same
    // placeholders and no English phrase left in it.
    void everyPhraseHasRussian_data()
    {
        QTest::addColumn<QString>("phrase");
        for (const MessageTemplate *t : allMessageTemplates())
            QTest::newRow(t->text) << QString::fromUtf8(t->text);
    }
    void everyPhraseHasRussian()
    {
        QFETCH(QString, phrase);
        // The catalogue is asked directly because its translate() returns an empty string for an
        // unknown phrase. QCoreApplication::translate() would return the English source and hide
        // the gap; it is used only at the end, to show that the installed translation agrees.
        QTranslator catalogue;
        QVERIFY(catalogue.load(kRussian, QStringLiteral("velmora"), QStringLiteral("_"), QStringLiteral(":/i18n")));
        const QString russian = catalogue.translate(kMessageContext, phrase.toUtf8().constData());
        QVERIFY2(!russian.isEmpty(), "no Russian for this phrase");
        QCOMPARE(placeholders(russian), placeholders(phrase));
        QString words = russian;
        // A mark is put in instead of just cutting the placeholder out. Otherwise "ZIP %1 XML"
        // would leave two Latin words side by side and look like an English phrase.
        words.replace(QRegularExpression(QStringLiteral("%[1-9]")), QStringLiteral("\x01"));
        QVERIFY2(!hasEnglishRun(words), qPrintable(russian));
        // A phrase made only of placeholders and punctuation, such as "%1: %2", has no words to
        // translate and so needs no Cyrillic letter.
        if (!words.remove(QChar(1)).remove(QRegularExpression(QStringLiteral("[\\s\\p{P}]"))).isEmpty())
            QVERIFY2(hasCyrillic(russian), qPrintable(russian));
        QCOMPARE(QCoreApplication::translate(kMessageContext, phrase.toUtf8().constData()), russian);
    }

    // Each input raises an error that carries a message of the catalogues,
    // and the window shows it in Russian.
    void raisedMessageIsRussian_data()
    {
        QTest::addColumn<Raise>("raise");
        for (auto &[name, raise] : inputs())
            QTest::newRow(qPrintable(name)) << raise;
    }
    void raisedMessageIsRussian()
    {
        QFETCH(Raise, raise);
        // Phrases are compared by address, not by text: each one raised must be the very object
        // that is listed among the templates.
        QSet<const MessageTemplate *> catalogue;
        for (const MessageTemplate *t : allMessageTemplates())
            catalogue.insert(t);
        try {
            raise();
        } catch (const ReadCancelled &) {
            // A cancelled read is told apart from the other errors, since it is no message to
            // show; the general handler comes after it.
            QFAIL("cancelled");
        } catch (const std::exception &e) {
            const Message *message = messageOf(e);
            QVERIFY2(message, e.what());
            // The text in what() and the message the error carries must say the same in English,
            // so logs and the window cannot drift apart.
            QCOMPARE(QString::fromStdString(message->english()), QString::fromUtf8(e.what()));
            QSet<const MessageTemplate *> phrases;
            QStringList quoted;
            walk(*message, phrases, quoted);
            for (const MessageTemplate *t : phrases)
                QVERIFY2(catalogue.contains(t), t->text);
            const QString shown = errorText(e);
            QVERIFY2(hasCyrillic(shown), qPrintable(shown));
            QString words = shown;
            // the longest first, so that a name holding another one goes whole
            std::sort(quoted.begin(), quoted.end(),
                      [](const QString &a, const QString &b) { return a.size() > b.size(); });
            // File names, cell texts and system reasons stay as they are in the Russian text, so
            // they are blanked out before the search for leftover English.
            for (const QString &q : quoted)
                words.replace(q, QStringLiteral("\x01"));
            QVERIFY2(!hasEnglishRun(words), qPrintable(shown));
            // Leaves the test as passed; falling out of the handler would reach the failure below,
            // which is meant for inputs that raise nothing.
            return;
        }
        QFAIL("no error was raised");
    }

    // The inputs reach every phrase but those no small input can reach.
    void inputsReachEveryPhrase()
    {
        QSet<const MessageTemplate *> reached;
        for (auto &[name, raise] : inputs()) {
            try {
                raise();
            } catch (const std::exception &e) {
                // An error without a message is passed over here because raisedMessageIsRussian()
                // fails on it. Nested phrases count as reached too, since walk() collects them.
                if (const Message *message = messageOf(e)) {
                    QStringList quoted;
                    walk(*message, reached, quoted);
                }
            }
        }
        // Phrases that are excused, each group with its reason. A listed phrase that is reached
        // after all is not reported.
        const QSet<const MessageTemplate *> beyondSmallInputs = {
            // more than 4 GB of text
            &msg::TextTooLargeForTable,
            &msg::ColumnTextFull,
            &msg::ProjectFileTooLarge,
            &msg::TableTextTooLarge,
            // a workbook that vanishes between the first look and the read
            &msg::WorkbookCannotBeOpened,
            // a text table made shorter by another program while it is read
            // where it is mapped (KsdbMappedTest::shortenedWhileRead)
            &msg::FileShortenedWhileRead,
            // an entry libzip has listed but cannot describe
            &msg::PartCannotBeRead,
            // libzip's and zlib's reasons for failing disks, memory,
            // passwords and packing methods
            &msg::ZipMultiDisk,
            &msg::ZipSeekError,
            &msg::ZipReadError,
            &msg::ZipNoSuchFile,
            &msg::ZipCannotOpen,
            &msg::ZipNoMemory,
            &msg::ZipCompressionUnsupported,
            &msg::ZipPrematureEnd,
            &msg::ZipEncryptionUnsupported,
            &msg::ZipWrongPassword,
            &msg::ZipTellError,
            &msg::ZipDataInvalid,
            &msg::ZlibStreamError,
            &msg::ZlibMemoryError,
            &msg::ZlibBufferError,
            // expat out of memory
            &msg::XmlOutOfMemory,
        };
        QStringList missing;
        // A phrase added to the catalogues fails here until an input in inputs() raises it or the
        // list above names it.
        for (const MessageTemplate *t : allMessageTemplates())
            if (!reached.contains(t) && !beyondSmallInputs.contains(t))
                missing << QString::fromUtf8(t->text);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

VELMORA_TEST(LowerLayerMessagesTest)
#include "test_lower_layer_messages.moc"
