// The command line of velmora-batch: subcommands, their options and help.
#include "batch/batch_core.h"
#include "batch/render.h"

#include "database/number_syntax.h"
#include "database/text_lines.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <set>

namespace velmora::batch {

namespace {

// run() prints this when no command is known, for a bare "--help" or "help". Nothing ties these
// help texts to the option table in commandOptions(), so a new option has to be entered in both.
const char *const kOverallHelp =
    "Usage: velmora-batch COMMAND [OPTIONS]\n"
    "\n"
    "VELMORA's tables, curves and pictures from the command line.\n"
    "\n"
    "Commands:\n"
    "  table    FILE                    the grid that \"Open data base\" fills, tab-separated\n"
    "  series   FILE --column C         the points of one Schedule construction, as CSV\n"
    "  convert  FILE --to ksdb|csv --out OUT   a table written as a .ksdb data base or CSV\n"
    "  render   PROJECT.ksp --page P --out PICTURE   one page's chart of a replayed project\n"
    "\n"
    "FILE is a data base as \"Open data base\" reads it: an Excel workbook (.xls,\n"
    ".xlsx), a KORVANT system data base (.ksdb), a one-column text (.txt) or a CSV\n"
    "table (.csv, .tsv).  --out - writes to standard output.\n"
    "\n"
    "Options of every command:\n"
    "  --locale NAME   numbers use NAME's decimal separator (de_DE, ru_RU, en_US ...);\n"
    "                  the user's own locale by default\n"
    "  --help          the command's own help\n"
    "\n"
    "Exit status: 0 done, 1 bad input (the message on standard error), 2 bad usage.\n"
    "Every message on standard error begins with \"velmora-batch:\".\n";

const char *const kTableHelp =
    "Usage: velmora-batch table FILE [--kind excel|ksdb|txt|csv] [--locale NAME]\n"
    "\n"
    "Prints the table exactly as \"Open data base\" fills the grid: one line per grid\n"
    "row, its cells separated by tabs, row 0 the column names.  Every grid row is\n"
    "printed, so the two empty rows under a workbook's table appear as lines of tabs.\n"
    "A tab, CR or LF inside a cell is printed as a space.  Lines end with LF.\n"
    "\n"
    "  --kind K   the reader: excel (.xls, .xlsx), ksdb, txt or csv (.csv, .tsv); by\n"
    "             default the kind that the file's content and extension suggest; a\n"
    "             file whose content plainly is another kind is read as that kind\n";

// The degree range stated here is enforced by hand in runSeries(); change the two together.
const char *const kSeriesHelp =
    "Usage: velmora-batch series FILE --column NAME|INDEX [--raw | --lsm DEGREE | --spline]\n"
    "                            [--derivative] [--kind excel|ksdb|txt|csv] [--locale NAME]\n"
    "\n"
    "Prints the points that a Schedule construction of the column draws, one CSV line\n"
    "per point after the header \"x,normalised,value\": the point's place on the time\n"
    "axis (0 .. 1), the value the chart shows (divided by the largest absolute value\n"
    "of its array) and the same value unnormalised.  Numbers are written in their\n"
    "shortest form that reads back exactly.\n"
    "\n"
    "  --column C    the column: its name (upper and lower case alike when no name\n"
    "                matches exactly), or else its index from 0\n"
    "  --raw         no smoothing\n"
    "  --lsm N       least-squares polynomial of degree N (1 .. 10); the default, degree 7\n"
    "  --spline      cubic spline, 50 points per sample interval\n"
    "  --derivative  the derivative of the smoothed curve (not with --raw)\n"
    "  --kind K      the reader, as for table\n";

const char *const kConvertHelp =
    "Usage: velmora-batch convert FILE --to ksdb|csv --out OUT\n"
    "                             [--kind excel|ksdb|txt|csv] [--locale NAME]\n"
    "\n"
    "Writes the table read from FILE to OUT, UTF-8 with CR LF line ends:\n"
    "  ksdb  a KORVANT system data base: the column count, the row count, then the\n"
    "        non-empty cells column after column.  A table whose columns would not\n"
    "        read back as they stand (a value that is not a number, a gap in a\n"
    "        column, a column without a name) is refused.\n"
    "  csv   one record per table row, fields quoted where needed (RFC 4180).\n"
    "OUT appears only when it has been written completely; on failure nothing is\n"
    "written.  --out - writes to standard output.\n";

const char *const kRenderHelp =
    "Usage: velmora-batch render PROJECT.ksp --page schedule|phase|pseudo|five --out FILE\n"
    "                            [--size WxH] [--format bmp|png|pdf] [--locale NAME]\n"
    "\n"
    "Opens the project without showing a window, replays its constructions and saves\n"
    "the chart of one page, as \"Save as a picture\" does: FILE ending in .bmp or .png\n"
    "gets the picture, .pdf the chart laid out on a landscape page as it is printed.\n"
    "--out - writes the picture to standard output, as PNG unless --format says\n"
    "otherwise.\n"
    "\n"
    "  --page P     schedule (the chart of the Schedule page), phase (the phase\n"
    "               portrait) or pseudo (the pseudo-phase portrait)\n"
    "  --size WxH   the chart's size in pixels; by default its size in the window\n"
    "  --format F   the picture's format when FILE is - (standard output)\n";

// Marks a mistake in the command line itself, so that run() can answer with ExitBadUsage and a
// hint to the help. It derives from std::runtime_error, so its handler has to stand before the one
// for std::exception.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line after parseLine(), split up but not yet judged: whether a value makes sense is
// checked by the function that uses it.
struct ParsedLine {
    QString command;
    QStringList positional;
    // Keyed by the option's full spelling with its dashes, such as "--out".
    std::map<QString, QString> values; // options with a value, last one wins
    std::set<QString> flags;
    // Set by --help, -h or the help command; run() then prints help and neither applies the locale
    // nor starts a command.
    bool help = false;
};

// Options that take a value, and plain flags, per command.
struct CommandOptions {
    // A name in this set takes the next argument when it has no "=value" of its own; a name in
    // flags must stand alone.
    std::set<QString> values;
    std::set<QString> flags;
};

// The keys double as the list of known commands, which parseLine() uses to refuse any other word.
// A new command needs an entry here, a text in helpOf() and a branch in run(), whose last return
// takes whatever is left to be render.
const std::map<QString, CommandOptions> &commandOptions()
{
    static const std::map<QString, CommandOptions> options = {
        {QStringLiteral("table"), {{"--kind", "--locale"}, {}}},
        {QStringLiteral("series"),
         {{"--kind", "--locale", "--column", "--lsm"}, {"--raw", "--spline", "--derivative"}}},
        {QStringLiteral("convert"), {{"--kind", "--locale", "--to", "--out"}, {}}},
        {QStringLiteral("render"), {{"--locale", "--page", "--out", "--size", "--format"}, {}}},
    };
    return options;
}

const char *helpOf(const QString &command)
{
    if (command == QLatin1String("table"))
        return kTableHelp;
    if (command == QLatin1String("series"))
        return kSeriesHelp;
    if (command == QLatin1String("convert"))
        return kConvertHelp;
    if (command == QLatin1String("render"))
        return kRenderHelp;
    // Reached with an empty command, as after "velmora-batch --help".
    return kOverallHelp;
}

// Fills line step by step rather than returning it, so that what was recognised before a throw is
// still there for run() to name in its message. It works in three stages: options before the
// command, the command word, then that command's options and files mixed in any order.
void parseLine(const QStringList &arguments, ParsedLine &line)
{
    int i = 0;
    // Options before the command: --help and --locale.
    for (; i < arguments.size() && arguments[i].startsWith(QLatin1Char('-')); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            line.help = true;
        } else if (a == QLatin1String("--locale") || a.startsWith(QLatin1String("--locale="))) {
            // section() from field 1 keeps everything after the first "=". Without an "=", the
            // value is the next argument, and ++i also makes the loop step over it.
            if (a.contains(QLatin1Char('=')))
                line.values[QStringLiteral("--locale")] = a.section(QLatin1Char('='), 1);
            else if (++i < arguments.size())
                line.values[QStringLiteral("--locale")] = arguments[i];
            else
                throw UsageError("--locale needs a value");
        } else {
            throw UsageError("unknown option " + a.toStdString());
        }
    }
    if (i == arguments.size()) {
        // Help without a command is a complete request; with nothing but --locale, the missing
        // command is an error.
        if (line.help)
            return;
        throw UsageError("no command given");
    }
    line.command = arguments[i++];
    if (line.command == QLatin1String("help")) { // "help" and "help COMMAND"
        line.help = true;
        // Arguments after "help COMMAND" are not looked at, because this branch returns before the
        // option loop.
        line.command = i < arguments.size() ? arguments[i++] : QString();
        if (!line.command.isEmpty() && !commandOptions().count(line.command)) {
            const std::string unknown = line.command.toStdString();
            // Cleared before throwing so that run() suggests the general help and not the help of
            // a command that does not exist. The word is copied first because the message still
            // needs it.
            line.command.clear();
            throw UsageError("unknown command " + unknown);
        }
        return;
    }
    const auto known = commandOptions().find(line.command);
    if (known == commandOptions().end()) {
        const std::string unknown = line.command.toStdString();
        line.command.clear();
        throw UsageError("unknown command " + unknown);
    }
    const CommandOptions &allowed = known->second;

    bool optionsEnded = false;
    for (; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A lone "-" counts as a positional argument, not as an option. After "--" everything is
        // positional, which lets a file name begin with a dash.
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            line.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // Parsing goes on after --help, so "table --help --bad" is still refused for its
            // unknown option.
            line.help = true;
            continue;
        }
        QString name = a, value;
        // Only long options can carry a value after "=". For "--out=a=b.csv" the name becomes
        // "--out" and the value "a=b.csv", since just the first "=" separates.
        const bool inlineValue = a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='));
        if (inlineValue) {
            name = a.section(QLatin1Char('='), 0, 0);
            value = a.section(QLatin1Char('='), 1);
        }
        if (allowed.values.count(name)) {
            if (!inlineValue) {
                // The next argument is taken whatever it looks like. That makes "--out -" work,
                // and it also means that "--column --raw" asks for a column called "--raw".
                if (++i >= arguments.size())
                    throw UsageError(name.toStdString() + " needs a value");
                value = arguments[i];
            }
            // A plain assignment, so a --locale given after the command replaces one given before
            // it.
            line.values[name] = value;
        } else if (allowed.flags.count(name) && !inlineValue) {
            // A flag written with a value, such as "--raw=1", does not get here and is reported as
            // unknown.
            line.flags.insert(name);
        } else {
            throw UsageError("unknown option " + a.toStdString());
        }
    }
}

// An empty optional means that the option was not given; "--lsm=" gives a present but empty string
// instead. The name must include its dashes.
std::optional<QString> valueOf(const ParsedLine &line, const char *name)
{
    const auto it = line.values.find(QString::fromLatin1(name));
    if (it == line.values.end())
        return std::nullopt;
    return it->second;
}

QString requiredValue(const ParsedLine &line, const char *name)
{
    const std::optional<QString> v = valueOf(line, name);
    // An empty value, as in "--out=", is refused just like a missing option.
    if (!v || v->isEmpty())
        throw UsageError(std::string(name) + " is required");
    return *v;
}

// Takes the single positional argument of a command; what is the word that the messages use for
// it. With two files the second is quoted: "one FILE only; also given: b.csv".
QString onlyFile(const ParsedLine &line, const char *what)
{
    if (line.positional.isEmpty())
        throw UsageError(std::string(what) + " is required");
    if (line.positional.size() > 1)
        throw UsageError("one " + std::string(what) + " only; also given: " + line.positional[1].toStdString());
    return line.positional[0];
}

// The decimal separator of the named locale, by the same rule as the
// user's own locale.
void applyLocale(const QString &name)
{
    const QLocale locale(name);
    // QLocale does not fail on a name it does not know but falls back to the C locale. Getting C
    // for any name other than "C" or "POSIX" therefore means that the name was not recognised.
    if (locale.language() == QLocale::C && name != QLatin1String("C") && name != QLatin1String("POSIX"))
        throw UsageError("unknown locale " + name.toStdString());
    // This changes a setting shared beyond this file: ksdbBytes() reads it through
    // currentNumberSyntax(). It has to be in place before a command handler starts.
    setCurrentNumberSyntax(NumberSyntax::fromLocale(locale));
}

// Shared by table, series and convert. The kind comes from --kind or from a guess, and
// detectDataBaseKind() then has the last word on either. Warnings go to err, so that out carries
// nothing but the command's own data, even when it is piped into another program.
LoadedTable readTable(const ParsedLine &line, const QString &fileName, std::ostream &err)
{
    const std::filesystem::path path = localPath(fileName);
    // Left without a value here because each branch below either assigns it or throws.
    DataBaseKind kind;
    if (const std::optional<QString> k = valueOf(line, "--kind")) {
        if (*k == QLatin1String("excel"))
            kind = DataBaseKind::Excel;
        else if (*k == QLatin1String("ksdb"))
            kind = DataBaseKind::Ksdb;
        else if (*k == QLatin1String("txt"))
            kind = DataBaseKind::Txt;
        else if (*k == QLatin1String("csv"))
            kind = DataBaseKind::Csv;
        else
            throw UsageError("--kind must be excel, ksdb, txt or csv, not " + k->toStdString());
    } else {
        kind = guessDataBaseKind(path);
    }
    // As the window opens it: content that plainly is another kind wins.
    LoadedTable loaded = readDataBase(path, detectDataBaseKind(fileName, kind));
    // What the window shows after the open goes to standard error; the
    // command goes on.
    for (const Message &warning : loaded.warnings)
        err << "velmora-batch: warning: " << warning.english() << "\n";
    return loaded;
}

// Messages carry the last part of the path only: "/data/run/a.ksdb" appears as "a.ksdb".
std::string displayName(const QString &fileName) { return QFileInfo(fileName).fileName().toStdString(); }

int runTable(const ParsedLine &line, std::ostream &out, std::ostream &err)
{
    // The arguments are checked before the file is opened, so a usage error does not wait for a
    // large table to be read.
    const QString file = onlyFile(line, "FILE");
    const LoadedTable loaded = readTable(line, file, err);
    writeGridText(loaded.table, out);
    out.flush();
    return ExitOk;
}

// Checks the options first, then reads the table, and looks the column up last because its name or
// index can only be resolved against the table. The points are complete before the first CSV line
// is written.
int runSeries(const ParsedLine &line, std::ostream &out, std::ostream &err)
{
    const QString file = onlyFile(line, "FILE");
    const QString column = requiredValue(line, "--column");
    SeriesRequest request;
    const bool raw = line.flags.count(QStringLiteral("--raw")) > 0;
    const bool spline = line.flags.count(QStringLiteral("--spline")) > 0;
    const std::optional<QString> lsm = valueOf(line, "--lsm");
    // Counts the choices made: "--raw --lsm 3" adds up to 2 and is refused, while 0 is allowed and
    // leaves the smoothing at its default.
    if (int(raw) + int(spline) + int(lsm.has_value()) > 1)
        throw UsageError("choose one of --raw, --lsm and --spline");
    request.derivative = line.flags.count(QStringLiteral("--derivative")) > 0;
    if (raw) {
        // The combination is refused rather than ignored, since a derivative is taken of a
        // smoothed curve and --raw has none.
        if (request.derivative)
            throw UsageError("--derivative needs a smoothing (--lsm or --spline), not --raw");
        request.smoothing = Smoothing::No;
    } else if (spline) {
        request.smoothing = Smoothing::Spline;
    } else if (lsm) {
        // There is no assignment to request.smoothing in this branch. Both --lsm and no choice at
        // all rely on the value SeriesRequest starts with, so changing that initial value would
        // change what --lsm does.
        bool ok = false;
        request.degree = lsm->toInt(&ok);
        // ok catches text that is not a whole number, such as "3.5"; the range test catches
        // numbers such as 0 and 11.
        if (!ok || request.degree < 1 || request.degree > 10)
            throw UsageError("--lsm takes a degree from 1 to 10, not " + lsm->toStdString());
    }
    const LoadedTable loaded = readTable(line, file, err);
    request.column = findColumn(loaded.table, column, displayName(file));
    const std::vector<SeriesPoint> points = schedulePoints(loaded.table, request);
    writeSeriesCsv(points, out);
    out.flush();
    return ExitOk;
}

bool isStandardOutput(const QString &name) { return name == QLatin1String("-"); }

// The one place where finished output goes either to a named file or to out. A file is handed to
// writeWholeFile(), which throws if it cannot be written.
void writeTo(const QString &outName, const QByteArray &bytes, std::ostream &out)
{
    if (!isStandardOutput(outName)) {
        writeWholeFile(outName, bytes);
        return;
    }
    out.write(bytes.constData(), std::streamsize(bytes.size()));
    // Flushed before the stream is tested, because a buffered write may fail only when the buffer
    // is emptied, for instance on a full disk.
    out.flush();
    if (!out)
        throw BatchError("Cannot write to standard output");
}

// The output is built completely in memory before writeTo() is called. When ksdbBytes() refuses
// the table by throwing, OUT has therefore not been touched.
int runConvert(const ParsedLine &line, std::ostream &out, std::ostream &err)
{
    const QString file = onlyFile(line, "FILE");
    const QString to = requiredValue(line, "--to");
    const QString outName = requiredValue(line, "--out");
    if (to != QLatin1String("ksdb") && to != QLatin1String("csv"))
        throw UsageError("--to must be ksdb or csv, not " + to.toStdString());
    const LoadedTable loaded = readTable(line, file, err);
    const QByteArray bytes = to == QLatin1String("ksdb") ? ksdbBytes(loaded, displayName(file)) : csvBytes(loaded);
    writeTo(outName, bytes, out);
    return ExitOk;
}

// A file that plainly is no project is refused in words before the project
// reader reads it line by line.
void requireProject(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return; // the project reader says why
    // Only the beginning is read, at most 64 KiB, so the check costs little however large the file
    // is.
    const QByteArray head = file.read(64 * 1024);
    const std::string name = displayName(fileName);
    // Tested before the general text check so that a workbook gets the message that names it, not
    // the vaguer one below.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.startsWith("PK\x03\x04"))
        throw BatchError(name + " is not a VELMORA project but an Excel workbook; render takes a project file (.ksp)");
    // A byte order mark at the start, in either byte order, exempts the file from the text check.
    const bool utf16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    if (!utf16 && !looksLikeText(std::string_view(head.constData(), std::size_t(head.size()))))
        throw BatchError(name + " is not a VELMORA project: it is not a text file; render takes a project file (.ksp)");
}

// Holds the function that draws, in a static local that setRenderer() replaces through the
// returned reference. It starts as renderUnavailable, so callers can call it without testing for
// null.
Renderer &renderer()
{
    static Renderer current = &renderUnavailable;
    return current;
}

// render's command line checked and turned into its request; throws
// UsageError or BatchError (a file that plainly is no project).
RenderRequest renderRequest(const ParsedLine &line)
{
    RenderRequest request;
    request.project = onlyFile(line, "PROJECT");
    // Looked at before the other options, so a wrong kind of file is reported ahead of a missing
    // --page or --out.
    requireProject(request.project);
    const QString page = requiredValue(line, "--page");
    if (page == QLatin1String("schedule"))
        request.page = RenderPage::Schedule;
    else if (page == QLatin1String("phase"))
        request.page = RenderPage::Phase;
    else if (page == QLatin1String("pseudo"))
        request.page = RenderPage::Pseudo;
    else if (page == QLatin1String("five"))
        request.page = RenderPage::Five;
    else
        throw UsageError("--page must be schedule, phase, pseudo or five, not " + page.toStdString());
    request.out = requiredValue(line, "--out");
    const std::optional<QString> format = valueOf(line, "--format");
    if (format && !isStandardOutput(request.out))
        throw UsageError("--format is for --out - only; a file's name ending tells its format");
    // Lower-cased so that "Chart.PNG" counts as png. For standard output this value is replaced
    // just below, as "-" has no ending.
    QString suffix = QFileInfo(request.out).suffix().toLower();
    if (isStandardOutput(request.out)) {
        suffix = format ? format->toLower() : QStringLiteral("png");
        // Checked separately from the chain below so that the message speaks of --format and not
        // of --out. The default png passes this test, so format is known to hold a value when the
        // message uses it.
        if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
            throw UsageError("--format must be bmp, png or pdf, not " + format->toStdString());
    }
    if (suffix == QLatin1String("bmp"))
        request.format = RenderFormat::Bmp;
    else if (suffix == QLatin1String("png"))
        request.format = RenderFormat::Png;
    else if (suffix == QLatin1String("pdf"))
        request.format = RenderFormat::Pdf;
    else
        throw UsageError("--out must end in .bmp, .png or .pdf: " + request.out.toStdString());
    if (const std::optional<QString> size = valueOf(line, "--size")) {
        // "800x600" gives two parts. "800" and "1x2x3" do not, which leaves okW and okH false and
        // leads to the same refusal as a part that is not a number. The separator is a small x
        // only.
        const QStringList parts = size->split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
        const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
        if (!okW || !okH || w < 1 || h < 1 || w > kMaxRenderSide || h > kMaxRenderSide)
            throw UsageError("--size takes WxH, each from 1 to " + std::to_string(kMaxRenderSide) + ", not " +
                             size->toStdString());
        // Set only when --size was given; otherwise the request keeps its initial size.
        request.size = QSize(w, h);
    }
    return request;
}

// Passes a request for a named file straight to the renderer. For "--out -" it points the request
// at a temporary file instead, since the renderer is given a file name and not a stream.
int runRenderCommand(const ParsedLine &line, std::ostream &out)
{
    RenderRequest request = renderRequest(line);
    const QString suffix = request.format == RenderFormat::Pdf   ? QStringLiteral("pdf")
                           : request.format == RenderFormat::Png ? QStringLiteral("png")
                                                                 : QStringLiteral("bmp");
    if (!isStandardOutput(request.out))
        return renderer()(request);
    // The picture is made in a file of its own, then copied out whole.
    QTemporaryDir scratch;
    // The folder is removed with its contents when scratch goes out of scope, so the picture has
    // to be read back before this function ends.
    if (!scratch.isValid())
        throw BatchError("Cannot make a temporary folder for the picture");
    // The ending follows request.format, so the file's name and its format agree here as they do
    // for a file named by the user.
    request.out = scratch.filePath(QStringLiteral("picture.") + suffix);
    const int code = renderer()(request);
    QFile picture(request.out);
    if (!picture.open(QIODevice::ReadOnly))
        throw BatchError("Cannot read the picture back: " + picture.errorString().toStdString());
    // "-" is spelled out because request.out now names the temporary file.
    writeTo(QStringLiteral("-"), picture.readAll(), out);
    return code;
}

// Empty until setGuiStarter() is called; startGui() does nothing in that case.
std::function<void()> &guiStarter()
{
    static std::function<void()> starter;
    return starter;
}

} // namespace

// A null renderer restores renderUnavailable, which keeps the holder callable. The batch:: is
// needed because the parameter hides the function of the same name.
void setRenderer(Renderer renderer) { batch::renderer() = renderer ? renderer : &renderUnavailable; }

void setGuiStarter(std::function<void()> starter) { guiStarter() = std::move(starter); }

void startGui()
{
    if (guiStarter())
        guiStarter()();
}

// Tells a caller ahead of run() whether the arguments are a render request that passes its checks.
// It goes through the same parseLine() and renderRequest() as run(), so the two agree on what is
// valid. Calling it prints nothing and leaves the locale alone, but it does read the beginning of
// the project file.
bool wantsRender(const QStringList &arguments)
{
    try {
        ParsedLine line;
        parseLine(arguments, line);
        if (line.command != QLatin1String("render") || line.help)
            return false;
        (void)renderRequest(line);
        return true;
    } catch (const std::exception &) {
        // Any error counts as "no", which leaves the message and exit status to run(), where the
        // same checks fail again.
        return false; // run() reports it
    }
}

// Parses, answers a help request, applies the locale and then hands over to one command. The
// exceptions caught here become a message on err and an exit status.
int run(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    // Declared outside the try block so that the UsageError handler can still read the command.
    ParsedLine line;
    try {
        parseLine(arguments, line);
        // Comes before the locale, so help is printed even if --locale names an unknown one.
        if (line.help) {
            out << helpOf(line.command);
            out.flush();
            return ExitOk;
        }
        if (const std::optional<QString> locale = valueOf(line, "--locale"))
            applyLocale(*locale);
        if (line.command == QLatin1String("table"))
            return runTable(line, out, err);
        if (line.command == QLatin1String("series"))
            return runSeries(line, out, err);
        if (line.command == QLatin1String("convert"))
            return runConvert(line, out, err);
        // What remains must be render: parseLine() lets through just the commands of
        // commandOptions(), and an empty command has either thrown or asked for help.
        return runRenderCommand(line, out);
    } catch (const UsageError &e) {
        // For series without a column the output reads "velmora-batch: series: --column is
        // required", then "Try 'velmora-batch series --help'." With no command, both the word and
        // its colon are left out.
        const std::string command = line.command.isEmpty() ? std::string() : " " + line.command.toStdString();
        err << "velmora-batch:" << command << (command.empty() ? "" : ":") << " " << e.what() << "\n"
            << "Try 'velmora-batch" << command << " --help'.\n";
        return ExitBadUsage;
    } catch (const std::bad_alloc &) {
        // Stands before the std::exception handler, which would otherwise catch std::bad_alloc too
        // and print its what() text.
        err << "velmora-batch: Out of memory\n";
        return ExitBadInput;
    } catch (const std::exception &e) {
        // The readers' and constructions' own messages, as the window shows them.
        err << "velmora-batch: " << e.what() << "\n";
        return ExitBadInput;
    }
}

} // namespace velmora::batch
