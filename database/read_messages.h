/*
 * Keeps the readers' message texts in one X-macro list, where each entry pairs a constant's name
 * with its English text, and expands that list twice: first into named constants in namespace msg,
 * then into a table of pointers. Both expansions come from the same entries, so a phrase added to
 * or removed from the list changes the two together. Code that fails picks a constant and supplies
 * values for its numbered places, as MappedText::throwIfShortened does with
 * msg::FileShortenedWhileRead and the file's display name for %1. QT_TRANSLATE_NOOP leaves the
 * English text as it is and marks it for Qt's translation tools under the context
 * "velmora::Messages".
 */
#pragma once
// The phrases of the table readers: text tables (.ksdb, .txt), workbooks
// (.xls, .xlsx) and the messages of the libraries under them.
#include "numeric/message.h"

// clang-format off
#define VELMORA_READ_MESSAGES(X) \
    /* any file */ \
    X(CannotOpenFolder, QT_TRANSLATE_NOOP("velmora::Messages", "Cannot open file \"%1\". It is a folder")) \
    X(CannotOpenNotRegular, QT_TRANSLATE_NOOP("velmora::Messages", "Cannot open file \"%1\". It is not a regular file")) \
    X(CannotOpenFile, QT_TRANSLATE_NOOP("velmora::Messages", "Cannot open file \"%1\". %2")) \
    X(CannotReadFile, QT_TRANSLATE_NOOP("velmora::Messages", "Cannot read file \"%1\". %2")) \
    X(FileShortenedWhileRead, QT_TRANSLATE_NOOP("velmora::Messages", "Cannot read file \"%1\". It got shorter while it was read")) \
    X(FileTooLargeForTable, QT_TRANSLATE_NOOP("velmora::Messages", "File \"%1\" is too large to open as a table (more than %2 MB)")) \
    X(TextTooLargeForTable, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is too large to open as a table (more than 4 GB of text)")) \
    X(UnknownKindOfDataBase, QT_TRANSLATE_NOOP("velmora::Messages", "%1: unknown kind of data base")) \
    X(NotATextFile, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not a text file")) \
    X(ColumnTextFull, QT_TRANSLATE_NOOP("velmora::Messages", "a table column holds more than 4 GB of text")) \
    /* text tables, by line */ \
    X(AtLine, QT_TRANSLATE_NOOP("velmora::Messages", "%1, line %2: %3")) \
    X(NotAnInteger, QT_TRANSLATE_NOOP("velmora::Messages", "''%1'' is not a valid integer value")) \
    X(ListIndexOutOfBounds, QT_TRANSLATE_NOOP("velmora::Messages", "List index out of bounds (%1)")) \
    X(ColumnCountTooLarge, QT_TRANSLATE_NOOP("velmora::Messages", "the column count %1 is more than %2")) \
    X(RowCountTooLarge, QT_TRANSLATE_NOOP("velmora::Messages", "the row count %1 is more than %2")) \
    X(MoreColumnsThan, QT_TRANSLATE_NOOP("velmora::Messages", "more than %1 columns")) \
    X(MoreRowsThan, QT_TRANSLATE_NOOP("velmora::Messages", "more than %1 rows")) \
    /* workbooks */ \
    X(InFile, QT_TRANSLATE_NOOP("velmora::Messages", "%1: %2")) \
    X(WorkbookCannotBeOpened, QT_TRANSLATE_NOOP("velmora::Messages", "%1 cannot be opened")) \
    X(WorkbookCannotBeOpenedBecause, QT_TRANSLATE_NOOP("velmora::Messages", "%1 cannot be opened: %2")) \
    X(ItIsAFolder, QT_TRANSLATE_NOOP("velmora::Messages", "it is a folder")) \
    X(NotAWorkbook, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not an Excel workbook")) \
    X(NotAWorkbookBecause, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not an Excel workbook: %2")) \
    X(NotAReadableWorkbook, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not a readable Excel workbook: %2")) \
    X(PasswordProtected, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is password-protected and cannot be read")) \
    X(NoWorksheet, QT_TRANSLATE_NOOP("velmora::Messages", "%1 holds no worksheet")) \
    X(NoWorkbookPart, QT_TRANSLATE_NOOP("velmora::Messages", "the archive holds no workbook part")) \
    X(ZipArchiveDamaged, QT_TRANSLATE_NOOP("velmora::Messages", "its ZIP archive is damaged (%1)")) \
    X(CompoundFileDamaged, QT_TRANSLATE_NOOP("velmora::Messages", "its compound file structure is damaged")) \
    X(NoWorkbookStream, QT_TRANSLATE_NOOP("velmora::Messages", "it holds no workbook stream")) \
    X(WorkbookStreamDamaged, QT_TRANSLATE_NOOP("velmora::Messages", "its workbook stream is damaged")) \
    X(CellBeyond256Columns, QT_TRANSLATE_NOOP("velmora::Messages", "a cell lies beyond the 256 columns of an .xls sheet")) \
    X(CellOutsideLargestSheet, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 lies outside the largest sheet (XFD1048576)")) \
    X(CellOutOfOrder, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 is out of order in the sheet (it comes after %2)")) \
    X(TooManyEmptyCells, QT_TRANSLATE_NOOP("velmora::Messages", "the sheet has too many empty cells above its values to be loaded (at cell %1)")) \
    X(MissingSharedString, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 refers to shared string %2, which the workbook lacks")) \
    /* an .xls file's compound file */ \
    X(XlsChainsDamaged, QT_TRANSLATE_NOOP("velmora::Messages", "its compound file's sector chains are damaged")) \
    /* the parts of an .xlsx file */ \
    X(PartMissing, QT_TRANSLATE_NOOP("velmora::Messages", "the workbook lacks its part %1")) \
    X(PartCannotBeRead, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 cannot be read (%2)")) \
    X(PartCannotBeOpened, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 cannot be opened (%2)")) \
    X(PartDamaged, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 is damaged (%2)")) \
    X(PartLargerThanDeclared, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 holds more than its declared size")) \
    X(PartInflates, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 inflates to more than a sound workbook holds (%2 bytes from %3); the file is refused")) \
    X(PartDoctype, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 carries a document type declaration, which a workbook never has")) \
    X(PartNotXml, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 is not well-formed XML (line %2: %3)")) \
    X(RowNumbered, QT_TRANSLATE_NOOP("velmora::Messages", "the sheet has a row numbered '%1'")) \
    X(RowOutsideLargestSheet, QT_TRANSLATE_NOOP("velmora::Messages", "row %1 lies outside the largest sheet (1048576 rows)")) \
    X(CellNamed, QT_TRANSLATE_NOOP("velmora::Messages", "the sheet has a cell named '%1'")) \
    X(MalformedSharedStringIndex, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed shared string index '%2'")) \
    X(MalformedBoolean, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed boolean '%2'")) \
    X(MalformedDate, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed date '%2'")) \
    X(MalformedNumber, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed number '%2'")) \
    /* what libzip reports, in its own English words */ \
    X(ZipMultiDisk, QT_TRANSLATE_NOOP("velmora::Messages", "Multi-disk zip archives not supported")) \
    X(ZipSeekError, QT_TRANSLATE_NOOP("velmora::Messages", "Seek error: %1")) \
    X(ZipReadError, QT_TRANSLATE_NOOP("velmora::Messages", "Read error: %1")) \
    X(ZipCrcError, QT_TRANSLATE_NOOP("velmora::Messages", "CRC error")) \
    X(ZipNoSuchFile, QT_TRANSLATE_NOOP("velmora::Messages", "No such file")) \
    X(ZipCannotOpen, QT_TRANSLATE_NOOP("velmora::Messages", "Can't open file: %1")) \
    X(ZipNoMemory, QT_TRANSLATE_NOOP("velmora::Messages", "Malloc failure")) \
    X(ZipCompressionUnsupported, QT_TRANSLATE_NOOP("velmora::Messages", "Compression method not supported")) \
    X(ZipPrematureEnd, QT_TRANSLATE_NOOP("velmora::Messages", "Premature end of file")) \
    X(ZipNotAnArchive, QT_TRANSLATE_NOOP("velmora::Messages", "Not a zip archive")) \
    X(ZipInconsistent, QT_TRANSLATE_NOOP("velmora::Messages", "Zip archive inconsistent")) \
    X(ZipEncryptionUnsupported, QT_TRANSLATE_NOOP("velmora::Messages", "Encryption method not supported")) \
    X(ZipNoPassword, QT_TRANSLATE_NOOP("velmora::Messages", "No password provided")) \
    X(ZipWrongPassword, QT_TRANSLATE_NOOP("velmora::Messages", "Wrong password provided")) \
    X(ZipTellError, QT_TRANSLATE_NOOP("velmora::Messages", "Tell error: %1")) \
    X(ZipDataInvalid, QT_TRANSLATE_NOOP("velmora::Messages", "Compressed data invalid")) \
    X(ZipZlibError, QT_TRANSLATE_NOOP("velmora::Messages", "Zlib error: %1")) \
    X(ZlibDataError, QT_TRANSLATE_NOOP("velmora::Messages", "data error")) \
    X(ZlibStreamError, QT_TRANSLATE_NOOP("velmora::Messages", "stream error")) \
    X(ZlibMemoryError, QT_TRANSLATE_NOOP("velmora::Messages", "insufficient memory")) \
    X(ZlibBufferError, QT_TRANSLATE_NOOP("velmora::Messages", "buffer error")) \
    /* what expat reports, in its own English words */ \
    X(XmlOutOfMemory, QT_TRANSLATE_NOOP("velmora::Messages", "out of memory")) \
    X(XmlNoElement, QT_TRANSLATE_NOOP("velmora::Messages", "no element found")) \
    X(XmlInvalidToken, QT_TRANSLATE_NOOP("velmora::Messages", "not well-formed (invalid token)")) \
    X(XmlUnclosedToken, QT_TRANSLATE_NOOP("velmora::Messages", "unclosed token")) \
    X(XmlPartialCharacter, QT_TRANSLATE_NOOP("velmora::Messages", "partial character")) \
    X(XmlMismatchedTag, QT_TRANSLATE_NOOP("velmora::Messages", "mismatched tag")) \
    X(XmlDuplicateAttribute, QT_TRANSLATE_NOOP("velmora::Messages", "duplicate attribute")) \
    X(XmlJunkAfterDocument, QT_TRANSLATE_NOOP("velmora::Messages", "junk after document element")) \
    X(XmlUndefinedEntity, QT_TRANSLATE_NOOP("velmora::Messages", "undefined entity")) \
    X(XmlBadCharacterReference, QT_TRANSLATE_NOOP("velmora::Messages", "reference to invalid character number")) \
    X(XmlMisplacedDeclaration, QT_TRANSLATE_NOOP("velmora::Messages", "XML or text declaration not at start of entity")) \
    X(XmlUnknownEncoding, QT_TRANSLATE_NOOP("velmora::Messages", "unknown encoding")) \
    X(XmlWrongEncoding, QT_TRANSLATE_NOOP("velmora::Messages", "encoding specified in XML declaration is incorrect")) \
    X(XmlUnclosedCdata, QT_TRANSLATE_NOOP("velmora::Messages", "unclosed CDATA section")) \
    X(XmlBadDeclaration, QT_TRANSLATE_NOOP("velmora::Messages", "XML declaration not well-formed")) \
    /* workbooks, continued */ \
    X(WorkbookEncrypted, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is encrypted with a password and cannot be read")) \
    /* bounds on what one table may hold */ \
    X(CellTooLong, QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 holds more than 32767 characters, the most one cell may hold (it begins \"%2\")")) \
    X(TableTextTooLarge, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is too large to open as a table: its cells hold more than %2 GB of text")) \
    X(LineTooLong, QT_TRANSLATE_NOOP("velmora::Messages", "the line holds more than 32767 characters, the most one cell may hold (it begins \"%1\")")) \
    X(PartTooDeep, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 nests its XML elements more than %2 deep")) \
    X(PartTokenTooLong, QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 holds an XML tag longer than %2 MB")) \
    /* CSV and TSV tables */ \
    X(CsvEmpty, QT_TRANSLATE_NOOP("velmora::Messages", "%1 is empty: a CSV table needs at least its row of column names")) \
    X(CsvUnclosedQuote, QT_TRANSLATE_NOOP("velmora::Messages", "field %1 opens a quote that is never closed")) \
    X(CsvTextAfterQuote, QT_TRANSLATE_NOOP("velmora::Messages", "field %1 goes on after its closing quote (a quote inside a quoted field is written twice)")) \
    X(CsvFieldTooLong, QT_TRANSLATE_NOOP("velmora::Messages", "field %1 holds more than 32767 characters, the most one cell may hold (it begins \"%2\")")) \
    X(CsvTooManyEmptyCells, QT_TRANSLATE_NOOP("velmora::Messages", "column %1 begins too far below the others: the table would hold too many empty cells to be loaded")) \
    /* a .ksdb data base read under the other decimal separator */ \
    X(KsdbOtherSeparator, QT_TRANSLATE_NOOP("velmora::Messages", "%1. The file may use the other decimal separator: its numbers read as numbers with '%2', and this computer uses '%3'")) \
    X(KsdbColumnsBeyondHeader, QT_TRANSLATE_NOOP("velmora::Messages", "%1 declares %2 columns but holds %3. The file may use the other decimal separator: its numbers read as numbers with '%4', and this computer uses '%5'"))
// clang-format on

namespace velmora {
namespace msg {
// Applies VELMORA_MESSAGE_CONSTANT to the entries in turn, so that X(FileShortenedWhileRead, ...)
// becomes what callers write as msg::FileShortenedWhileRead. The list puts nothing between its
// entries, so the macro passed in has to bring its own semicolon. The list is one logical line
// joined by backslashes: a new entry before the last needs its backslash, and a note among the
// entries has to be a block comment, as a line comment would swallow the entries after it. Qt
// looks translations up by context and English text, so rewording a phrase parts it from its
// existing translations until they are updated.
VELMORA_READ_MESSAGES(VELMORA_MESSAGE_CONSTANT)
} // namespace msg

// The same list again, now as array elements: VELMORA_MESSAGE_ENTRY has to bring the comma that
// parts one element from the next. The elements stand in list order and the length is deduced from
// them, so no count needs changing when a phrase is added, but moving an entry in the list moves
// its index here. This expansion stands outside namespace msg, and after the constants so that
// they are already declared. Being inline, the array is one object shared by the source files that
// include this header, not a copy in each.
inline constexpr const MessageTemplate *kReadMessages[] = {VELMORA_READ_MESSAGES(VELMORA_MESSAGE_ENTRY)};
} // namespace velmora
