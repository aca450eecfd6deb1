#include "main/message_text.h"

#include "main/translation.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace velmora {

namespace {

constexpr const char *kContext = "velmora::Messages";

// One phrase: its English template (%1 .. %n in increasing order) and which
// of its arguments are phrases themselves (bit k-1 for %k).  A template whose
// `needsInner` is set counts only when such an inner phrase is recognised:
// "%1: %2" is too general to be taken on its own.
struct Phrase {
    const char *text;
    unsigned inner = 0;
    bool needsInner = false;
};

// Specific phrases first: the first template that matches the whole text wins.
const Phrase kPhrases[] = {
    // column extraction and smoothing
    {QT_TRANSLATE_NOOP("velmora::Messages", "There is no number in column!")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "'%1' is not a valid floating point value")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "The degree of least squares must be 1 to %1; %2 was given.")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "Least squares of degree %1 needs at least %2 values; the column has %3.")},
    // files
    {QT_TRANSLATE_NOOP("velmora::Messages", "Cannot open file \"%1\". It is a folder")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "Cannot open file \"%1\". It is not a regular file")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "Cannot open file \"%1\". %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "Cannot read file \"%1\". %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "File \"%1\" is too large to open as a table (more than %2 MB)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "Cannot save the project to %1: %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: unknown kind of data base")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not a text file")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: the file is empty, it holds no project")},
    // text tables and projects, by line
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1, line %2: %3"), 0b100},
    {QT_TRANSLATE_NOOP("velmora::Messages", "''%1'' is not a valid integer value")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "List index out of bounds (%1)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the column count %1 is more than %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the row count %1 is more than %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the column count %1 is negative")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the row count %1 is negative")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "more than %1 columns")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "more than %1 rows")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the line is missing; a project file has at least %1 lines, this one has %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "column %1 does not exist (the table has %2 column)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "column %1 does not exist (the table has %2 columns)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the file holds binary data (a NUL byte), it is not a project file")},
    // workbooks
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 cannot be opened")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 cannot be opened: %2")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not an Excel workbook")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not an Excel workbook: %2"), 0b10},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 is not a readable Excel workbook: %2"), 0b10},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 is password-protected and cannot be read")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1 holds no worksheet")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: cell %2 cannot be read: %3"), 0b100},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: cell %2 lies outside the largest sheet (XFD1048576)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: cell %2 is out of order in the sheet (it comes after %3)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: the sheet has too many empty cells above its values to be loaded (at cell %2)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the archive holds no workbook part")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its ZIP archive is damaged (%1)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its sheet claims %1 rows and %2 columns")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the file cannot be opened")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "there is not enough memory to read it")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its compound file header is damaged")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "it ends before its compound file does (truncated or damaged)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its compound file's sector chains are damaged")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "it holds no Excel workbook stream")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its shared string table is damaged")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its text uses a character set that cannot be read")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "its structure is corrupt")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "it is damaged (FreeXL error %1)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the workbook lacks its part %1")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 cannot be read (%2)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 cannot be opened (%2)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 is damaged (%2)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 holds more than its declared size")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 inflates to more than a sound workbook holds (%2 bytes from %3); the file is refused")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 carries a document type declaration, which a workbook never has")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the part %1 is not well-formed XML (line %2: %3)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the sheet has a row numbered '%1'")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "row %1 lies outside the largest sheet (1048576 rows)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "the sheet has a cell named '%1'")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 lies outside the largest sheet (XFD1048576)")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed shared string index '%2'")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 refers to shared string %2, which the workbook lacks")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed boolean '%2'")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed date '%2'")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "cell %1 has a malformed number '%2'")},
    {QT_TRANSLATE_NOOP("velmora::Messages", "a table column holds more than 4 GB of text")},
    // the general frame of the readers: "<file>: <what was wrong>"
    {QT_TRANSLATE_NOOP("velmora::Messages", "%1: %2"), 0b10, true},
};

struct Compiled {
    const Phrase *phrase;
    QRegularExpression pattern;
    int arguments;
};

const std::vector<Compiled> &compiled()
{
    static const std::vector<Compiled> list = [] {
        std::vector<Compiled> out;
        static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
        for (const Phrase &p : kPhrases) {
            const QString text = QString::fromUtf8(p.text);
            QString pattern;
            int arguments = 0;
            qsizetype at = 0;
            for (auto it = placeholder.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                pattern += QRegularExpression::escape(text.mid(at, m.capturedStart() - at));
                pattern += QStringLiteral("(.*?)");
                at = m.capturedEnd();
                ++arguments;
            }
            pattern += QRegularExpression::escape(text.mid(at));
            out.push_back({&p,
                           QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                              QRegularExpression::DotMatchesEverythingOption),
                           arguments});
        }
        return out;
    }();
    return list;
}

// Puts the arguments into a translated template in one pass, so that an
// argument holding "%1" is not taken for a placeholder.
QString fill(const QString &pattern, const QStringList &arguments)
{
    QString out;
    out.reserve(pattern.size() + 64);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int k = pattern[i + 1].digitValue();
            if (k >= 1 && k <= arguments.size()) {
                out += arguments[k - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString translate(const QString &text, int depth, bool &recognised)
{
    recognised = false;
    if (depth > 4 || text.isEmpty())
        return text;
    for (const Compiled &c : compiled()) {
        const QRegularExpressionMatch m = c.pattern.match(text);
        if (!m.hasMatch())
            continue;
        QStringList arguments;
        bool innerRecognised = false;
        for (int k = 1; k <= c.arguments; ++k) {
            QString argument = m.captured(k);
            if (c.phrase->inner & (1u << (k - 1))) {
                bool inner = false;
                argument = translate(argument, depth + 1, inner);
                innerRecognised = innerRecognised || inner;
            }
            arguments << argument;
        }
        if (c.phrase->needsInner && !innerRecognised)
            continue;
        recognised = true;
        return fill(QCoreApplication::translate(kContext, c.phrase->text), arguments);
    }
    return text;
}

} // namespace

QString translateMessage(const QString &text)
{
    if (interfaceLanguage() == QLatin1String("en"))
        return text;
    bool recognised = false;
    return translate(text, 0, recognised);
}

QString errorText(const std::exception &error) { return translateMessage(QString::fromUtf8(error.what())); }

} // namespace velmora
