/*
 * Composes the one-line caption of a chart from what the main state records, without asking a page
 * or a control. pictureCaption() joins up to three parts, the source file, the page name and the
 * curves, and leaves out a source or curves that are empty. Column names come from the selector
 * items of the current table, and the curve texts go through curveCaption(), so the pages word
 * their smoothing alike.
 */
#include "main/picture_caption.h"

#include "database/data_base.h"
#include "project/history.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

namespace {

const QString kSeparator = QStringLiteral(u" \u00B7 ");

// An index outside the list still gives a readable text, its number counted from 1: index 4 in a
// list of three items gives "5".
QString itemName(const std::vector<std::string> &items, int index)
{
    if (index < 0 || std::size_t(index) >= items.size())
        return QString::number(index + 1);
    return QString::fromStdString(items[std::size_t(index)]);
}

// The Schedule records of the history: four lines each (column item index,
// smoothing code, derivative flag, degree text).
std::vector<HistoryRecord> historyRecords(const std::vector<std::string> &history)
{
    std::vector<HistoryRecord> records;
    // An incomplete record at the end is ignored: with four lines to a record, ten lines give two
    // records and the last two are not read.
    for (std::size_t i = 0; i + kHistoryRecordLines <= history.size(); i += kHistoryRecordLines) {
        HistoryRecord r;
        try {
            r.column = std::stoi(history[i]);
            r.smoothing = scheduleSmoothingOfCode(std::stoll(history[i + 1])).value_or(Smoothing::No);
        } catch (const std::exception &) {
            // A column or smoothing code that is no number, or is too large, makes std::stoi or
            // std::stoll throw. Only that record is dropped; the loop still moves on by a whole
            // record, so the following ones stay aligned.
            continue;
        }
        r.derivative = history[i + 2] == "1";
        r.degree = history[i + 3];
        records.push_back(r);
    }
    return records;
}

} // namespace

QString picturePageName(PicturePage page)
{
    switch (page) {
    case PicturePage::Schedule:
        return QCoreApplication::translate("velmora::PictureCaption", "Schedule");
    case PicturePage::Phase:
        return QCoreApplication::translate("velmora::PictureCaption", "Phase portrait");
    case PicturePage::Pseudo:
        return QCoreApplication::translate("velmora::PictureCaption", "Pseudo-phase portrait");
    case PicturePage::Five:
        return QCoreApplication::translate("velmora::PictureCaption", "5 Schedules");
    }
    // Reached only by a value outside the enumeration, such as a page index of 0 cast to
    // PicturePage.
    return QString();
}

QString curveCaption(const QString &column, Smoothing smoothing, const QString &degree, bool derivative)
{
    const QString name = derivative ? QStringLiteral("d(%1)").arg(column) : column;
    switch (smoothing) {
    case Smoothing::Lsm:
        // Both texts go into one arg() call, so a "%2" inside a column name is not taken for the
        // place of the degree.
        return QCoreApplication::translate("velmora::PictureCaption", "%1 (LSM %2)").arg(name, degree);
    case Smoothing::Spline:
        return QCoreApplication::translate("velmora::PictureCaption", "%1 (spline)").arg(name);
    case Smoothing::No:
        break;
    }
    return QCoreApplication::translate("velmora::PictureCaption", "%1 (no smoothing)").arg(name);
}

QString captionSource(const MainState &state)
{
    // The project's name counts only while no data base name is recorded.
    const std::string &file = !state.DataBaseFileName.empty() ? state.DataBaseFileName : state.ProjectFileName;
    return file.empty() ? QString() : QFileInfo(QString::fromStdString(file)).fileName();
}

QString pictureCaption(const MainState &state, PicturePage page)
{
    QStringList parts;
    if (const QString source = captionSource(state); !source.isEmpty())
        parts << source;
    parts << picturePageName(page);

    const SelectorItems items = selectorItems(state.Table);
    QString curves;
    switch (page) {
    case PicturePage::Schedule: {
        QStringList each;
        for (const HistoryRecord &r : historyRecords(state.History))
            each << curveCaption(itemName(items.columns, r.column), r.smoothing, QString::fromStdString(r.degree),
                                 r.derivative);
        curves = each.join(QStringLiteral(", "));
        break;
    }
    case PicturePage::Phase:
        if (state.PhaseBuilt) {
            // The smoothing stands once, with X, although Y is the derivative of the same column.
            const QString column = itemName(items.columns, state.PhaseColumn);
            curves = QStringLiteral("Y = d(%1), X = %2")
                         .arg(column, curveCaption(column, state.PhaseSmoothing, QString::number(state.PhaseDegree)));
        }
        break;
    case PicturePage::Pseudo:
        if (state.PseudoBuilt) {
            const QString degree = QString::number(state.PseudoDegree);
            curves =
                QStringLiteral("Y = %1, X = %2")
                    .arg(curveCaption(itemName(items.columns, state.PseudoColumnY), state.PseudoSmoothing, degree),
                         curveCaption(itemName(items.columns, state.PseudoColumnX), state.PseudoSmoothing, degree));
        }
        break;
    case PicturePage::Five: {
        QStringList names;
        // Items of 0 or less are left out, so the columns 3, 0, 5, 0, 0 give two names.
        for (int item : state.FiveColumns)
            if (item > 0)
                names << itemName(items.fiveColumns, item);
        // The names are joined before the smoothing is added, so it stands once after the last:
        // "ALT, VS (LSM 7)".
        if (!names.isEmpty())
            curves =
                curveCaption(names.join(QStringLiteral(", ")), state.FiveSmoothing, QString::number(state.FiveDegree));
        break;
    }
    }
    if (!curves.isEmpty())
        parts << curves;
    return parts.join(kSeparator);
}

} // namespace velmora
