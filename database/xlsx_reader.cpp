// The .xlsx reader: the workbook's first worksheet as the spreadsheet shows
// its values.  The parts are streamed out of the ZIP archive (libzip) through
// expat in chunks, so the sheet's XML is never held whole in memory.
//
// What a cell becomes:
//  - numbers: up to 15 significant digits with the user's decimal separator
//    (currentNumberSyntax().format); with a date number format (built-in ids
//    14-22 and 45-47, or a custom format with d/m/y/h/s codes) the date as
//    "dd.mm.yyyy", "hh:mm:ss" or "dd.mm.yyyy hh:mm:ss", by what the format shows;
//  - shared strings (rich-text runs joined, phonetic runs left out), inline
//    strings and the cached text of formulas as they stand;
//  - booleans TRUE / FALSE, error values (#DIV/0! ...) as their text;
//  - formulas show their cached result; one without a cached result is empty.
// The last used cell sets TableRows / TableCols: a cell with a value, a
// formula or a style other than the default counts; a bare <c/> does not.
// The <dimension> element is not trusted.
#include "database/data_base.h"
#include "database/excel_internal.h"
#include "database/read_messages.h"
#include "database/number_syntax.h"
#include "database/xlsx_row_scan.h"
#include "database/xlsx_zip_library.h"
#include "database/zip_inflate.h"

#include <expat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// Limits on what one archive entry may inflate to.
constexpr std::uint64_t kMaxEntryBytes = 2ull << 30;
constexpr std::uint64_t kRatioFreeBytes = 64ull << 20;
constexpr std::uint64_t kMaxRatio = 200;
constexpr int kChunk = 1 << 20;

// libzip's reason as a phrase when it is one a damaged workbook gives; the
// phrases are libzip's own English, so what() reads as libzip wrote it.  Any
// other reason is kept as libzip's text.
MessageArgument zipReason(zip_error_t *error)
{
    const int code = xlsxzip::zip_error_code_zip(error);
    const int system = xlsxzip::zip_error_code_system(error);
    const std::string text = xlsxzip::zip_error_strerror(error);
    const MessageTemplate *phrase = nullptr;
    bool withSystem = false;
    switch (code) {
    case ZIP_ER_MULTIDISK:
        phrase = &msg::ZipMultiDisk;
        break;
    case ZIP_ER_SEEK:
        phrase = &msg::ZipSeekError, withSystem = true;
        break;
    case ZIP_ER_READ:
        phrase = &msg::ZipReadError, withSystem = true;
        break;
    case ZIP_ER_CRC:
        phrase = &msg::ZipCrcError;
        break;
    case ZIP_ER_NOENT:
        phrase = &msg::ZipNoSuchFile;
        break;
    case ZIP_ER_OPEN:
        phrase = &msg::ZipCannotOpen, withSystem = true;
        break;
    case ZIP_ER_MEMORY:
        phrase = &msg::ZipNoMemory;
        break;
    case ZIP_ER_COMPNOTSUPP:
        phrase = &msg::ZipCompressionUnsupported;
        break;
    case ZIP_ER_EOF:
        phrase = &msg::ZipPrematureEnd;
        break;
    case ZIP_ER_NOZIP:
        phrase = &msg::ZipNotAnArchive;
        break;
    case ZIP_ER_INCONS:
        phrase = &msg::ZipInconsistent;
        break;
    case ZIP_ER_ENCRNOTSUPP:
        phrase = &msg::ZipEncryptionUnsupported;
        break;
    case ZIP_ER_NOPASSWD:
        phrase = &msg::ZipNoPassword;
        break;
    case ZIP_ER_WRONGPASSWD:
        phrase = &msg::ZipWrongPassword;
        break;
    case ZIP_ER_TELL:
        phrase = &msg::ZipTellError, withSystem = true;
        break;
    case ZIP_ER_COMPRESSED_DATA:
        phrase = &msg::ZipDataInvalid;
        break;
    case ZIP_ER_ZLIB: {
        // zlib's own words for the codes inflating can end in
        const MessageTemplate *zlib = system == Z_DATA_ERROR     ? &msg::ZlibDataError
                                      : system == Z_STREAM_ERROR ? &msg::ZlibStreamError
                                      : system == Z_MEM_ERROR    ? &msg::ZlibMemoryError
                                      : system == Z_BUF_ERROR    ? &msg::ZlibBufferError
                                                                 : nullptr;
        if (zlib && xlsxzip::zip_error_system_type(error) == ZIP_ET_ZLIB) {
            Message reason(msg::ZipZlibError, Message(*zlib));
            if (reason.english() == text)
                return reason;
        }
        return text;
    }
    default:
        break;
    }
    if (phrase) {
        Message reason = withSystem ? Message(*phrase, std::strerror(system)) : Message(*phrase);
        if (reason.english() == text)
            return reason;
    }
    return text;
}

// expat's reason, as zipReason gives libzip's.
MessageArgument xmlReason(XML_Error code)
{
    const XML_LChar *text = XML_ErrorString(code);
    const MessageTemplate *phrase = nullptr;
    switch (code) {
    case XML_ERROR_NO_MEMORY:
        phrase = &msg::XmlOutOfMemory;
        break;
    case XML_ERROR_NO_ELEMENTS:
        phrase = &msg::XmlNoElement;
        break;
    case XML_ERROR_INVALID_TOKEN:
        phrase = &msg::XmlInvalidToken;
        break;
    case XML_ERROR_UNCLOSED_TOKEN:
        phrase = &msg::XmlUnclosedToken;
        break;
    case XML_ERROR_PARTIAL_CHAR:
        phrase = &msg::XmlPartialCharacter;
        break;
    case XML_ERROR_TAG_MISMATCH:
        phrase = &msg::XmlMismatchedTag;
        break;
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        phrase = &msg::XmlDuplicateAttribute;
        break;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        phrase = &msg::XmlJunkAfterDocument;
        break;
    case XML_ERROR_UNDEFINED_ENTITY:
        phrase = &msg::XmlUndefinedEntity;
        break;
    case XML_ERROR_BAD_CHAR_REF:
        phrase = &msg::XmlBadCharacterReference;
        break;
    case XML_ERROR_MISPLACED_XML_PI:
        phrase = &msg::XmlMisplacedDeclaration;
        break;
    case XML_ERROR_UNKNOWN_ENCODING:
        phrase = &msg::XmlUnknownEncoding;
        break;
    case XML_ERROR_INCORRECT_ENCODING:
        phrase = &msg::XmlWrongEncoding;
        break;
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        phrase = &msg::XmlUnclosedCdata;
        break;
    case XML_ERROR_XML_DECL:
        phrase = &msg::XmlBadDeclaration;
        break;
    default:
        break;
    }
    const std::string english = text ? text : "";
    if (phrase && english == phrase->text)
        return Message(*phrase);
    return english;
}

std::string_view localName(const XML_Char *name)
{
    std::string_view n(name);
    const std::size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const XML_Char *attribute(const XML_Char **atts, std::string_view local)
{
    for (; atts[0]; atts += 2)
        if (localName(atts[0]) == local)
            return atts[1];
    return nullptr;
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A part's text with the _xHHHH_ escapes of the file format resolved.
void unescapeOoxml(std::string &text)
{
    if (text.find("_x") == std::string::npos)
        return;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    auto escapeAt = [&](std::size_t i, unsigned &unit) {
        if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
            return false;
        unit = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            const int h = hex(text[k]);
            if (h < 0)
                return false;
            unit = unit * 16 + unsigned(h);
        }
        return true;
    };
    auto putUtf8 = [](std::string &out, unsigned cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | cp >> 6));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | cp >> 12));
            out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | cp >> 18));
            out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned unit;
        if (!escapeAt(i, unit)) {
            out.push_back(text[i++]);
            continue;
        }
        i += 7;
        if (unit >= 0xD800 && unit < 0xDC00) {
            unsigned low;
            if (escapeAt(i, low) && low >= 0xDC00 && low < 0xE000) {
                i += 7;
                putUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                putUtf8(out, 0xFFFD);
            }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            putUtf8(out, 0xFFFD);
        } else {
            putUtf8(out, unit);
        }
    }
    text.swap(out);
}

// Receives the events of one XML part.
struct XmlHandler {
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XML_Char **atts) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const XML_Char *, int) {}
};

struct ZipArchive {
    zip_t *zip = nullptr;
    ~ZipArchive()
    {
        if (zip)
            xlsxzip::zip_discard(zip);
    }
};

struct BlockResult;

class XlsxReader {
public:
    XlsxReader(const std::filesystem::path &file, const ReadProgress &progress) : m_file(file), m_progress(progress) {}

    LoadedTable read();

private:
public:
    [[noreturn]] void fail(Message what) const
    {
        throw ReadError(Message(msg::InFile, fileLabel(m_file), std::move(what)));
    }

private:
    bool hasEntry(const std::string &name) const;
    // Streams one entry through expat into handler; reportProgress for the sheet.
    void parseEntry(const std::string &name, XmlHandler &handler, bool reportProgress);
    std::string resolveTarget(const std::string &base, std::string_view target) const;

    void readStyles(const std::string &name);
    void readSharedStrings(const std::string &name);
    LoadedTable readSheet(const std::string &name);
    bool readSheetInBlocks(const std::string &name, char separator, SheetCollector &sheet);
    BlockResult parseBlock(const std::string &name, std::string_view rows, bool first, char separator) const;

    friend struct SheetHandler;
    friend struct SharedStringsHandler;

    std::filesystem::path m_file;
    const ReadProgress &m_progress;
    ZipArchive m_zip;
    bool m_date1904 = false;
    std::vector<DateParts> m_xfDates; // per cell style: the date parts its format shows
    // The shared strings part, read once; the table keeps these strings and
    // its cells refer to them.
    std::shared_ptr<SharedStrings> m_strings;
};

// ---- XML streaming ----------------------------------------------------------

// Workbook parts nest a few elements deep and their tags are short; deeper
// nesting or a longer tag (a name or attribute of megabytes) is refused as
// the part streams, before expat spends memory or time on it.  Text between
// tags is reported in pieces and may be longer.
constexpr int kMaxXmlDepth = 256;
constexpr std::int64_t kMaxXmlTokenBytes = std::int64_t(4) << 20;

struct ParseContext {
    XmlHandler *handler;
    XML_Parser parser;
    std::exception_ptr error;
    bool doctype = false;
    bool tooDeep = false;
    bool tooLong = false;
    int depth = 0;
    std::int64_t lastEvent = 0; // where the last reported event began
};

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **atts)
{
    auto *ctx = static_cast<ParseContext *>(data);
    ctx->lastEvent = XML_GetCurrentByteIndex(ctx->parser);
    if (++ctx->depth > kMaxXmlDepth || XML_GetCurrentByteCount(ctx->parser) > kMaxXmlTokenBytes) {
        (ctx->depth > kMaxXmlDepth ? ctx->tooDeep : ctx->tooLong) = true;
        XML_StopParser(ctx->parser, XML_FALSE);
        return;
    }
    try {
        ctx->handler->start(localName(name), atts);
    } catch (...) {
        ctx->error = std::current_exception();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

void XMLCALL onEnd(void *data, const XML_Char *name)
{
    auto *ctx = static_cast<ParseContext *>(data);
    ctx->lastEvent = XML_GetCurrentByteIndex(ctx->parser);
    --ctx->depth;
    try {
        ctx->handler->end(localName(name));
    } catch (...) {
        ctx->error = std::current_exception();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

void XMLCALL onText(void *data, const XML_Char *s, int len)
{
    auto *ctx = static_cast<ParseContext *>(data);
    ctx->lastEvent = XML_GetCurrentByteIndex(ctx->parser);
    try {
        ctx->handler->text(s, len);
    } catch (...) {
        ctx->error = std::current_exception();
        XML_StopParser(ctx->parser, XML_FALSE);
    }
}

// Workbook parts never carry a document type; refusing one keeps entity
// tricks out.
void XMLCALL onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    auto *ctx = static_cast<ParseContext *>(data);
    ctx->doctype = true;
    XML_StopParser(ctx->parser, XML_FALSE);
}

bool XlsxReader::hasEntry(const std::string &name) const
{
    return xlsxzip::zip_name_locate(m_zip.zip, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

// One archive entry, read in chunks under the size limits: its declared size
// and what it really inflates to are both held against them.
class EntryStream {
public:
    EntryStream(const XlsxReader &reader, zip_t *zip, const std::string &name) : m_reader(reader), m_name(name)
    {
        const zip_int64_t index = xlsxzip::zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            reader.fail(Message(msg::PartMissing, name));
        zip_stat_t st;
        xlsxzip::zip_stat_init(&st);
        if (xlsxzip::zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0)
            reader.fail(Message(msg::PartCannotBeRead, name, zipReason(xlsxzip::zip_get_error(zip))));
        m_declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        m_packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        checkSize(m_declared);
        if (!m_entry.open(zip, zip_uint64_t(index), st))
            reader.fail(Message(msg::PartCannotBeOpened, name, zipReason(m_entry.zipError())));
    }

    // Bytes read into buf, 0 at the end.
    std::size_t read(void *buf, std::size_t size)
    {
        const std::int64_t n = m_entry.read(buf, size);
        if (n < 0)
            m_reader.fail(Message(msg::PartDamaged, m_name, faultReason()));
        m_done += std::uint64_t(n);
        checkSize(m_done);
        if (m_declared && m_done > m_declared)
            m_reader.fail(Message(msg::PartLargerThanDeclared, m_name));
        return std::size_t(n);
    }

    std::uint64_t declared() const { return m_declared; }
    std::uint64_t done() const { return m_done; }

private:
    // The reason of a read that failed, in libzip's words for the same fault
    // when libzip inflates an entry itself.
    MessageArgument faultReason()
    {
        switch (m_entry.fault()) {
        case ZipReadFault::Data:
            return Message(msg::ZipZlibError, Message(msg::ZlibDataError));
        case ZipReadFault::Crc:
            return Message(msg::ZipCrcError);
        case ZipReadFault::None:
        case ZipReadFault::Archive:
            break;
        }
        return zipReason(m_entry.zipError());
    }

    void checkSize(std::uint64_t bytes) const
    {
        if (bytes > kMaxEntryBytes || (bytes > kRatioFreeBytes && bytes > kMaxRatio * m_packed))
            m_reader.fail(Message(msg::PartInflates, m_name, bytes, m_packed));
    }

    const XlsxReader &m_reader;
    std::string m_name;
    ZipEntryReader m_entry;
    std::uint64_t m_declared = 0, m_packed = 0, m_done = 0;
};

// Expat with VELMORA's handlers and its refusal of document types.
class XmlStream {
public:
    explicit XmlStream(XmlHandler &handler, const char *encoding = nullptr)
        : m_parser(XML_ParserCreate(encoding)), m_ctx{&handler, m_parser, nullptr}
    {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser, &m_ctx);
        XML_SetElementHandler(m_parser, onStart, onEnd);
        XML_SetCharacterDataHandler(m_parser, onText);
        XML_SetStartDoctypeDeclHandler(m_parser, onDoctype);
    }
    ~XmlStream() { XML_ParserFree(m_parser); }
    XmlStream(const XmlStream &) = delete;
    XmlStream &operator=(const XmlStream &) = delete;

    void *buffer(int size)
    {
        void *buf = XML_GetBuffer(m_parser, size);
        if (!buf)
            throw std::bad_alloc();
        return buf;
    }
    // Parses what buffer() was given; on a fault rethrows the handler's error
    // or fails with the XML error, naming the part.
    void parseBuffer(const XlsxReader &reader, const std::string &part, int size, bool last)
    {
        m_fed += size;
        check(reader, part, XML_ParseBuffer(m_parser, size, last));
    }
    void parse(const XlsxReader &reader, const std::string &part, std::string_view data, bool last)
    {
        m_fed += std::int64_t(data.size());
        check(reader, part, XML_Parse(m_parser, data.data(), int(data.size()), last));
    }

private:
    void check(const XlsxReader &reader, const std::string &part, XML_Status status);

    XML_Parser m_parser;
    ParseContext m_ctx;
    std::int64_t m_fed = 0; // bytes given to expat
};

void XmlStream::check(const XlsxReader &reader, const std::string &part, XML_Status status)
{
    if (status == XML_STATUS_OK) {
        // Bytes expat holds without an event are an unfinished tag (text is
        // reported as it comes): a long one is refused here, since expat
        // would scan it again with every further chunk.
        if (m_fed - m_ctx.lastEvent > kMaxXmlTokenBytes)
            reader.fail(Message(msg::PartTokenTooLong, part, kMaxXmlTokenBytes >> 20));
        return;
    }
    if (m_ctx.tooDeep)
        reader.fail(Message(msg::PartTooDeep, part, kMaxXmlDepth));
    if (m_ctx.tooLong)
        reader.fail(Message(msg::PartTokenTooLong, part, kMaxXmlTokenBytes >> 20));
    if (m_ctx.error)
        std::rethrow_exception(m_ctx.error);
    if (m_ctx.doctype)
        reader.fail(Message(msg::PartDoctype, part));
    reader.fail(
        Message(msg::PartNotXml, part, XML_GetCurrentLineNumber(m_parser), xmlReason(XML_GetErrorCode(m_parser))));
}

void XlsxReader::parseEntry(const std::string &name, XmlHandler &handler, bool reportProgress)
{
    EntryStream entry(*this, m_zip.zip, name);
    XmlStream xml(handler);
    for (;;) {
        void *buf = xml.buffer(kChunk);
        const std::size_t n = entry.read(buf, kChunk);
        const bool last = n == 0;
        xml.parseBuffer(*this, name, int(n), last);
        if (last)
            break;
        if (reportProgress && m_progress && !m_progress(entry.done(), std::max(entry.declared(), entry.done())))
            throw ReadCancelled();
    }
}

std::string XlsxReader::resolveTarget(const std::string &base, std::string_view target) const
{
    // base is the folder of the part that holds the relationship ("xl/").
    std::string path =
        (!target.empty() && target[0] == '/') ? std::string(target.substr(1)) : base + std::string(target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string piece = path.substr(start, slash - start);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string &piece : parts) {
        if (!out.empty())
            out.push_back('/');
        out += piece;
    }
    return out;
}

// ---- package structure ---------------------------------------------------

struct Relationship {
    std::string id, type, target; // type: only its last segment, from the '/' on
};

struct RelsHandler : XmlHandler {
    std::vector<Relationship> rels;
    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name != "Relationship")
            return;
        Relationship r;
        if (const char *v = attribute(atts, "Id"))
            r.id = v;
        // The types are long URLs told apart by their last segment: keeping
        // only that spares an allocation per relationship.
        if (const char *v = attribute(atts, "Type")) {
            const std::string_view type(v);
            const std::size_t slash = type.rfind('/');
            if (slash != std::string_view::npos)
                r.type = type.substr(slash);
        }
        if (const char *v = attribute(atts, "Target"))
            r.target = v;
        if (const char *mode = attribute(atts, "TargetMode"); mode && std::string_view(mode) == "External")
            return;
        rels.push_back(std::move(r));
    }
    void end(std::string_view) override {}
};

struct WorkbookHandler : XmlHandler {
    std::vector<std::string> sheetIds; // relationship ids in the workbook's order
    bool date1904 = false;
    bool inSheets = false;
    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name == "workbookPr") {
            if (const char *v = attribute(atts, "date1904"))
                date1904 = std::string_view(v) == "1" || std::string_view(v) == "true";
        } else if (name == "sheets") {
            inSheets = true;
        } else if (name == "sheet" && inSheets) {
            // the relationship id is r:id (any prefix); "sheetId" is another attribute
            const char *id = nullptr;
            for (const XML_Char **a = atts; a[0]; a += 2) {
                std::string_view n(a[0]);
                if (n.size() > 3 && endsWith(n, ":id"))
                    id = a[1];
            }
            sheetIds.push_back(id ? id : "");
        }
    }
    void end(std::string_view name) override
    {
        if (name == "sheets")
            inSheets = false;
    }
};

// ---- styles -----------------------------------------------------------------

struct StylesHandler : XmlHandler {
    std::unordered_map<unsigned, DateParts> custom;
    std::vector<unsigned> xfFormats;
    bool inCellXfs = false;
    static unsigned number(const char *v)
    {
        unsigned n = 0;
        if (v)
            std::from_chars(v, v + std::strlen(v), n);
        return n;
    }
    void start(std::string_view name, const XML_Char **atts) override
    {
        if (name == "numFmt") {
            const char *id = attribute(atts, "numFmtId");
            const char *code = attribute(atts, "formatCode");
            if (id && code)
                custom[number(id)] = customDateParts(code);
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            xfFormats.push_back(number(attribute(atts, "numFmtId")));
        }
    }
    void end(std::string_view name) override
    {
        if (name == "cellXfs")
            inCellXfs = false;
    }
};

void XlsxReader::readStyles(const std::string &name)
{
    StylesHandler styles;
    parseEntry(name, styles, false);
    m_xfDates.reserve(styles.xfFormats.size());
    for (unsigned id : styles.xfFormats) {
        auto it = styles.custom.find(id);
        m_xfDates.push_back(it != styles.custom.end() ? it->second : builtinDateParts(id));
    }
}

// ---- shared strings ---------------------------------------------------------

struct SharedStringsHandler : XmlHandler {
    XlsxReader &reader;
    std::string current;
    bool inItem = false, inText = false;
    int phonetic = 0;
    explicit SharedStringsHandler(XlsxReader &r) : reader(r) {}
    void start(std::string_view name, const XML_Char **) override
    {
        if (name == "si") {
            inItem = true;
            current.clear();
        } else if (name == "rPh") {
            ++phonetic;
        } else if (name == "t" && inItem && !phonetic) {
            inText = true;
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            inText = false;
        } else if (name == "rPh") {
            --phonetic;
        } else if (name == "si" && inItem) {
            inItem = false;
            unescapeOoxml(current);
            if (reader.m_strings->textBytes() + current.size() > kMaxTableTextBytes)
                throw ReadError(Message(msg::TableTextTooLarge, fileLabel(reader.m_file), kMaxTableTextBytes >> 30));
            reader.m_strings->add(current);
        }
    }
    void text(const XML_Char *s, int len) override
    {
        if (inText)
            current.append(s, std::size_t(len));
    }
};

void XlsxReader::readSharedStrings(const std::string &name)
{
    m_strings = std::make_shared<SharedStrings>();
    SharedStringsHandler handler(*this);
    parseEntry(name, handler, false);
    m_strings->shrinkToFit();
}

// ---- the sheet --------------------------------------------------------------

enum class CellType : std::uint8_t { Number, Shared, Inline, Boolean, Error, FormulaText, Date };

// "B12" -> column 1, row 11; false when the text is no cell reference.
bool parseReference(std::string_view ref, std::uint32_t &column, std::uint32_t &row)
{
    std::size_t i = 0;
    std::uint64_t col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        col = col * 26 + std::uint64_t((ref[i] | 0x20) - 'a' + 1);
        if (++i > 4)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    std::uint64_t r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9' || r > 100000000)
            return false;
        r = r * 10 + std::uint64_t(ref[i] - '0');
    }
    if (r == 0)
        return false;
    column = std::uint32_t(std::min<std::uint64_t>(col - 1, 0xFFFFFFFFu));
    row = std::uint32_t(std::min<std::uint64_t>(r - 1, 0xFFFFFFFFu));
    return true;
}

bool parseIndex(std::string_view text, std::uint64_t &value)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && !text.empty();
}

// Whether the number's own text already is its 15-digit form: an optional
// minus, digits without leading zeros, an optional fraction without trailing
// zeros, at most 15 significant digits, and a magnitude that the General
// format shows without exponent.  Most sheets store their numbers this way,
// which spares the conversion both ways.
bool isCanonicalNumber(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    const std::size_t intStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || intDigits > 15 || (intDigits > 1 && t[intStart] == '0'))
        return false;
    if (i == t.size())
        return !(intStart == 1 && intDigits == 1 && t[intStart] == '0'); // "-0" is shown as "0"
    if (t[i] != '.')
        return false;
    const std::size_t fracStart = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    const std::size_t fracDigits = i - fracStart;
    if (i != t.size() || fracDigits == 0 || t[i - 1] == '0')
        return false;
    if (t[intStart] != '0')
        return intDigits + fracDigits <= 15;
    std::size_t zeros = 0;
    while (zeros < fracDigits && t[fracStart + zeros] == '0')
        ++zeros;
    return zeros < 4 && fracDigits - zeros <= 15; // 0.0001 and up have no exponent
}

// Where a sheet's cells go: the table being built, or the cells of one
// block of rows read on a helper thread.
struct CellSink {
    virtual ~CellSink() = default;
    virtual void addCell(std::uint32_t column, std::uint32_t row, std::string_view text) = 0;
    // A cell holding shared string `index`, which exists and is not empty.
    virtual void addShared(std::uint32_t column, std::uint32_t row, std::uint32_t index) = 0;
    virtual void markUsed(std::uint32_t column, std::uint32_t row) = 0;
};

struct CollectorSink : CellSink {
    SheetCollector &sheet;
    explicit CollectorSink(SheetCollector &s) : sheet(s) {}
    void addCell(std::uint32_t column, std::uint32_t row, std::string_view text) override
    {
        sheet.addCell(column, row, text);
    }
    void addShared(std::uint32_t column, std::uint32_t row, std::uint32_t index) override
    {
        sheet.addShared(column, row, index);
    }
    void markUsed(std::uint32_t column, std::uint32_t row) override { sheet.markUsed(column, row); }
};

// Rows of a block that come before the block's first numbered row are
// counted from this base, to be placed once the rows before are known.
constexpr std::uint32_t kRelativeRowBase = 0x40000000;

// Thrown where a block of rows cannot be read without what precedes it.
struct NeedsContext {};

// A start tag's attributes by local name and value, as expat gives them or
// as the plain-rows scanner finds them.
struct ExpatAttributes {
    const XML_Char **atts;
    template <class F> void each(F f) const
    {
        for (const XML_Char **a = atts; a[0]; a += 2)
            f(localName(a[0]), std::string_view(a[1]));
    }
};
struct ScannedAttributes {
    const rowscan::Attributes &atts;
    template <class F> void each(F f) const
    {
        for (const rowscan::Attribute &a : atts)
            f(rowscan::localPart(a.name), a.value);
    }
};

struct SheetHandler : XmlHandler {
    const XlsxReader &reader;
    CellSink &sheet;
    const char separator;
    bool block = false; // reading one block of rows on its own
    bool sawRow = false;
    bool inSheetData = false;
    std::uint32_t row = 0;
    bool haveRow = false;
    std::uint32_t nextColumn = 0;

    // the cell being read
    bool inCell = false;
    std::uint32_t cellColumn = 0, cellRow = 0;
    CellType type = CellType::Number;
    std::uint32_t style = 0;
    bool hasValue = false, hasFormula = false, inValue = false, inInline = false, inInlineText = false;
    int phonetic = 0;
    std::string value;
    std::string formatted;

    SheetHandler(const XlsxReader &r, CellSink &sink, char sep) : reader(r), sheet(sink), separator(sep)
    {
        value.reserve(64);
        formatted.reserve(64);
    }

    void start(std::string_view name, const XML_Char **atts) override { startElement(name, ExpatAttributes{atts}); }
    // The same for a start tag of plain rows, whose attributes are views
    // into the rows.
    void start(std::string_view name, const rowscan::Attributes &atts) { startElement(name, ScannedAttributes{atts}); }

    template <class Attributes> void startElement(std::string_view name, const Attributes &atts)
    {
        using rowscan::is;
        if (!inSheetData) {
            if (is(name, "sheetData"))
                inSheetData = true;
            return;
        }
        if (inCell) {
            if (is(name, "v")) {
                inValue = true;
                hasValue = true;
                value.clear();
            } else if (is(name, "f")) {
                hasFormula = true;
            } else if (is(name, "is")) {
                inInline = true;
                hasValue = true;
                value.clear();
            } else if (is(name, "rPh")) {
                ++phonetic;
            } else if (is(name, "t") && inInline && !phonetic) {
                inInlineText = true;
            }
            return;
        }
        if (is(name, "c")) {
            startCell(atts);
        } else if (is(name, "row")) {
            bool numbered = false;
            std::string_view r;
            atts.each([&](std::string_view n, std::string_view v) {
                if (!numbered && is(n, "r")) {
                    numbered = true;
                    r = v;
                }
            });
            if (numbered) {
                std::uint64_t n = 0;
                if (!parseIndex(r, n) || n == 0)
                    reader.fail(Message(msg::RowNumbered, std::string(r)));
                if (n > kMaxSheetRows)
                    reader.fail(Message(msg::RowOutsideLargestSheet, n));
                row = std::uint32_t(n - 1);
            } else if (haveRow) {
                ++row;
            }
            haveRow = true;
            sawRow = true;
            nextColumn = 0;
        }
    }

    template <class Attributes> void startCell(const Attributes &atts)
    {
        if (block && !sawRow)
            throw NeedsContext(); // a cell outside any row follows the cell before it
        inCell = true;
        type = CellType::Number;
        style = 0;
        hasValue = hasFormula = inValue = inInline = inInlineText = false;
        phonetic = 0;
        bool referenced = false;
        std::string_view ref;
        atts.each([&](std::string_view n, std::string_view v) {
            using rowscan::is;
            if (is(n, "r")) {
                referenced = true;
                ref = v;
            } else if (is(n, "t")) {
                type = is(v, "s")           ? CellType::Shared
                       : is(v, "n")         ? CellType::Number
                       : is(v, "inlineStr") ? CellType::Inline
                       : is(v, "b")         ? CellType::Boolean
                       : is(v, "e")         ? CellType::Error
                       : is(v, "str")       ? CellType::FormulaText
                       : is(v, "d")         ? CellType::Date
                                            : CellType::Number;
            } else if (is(n, "s")) {
                std::uint64_t s = 0;
                if (parseIndex(v, s))
                    style = std::uint32_t(std::min<std::uint64_t>(s, 0xFFFFFFFFu));
            }
        });
        if (referenced) {
            if (!parseReference(ref, cellColumn, cellRow))
                reader.fail(Message(msg::CellNamed, std::string(ref)));
        } else {
            cellColumn = nextColumn;
            cellRow = row;
        }
        if (cellColumn >= kMaxSheetColumns || (cellRow >= kMaxSheetRows && cellRow < kRelativeRowBase))
            reader.fail(Message(msg::CellOutsideLargestSheet, cellName(cellColumn, cellRow)));
        nextColumn = cellColumn + 1;
        row = cellRow;
        haveRow = true;
    }

    void end(std::string_view name) override
    {
        if (!inSheetData)
            return;
        using rowscan::is;
        if (inCell) {
            if (is(name, "v")) {
                inValue = false;
            } else if (is(name, "t")) {
                inInlineText = false;
            } else if (is(name, "rPh")) {
                --phonetic;
            } else if (is(name, "is")) {
                inInline = false;
            } else if (is(name, "c")) {
                inCell = false;
                finishCell();
            }
            return;
        }
        if (is(name, "sheetData"))
            inSheetData = false;
    }

    void text(const XML_Char *s, int len) override
    {
        if (inValue || inInlineText)
            value.append(s, std::size_t(len));
    }

    DateParts dateParts() const { return style < reader.m_xfDates.size() ? reader.m_xfDates[style] : NoDate; }

    void finishCell()
    {
        const std::uint32_t c = cellColumn, r = cellRow;
        if (!hasValue || value.empty()) {
            // An empty string (a text cell, a formula giving "") is a used
            // cell; so is a formula without a cached result or a cell with a
            // style of its own.  An empty number is nothing.
            if ((hasValue && type != CellType::Number) || hasFormula || style != 0)
                sheet.markUsed(c, r);
            return;
        }
        switch (type) {
        case CellType::Number:
            numberCell(c, r);
            break;
        case CellType::Shared: {
            std::uint64_t index = 0;
            if (!parseIndex(value, index))
                reader.fail(Message(msg::MalformedSharedStringIndex, cellName(c, r), value));
            if (!reader.m_strings || index >= reader.m_strings->size())
                reader.fail(Message(msg::MissingSharedString, cellName(c, r), index));
            if ((*reader.m_strings)[index].empty())
                sheet.markUsed(c, r);
            else
                sheet.addShared(c, r, std::uint32_t(index));
            break;
        }
        case CellType::Boolean: {
            std::uint64_t b = 0;
            if (parseIndex(value, b) && b <= 1)
                sheet.addCell(c, r, b ? "TRUE" : "FALSE");
            else if (value == "true" || value == "false")
                sheet.addCell(c, r, value == "true" ? "TRUE" : "FALSE");
            else
                reader.fail(Message(msg::MalformedBoolean, cellName(c, r), value));
            break;
        }
        case CellType::Date: {
            std::string_view iso(value);
            if (!formatIsoDate(iso, formatted))
                reader.fail(Message(msg::MalformedDate, cellName(c, r), value));
            sheet.addCell(c, r, formatted);
            break;
        }
        case CellType::Inline:
        case CellType::FormulaText:
        case CellType::Error:
            unescapeOoxml(value);
            if (value.empty())
                sheet.markUsed(c, r);
            else
                sheet.addCell(c, r, value);
            break;
        }
    }

    void numberCell(std::uint32_t c, std::uint32_t r)
    {
        std::string_view t(value);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\n' || t.front() == '\r' || t.front() == '\t'))
            t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r' || t.back() == '\t'))
            t.remove_suffix(1);
        const DateParts parts = dateParts();
        if (parts == NoDate && isCanonicalNumber(t)) {
            if (separator != '.') {
                formatted.assign(t);
                if (const std::size_t dot = formatted.find('.'); dot != std::string::npos)
                    formatted[dot] = separator;
                sheet.addCell(c, r, formatted);
            } else {
                sheet.addCell(c, r, t);
            }
            return;
        }
        double v = 0;
        const char *begin = t.data(), *stop = t.data() + t.size();
        if (begin != stop && *begin == '+')
            ++begin;
        const auto res = std::from_chars(begin, stop, v);
        if (res.ec != std::errc() || res.ptr != stop || t.empty())
            reader.fail(Message(msg::MalformedNumber, cellName(c, r), value));
        if (parts != NoDate && formatDateSerial(v, reader.m_date1904, parts, formatted)) {
            sheet.addCell(c, r, formatted);
            return;
        }
        char buf[kGeneralNumberMax];
        sheet.addCell(c, r, std::string_view(buf, formatGeneralNumber(v, separator, buf)));
    }
};

// ---- reading a long sheet in blocks of rows -----------------------------------
//
// Expat reads about 60 MB of sheet XML a second, several times slower than
// the archive inflates, so a long sheet is cut after row end tags into blocks
// that helper threads parse at once, each with its own parser; the blocks'
// cells then go into the table in document order.  The part before the rows
// and the part after them go through one more parser, so the whole part is
// checked as well-formed just as in one pass.  Whenever a block cannot stand
// on its own (a cut inside a comment or CDATA section, a cell outside any
// row, any error at all), the sheet is read again in one plain pass, whose
// result or message is the one that counts.

// A row longer than this (or a tag that never ends) is left to the plain
// pass, which streams it rather than holding it whole.
constexpr std::size_t kMaxPending = 16u << 20;

XlsxBlockReading &blockReading()
{
    static XlsxBlockReading settings;
    return settings;
}

struct BlockResult {
    struct Cell {
        // length kUsedOnly: a used cell without text; kShared: offset is
        // the number of a shared string
        std::uint32_t column, row, offset, length;
    };
    static constexpr std::uint32_t kUsedOnly = 0xFFFFFFFFu;
    static constexpr std::uint32_t kShared = 0xFFFFFFFEu;
    bool ok = false;
    std::vector<Cell> cells;
    std::string text;
    std::uint32_t row = 0, nextColumn = 0;
    bool haveRow = false;
    bool scanned = false; // read by the plain-rows scanner rather than expat
};

struct BlockSink : CellSink {
    BlockResult &result;
    explicit BlockSink(BlockResult &r) : result(r) {}
    void addCell(std::uint32_t column, std::uint32_t row, std::string_view text) override
    {
        // A cell too long or a block too large is left to the reading in
        // one pass, which refuses it with its message.
        if (result.text.size() + text.size() > 0xFFFFFFF0u ||
            (text.size() > kMaxCellCharacters && exceedsCellLength(text)))
            throw std::length_error("block too large");
        result.cells.push_back({column, row, std::uint32_t(result.text.size()), std::uint32_t(text.size())});
        result.text.append(text);
    }
    void addShared(std::uint32_t column, std::uint32_t row, std::uint32_t index) override
    {
        result.cells.push_back({column, row, index, BlockResult::kShared});
    }
    void markUsed(std::uint32_t column, std::uint32_t row) override
    {
        result.cells.push_back({column, row, 0, BlockResult::kUsedOnly});
    }
};

// Finds the <sheetData> start tag: where the rows begin and how a row's end
// tag reads with the element prefix in use.  False when there is none or it
// is empty.
bool findRowsStart(const std::string &data, std::size_t &rowsBegin, std::string &rowEnd)
{
    for (std::size_t p = data.find("sheetData"); p != std::string::npos; p = data.find("sheetData", p + 1)) {
        std::size_t q = p;
        while (q > 0 && (std::isalnum((unsigned char)data[q - 1]) || data[q - 1] == '_' || data[q - 1] == '-' ||
                         data[q - 1] == '.' || data[q - 1] == ':'))
            --q;
        if (q == 0 || data[q - 1] != '<')
            continue;
        const std::string prefix = data.substr(q, p - q);
        if (!prefix.empty() && prefix.back() != ':')
            continue;
        const std::size_t after = p + 9;
        if (after >= data.size() || !(data[after] == '>' || data[after] == ' ' || data[after] == '\t' ||
                                      data[after] == '\r' || data[after] == '\n'))
            continue;
        const std::size_t gt = data.find('>', after);
        if (gt == std::string::npos || data[gt - 1] == '/')
            return false;
        rowsBegin = gt + 1;
        rowEnd = "</" + prefix + "row>";
        return true;
    }
    return false;
}

// Whether the part is UTF-8, as the blocks' parsers take it to be.
bool isUtf8Part(std::string_view data)
{
    if (data.size() >= 2 &&
        ((unsigned char)data[0] == 0xFE || (unsigned char)data[0] == 0xFF || data[0] == 0 || data[1] == 0))
        return false;
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);
    if (data.substr(0, 5) != "<?xml")
        return true;
    const std::size_t end = data.find("?>");
    const std::string_view decl = data.substr(0, end);
    const std::size_t enc = decl.find("encoding");
    if (enc == std::string_view::npos)
        return true;
    const std::size_t quote = decl.find_first_of("\"'", enc);
    if (quote == std::string_view::npos)
        return false;
    const std::size_t close = decl.find(decl[quote], quote + 1);
    if (close == std::string_view::npos)
        return false;
    std::string name(decl.substr(quote + 1, close - quote - 1));
    for (char &c : name)
        c = char(std::tolower((unsigned char)c));
    return name == "utf-8" || name == "utf8";
}

BlockResult XlsxReader::parseBlock(const std::string &name, std::string_view rows, bool first, char separator) const
{
    auto prepare = [first](SheetHandler &handler) {
        handler.inSheetData = true;
        if (!first) {
            handler.block = true;
            handler.haveRow = true;
            handler.row = kRelativeRowBase;
        }
    };
    // Rows of the plain shape are read by the scanner; any other block, or
    // one the handler finds fault with, goes through expat from its start.
    {
        BlockResult result;
        try {
            BlockSink sink(result);
            SheetHandler handler(*this, sink, separator);
            prepare(handler);
            rowscan::PlainRows<SheetHandler> scanner(handler);
            if (scanner.scan(rows)) {
                result.row = handler.row;
                result.haveRow = handler.haveRow;
                result.nextColumn = handler.nextColumn;
                result.ok = handler.inSheetData;
                result.scanned = true;
                return result;
            }
        } catch (...) {
            // expat's reading below decides
        }
    }
    BlockResult result;
    try {
        BlockSink sink(result);
        SheetHandler handler(*this, sink, separator);
        prepare(handler);
        XmlStream xml(handler, "UTF-8");
        xml.parse(*this, name, "<velmora-rows>", false);
        // in slices, so that the parser's own buffer stays small
        for (std::size_t at = 0; at < rows.size(); at += kChunk / 4)
            xml.parse(*this, name, rows.substr(at, kChunk / 4), false);
        xml.parse(*this, name, "</velmora-rows>", true);
        result.row = handler.row;
        result.haveRow = handler.haveRow;
        result.nextColumn = handler.nextColumn;
        result.ok = handler.inSheetData;
    } catch (...) {
        result.ok = false;
    }
    return result;
}

bool XlsxReader::readSheetInBlocks(const std::string &name, char separator, SheetCollector &sheet)
{
    EntryStream entry(*this, m_zip.zip, name);
    const unsigned threads = std::min(8u, std::thread::hardware_concurrency());
    const XlsxBlockReading settings = blockReading();
    if (entry.declared() < settings.minimumBytes || threads < 2)
        return false;
    const std::size_t kBlockBytes = std::max<std::size_t>(settings.blockBytes, 64);
    // The part inflates on a thread of its own, a few blocks ahead of the
    // cutting into rows here.
    // Each piece keeps room before its bytes for the start of the row the
    // piece before ended in, so that a block is cut out of the piece as it
    // came, without a copy.
    constexpr std::size_t kHeadroom = 64 * 1024;
    ReadAhead ahead([&entry](char *buf, std::size_t size) { return entry.read(buf, size); }, kBlockBytes, threads + 2,
                    kHeadroom);
    std::string pending;
    std::uint64_t done = 0;
    auto counted = [&](std::size_t n) {
        done += n;
        if (m_progress && !m_progress(done, std::max(entry.declared(), done)))
            throw ReadCancelled();
        return n;
    };
    auto readMore = [&]() { return counted(ahead.next(pending)); };

    // Up to the rows: through the parser that also takes the end of the part.
    std::size_t rowsBegin = 0;
    std::string rowEnd;
    for (;;) {
        const std::size_t n = readMore();
        if (findRowsStart(pending, rowsBegin, rowEnd))
            break;
        if (n == 0 || pending.size() > kMaxPending)
            return false;
    }
    if (!isUtf8Part(pending))
        return false;
    CollectorSink collector(sheet);
    SheetHandler outer(*this, collector, separator);
    XmlStream outerXml(outer);
    outerXml.parse(*this, name, std::string_view(pending).substr(0, rowsBegin), false);
    if (!outer.inSheetData || outer.inCell)
        return false;
    pending.erase(0, rowsBegin);

    std::uint32_t row = outer.row, nextColumn = outer.nextColumn;
    bool haveRow = outer.haveRow;
    bool failed = false;
    auto merge = [&](BlockResult block, bool first) {
        if (!block.ok || (!first && !haveRow)) {
            failed = true;
            return;
        }
        ++(block.scanned ? blockReading().blocksScanned : blockReading().blocksThroughExpat);
        auto place = [&](std::uint32_t r) { return r >= kRelativeRowBase ? row + (r - kRelativeRowBase) : r; };
        const std::string_view text(block.text);
        for (const BlockResult::Cell &c : block.cells) {
            if (c.length == BlockResult::kUsedOnly)
                sheet.markUsed(c.column, place(c.row));
            else if (c.length == BlockResult::kShared)
                sheet.addShared(c.column, place(c.row), c.offset);
            else
                sheet.addCell(c.column, place(c.row), text.substr(c.offset, c.length), text);
        }
        row = place(block.row);
        haveRow = haveRow || block.haveRow;
        nextColumn = block.nextColumn;
    };

    struct Pending {
        std::future<BlockResult> result;
        bool first;
    };
    // Declared after ahead: the blocks in flight are waited for before the
    // reading ends, as they hand their buffers back to it.
    std::deque<Pending> inFlight;
    bool first = true, end = false;
    // Bytes of pending before this hold no row end: a long row costs one
    // look at each byte, not one at every piece.
    std::size_t searched = 0;
    while (!end && !failed) {
        // The bytes after the last cut (pending), then the next piece, in
        // one buffer: the piece's own when they fit in its headroom.
        ReadAhead::Piece piece = ahead.take();
        end = counted(piece.size) == 0;
        std::unique_ptr<char[]> buffer;
        char *start = nullptr;
        const std::size_t size = pending.size() + piece.size;
        // A buffer of the reading's own size goes back to it once parsed.
        const bool standard = piece.bytes && pending.size() <= ahead.headroom();
        if (standard) {
            buffer = std::move(piece.bytes);
            start = buffer.get() + ahead.headroom() - pending.size();
        } else {
            buffer = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(size, 1));
            start = buffer.get();
            if (piece.size)
                std::memcpy(start + pending.size(), piece.bytes.get() + ahead.headroom(), piece.size);
            ahead.recycle(std::move(piece.bytes));
        }
        if (!pending.empty())
            std::memcpy(start, pending.data(), pending.size());
        const std::string_view bytes(start, size);
        std::size_t cut = bytes.substr(searched).rfind(rowEnd);
        if (cut != std::string_view::npos) {
            const std::size_t at = searched + cut + rowEnd.size();
            pending.assign(bytes.substr(at));
            const std::string_view rows = bytes.substr(0, at);
            inFlight.push_back({std::async(std::launch::async,
                                           [this, &name, &ahead, separator, first, rows, standard,
                                            held = std::move(buffer)]() mutable {
                                               BlockResult result = parseBlock(name, rows, first, separator);
                                               if (standard)
                                                   ahead.recycle(std::move(held)); // read into again
                                               return result;
                                           }),
                                first});
            first = false;
        } else {
            if (size > kMaxPending)
                return false;
            pending.assign(bytes);
        }
        // A row end may begin in the last bytes and end in the next piece.
        searched = pending.size() >= rowEnd.size() ? pending.size() - rowEnd.size() + 1 : 0;
        while (!failed && (inFlight.size() > threads + 1 || (end && !inFlight.empty()))) {
            merge(inFlight.front().result.get(), inFlight.front().first);
            inFlight.pop_front();
        }
    }
    if (failed)
        return false;

    // After the rows: the rest of the part, ending the document.
    outer.row = row;
    outer.haveRow = haveRow;
    outer.nextColumn = nextColumn;
    outerXml.parse(*this, name, pending, true);
    ++blockReading().sheetsInBlocks;
    return true;
}

LoadedTable XlsxReader::readSheet(const std::string &name)
{
    const char separator = currentNumberSyntax().decimalSeparator;
    try {
        SheetCollector sheet(m_file, m_strings);
        if (readSheetInBlocks(name, separator, sheet))
            return sheet.finish();
    } catch (const ReadCancelled &) {
        throw;
    } catch (...) {
        // the plain pass below gives the authoritative result or message
    }
    ++blockReading().sheetsInOnePass;
    SheetCollector sheet(m_file, m_strings);
    CollectorSink sink(sheet);
    SheetHandler handler(*this, sink, separator);
    parseEntry(name, handler, true);
    return sheet.finish();
}

LoadedTable XlsxReader::read()
{
    int error = 0;
    m_zip.zip = xlsxzip::zip_open(m_file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip.zip) {
        zip_error_t ze;
        xlsxzip::zip_error_init_with_code(&ze, error);
        MessageArgument why = zipReason(&ze);
        xlsxzip::zip_error_fini(&ze);
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
            throw ReadError(Message(msg::WorkbookCannotBeOpenedBecause, fileLabel(m_file), std::move(why)));
        throw ReadError(
            Message(msg::NotAReadableWorkbook, fileLabel(m_file), Message(msg::ZipArchiveDamaged, std::move(why))));
    }

    // The workbook part, by the package's relationships (normally xl/workbook.xml).
    std::string workbook;
    if (hasEntry("_rels/.rels")) {
        RelsHandler root;
        parseEntry("_rels/.rels", root, false);
        for (const Relationship &r : root.rels)
            if (endsWith(r.type, "/officeDocument")) {
                workbook = resolveTarget("", r.target);
                break;
            }
    }
    if (workbook.empty() || !hasEntry(workbook)) {
        if (!hasEntry("xl/workbook.xml"))
            throw ReadError(Message(msg::NotAWorkbookBecause, fileLabel(m_file), Message(msg::NoWorkbookPart)));
        workbook = "xl/workbook.xml";
    }
    const std::size_t slash = workbook.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : workbook.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? workbook : workbook.substr(slash + 1);

    WorkbookHandler book;
    parseEntry(workbook, book, false);
    m_date1904 = book.date1904;

    std::vector<Relationship> rels;
    const std::string relsName = folder + "_rels/" + leaf + ".rels";
    if (hasEntry(relsName)) {
        RelsHandler h;
        parseEntry(relsName, h, false);
        rels = std::move(h.rels);
    }

    // The first worksheet in the workbook's own order; chart sheets are no
    // worksheets and are passed over.
    // Worksheet relationships by id (the first of an id counts), so that
    // many sheets and relationships cost no more than reading them.
    std::unordered_map<std::string_view, const Relationship *> worksheets;
    for (const Relationship &r : rels)
        if (endsWith(r.type, "/worksheet"))
            worksheets.emplace(r.id, &r);
    std::string sheetPart;
    for (const std::string &id : book.sheetIds) {
        const auto it = worksheets.find(id);
        if (it != worksheets.end())
            sheetPart = resolveTarget(folder, it->second->target);
        if (!sheetPart.empty())
            break;
    }
    if (sheetPart.empty())
        throw ReadError(Message(msg::NoWorksheet, fileLabel(m_file)));

    // The first styles and shared strings relationships name the parts;
    // each part is read once, however many relationships point at it.
    bool stylesRead = false, stringsRead = false;
    for (const Relationship &r : rels) {
        if (endsWith(r.type, "/styles") && !stylesRead) {
            stylesRead = true;
            readStyles(resolveTarget(folder, r.target));
        } else if (endsWith(r.type, "/sharedStrings") && !stringsRead) {
            stringsRead = true;
            readSharedStrings(resolveTarget(folder, r.target));
        }
    }

    return readSheet(sheetPart);
}

} // namespace

XlsxBlockReading xlsxBlockReading() { return blockReading(); }
void setXlsxBlockReading(const XlsxBlockReading &settings) { blockReading() = settings; }

LoadedTable readXlsx(const std::filesystem::path &file, const ReadProgress &progress)
{
    XlsxReader reader(file, progress);
    return reader.read();
}

} // namespace velmora
