// Open data base: the file is read and checked first; only a good table
// takes the place of the old one.
#include "main/message_text.h"
#include "main/main_window.h"

#include "main/data_base_page.h"
#include "main/interval_suggestion.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/charts/chart_view.h"
#include "database/number_syntax.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStringList>

namespace velmora {

namespace {

QStringList toStringList(const std::vector<std::string> &items)
{
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const std::string &s : items)
        list << QString::fromStdString(s);
    return list;
}

DataBaseKind kindOfFilterIndex(int index)
{
    switch (index) {
    case 2:
        return DataBaseKind::Ksdb;
    case 3:
        return DataBaseKind::Txt;
    case 4:
        return DataBaseKind::Csv;
    default:
        return DataBaseKind::Excel;
    }
}

} // namespace

void TForm1::OpenActionExecute()
{
    if (m_opening)
        return;
    const std::optional<FileDialogAnswer> answer = dialogs().openFile(this, OpenDialog1);
    if (!answer || answer->fileName.isEmpty())
        return;
    OpenDialog1.filterIndex = answer->filterIndex;
    OpenDialog1.directory = QFileInfo(answer->fileName).absolutePath();
    rememberFolder(FileFolder::DataBases, answer->fileName);
    openDataBase(answer->fileName, kindOfFilterIndex(answer->filterIndex));
}

ReadProgress TForm1::progressReport(const QString &title, const QString &fileName)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto dialog = std::make_shared<std::unique_ptr<ProgressDialog>>();
    const QString text = tr("Reading %1 ...").arg(QFileInfo(fileName).fileName());
    return [this, clock, dialog, title, text](std::uint64_t done, std::uint64_t total) {
        if (!*dialog) {
            if (clock->elapsed() < m_progressDelayMs)
                return true;
            *dialog = dialogs().progress(this, title, text);
        }
        return (*dialog)->update(done, total);
    };
}

LoadedTable TForm1::readWithProgress(const QString &fileName, DataBaseKind kind)
{
    return readDataBase(std::filesystem::path(QFile::encodeName(fileName).toStdString()), kind,
                        progressReport(OpenDialog1.title, fileName));
}

bool TForm1::openDataBase(const QString &fileName, DataBaseKind kind)
{
    if (m_opening)
        return false;
    m_opening = true;
    LoadedTable loaded;
    try {
        // A file whose content plainly is another kind than the filter says
        // (a .ksdb under the Excel filter) is read as what it is.
        loaded = readWithProgress(fileName, detectDataBaseKind(fileName, kind));
    } catch (const ReadCancelled &) {
        m_opening = false;
        return false;
    } catch (const std::exception &e) {
        m_opening = false;
        dialogs().error(this, errorText(e));
        return false;
    }
    m_opening = false;

    const std::vector<Message> warnings = std::move(loaded.warnings);
    replaceTable(std::move(loaded), Workspace::TableOrigin::DataBase);
    state().DataBaseFileName = fileName.toStdString();
    setWindowTitle(QStringLiteral("VELMORA - ") + QFileInfo(fileName).fileName());
    for (const Message &warning : warnings)
        dialogs().information(this, messageText(warning));
    // It heads the recent data bases, to be read again with the same reader.
    addRecentFile(RecentList::DataBases, fileName, kind);
    refreshRecentMenus();
    emit dataBaseOpened();
    return true;
}

void TForm1::abortRun()
{
    switch (m_run.owner()) {
    case RunControl::Page::None:
        break;
    case RunControl::Page::Schedule:
        AbortAction->trigger();
        break;
    case RunControl::Page::Phase:
        TabSheet3->abortButton()->click();
        break;
    case RunControl::Page::Pseudo:
        TabSheet4->abortButton()->click();
        break;
    case RunControl::Page::Five:
        TabSheet5->abortButton()->click();
        break;
    }
}

void TForm1::replaceTable(LoadedTable &&table, Workspace::TableOrigin origin)
{
    // A run of the old table must not go on drawing over the new one.
    abortRun();
    // Clear is not executed while it is disabled (during a Schedule run).
    if (ClearAction->isEnabled())
        ClearAction->trigger();
    ClearC2C3();
    clearSelectors();
    MainState &st = state();
    TabSheet1->beginTableChange();
    st.Table = std::move(table.table);
    st.TableRows = table.TableRows;
    st.TableCols = table.TableCols;
    TabSheet1->endTableChange();
    m_workspace.tableReplaced(origin);
    // A table that tells its own sample interval offers it in the Options
    // window once; the interval in force stays until the user takes it.
    setSampleIntervalSuggestion(origin == Workspace::TableOrigin::Demonstration
                                    ? std::nullopt
                                    : timeColumnStep(st.Table, currentNumberSyntax()));
    ZapolnenieComboboxov();
    enableConstructButtons();
    // Nothing drawn from the old table stays on any page.
    TabSheet2->clearCharts();
    TabSheet3->clearCharts();
    TabSheet4->clearCharts();
    TabSheet5->clearCharts();
}

QList<QComboBox *> TForm1::selectors() const
{
    return {TabSheet2->ComboBox1(), TabSheet3->ComboBox2(), TabSheet4->ComboBox3(),
            TabSheet4->ComboBox4(), TabSheet5->selector(1), TabSheet5->selector(2),
            TabSheet5->selector(3), TabSheet5->selector(4), TabSheet5->selector(5)};
}

void TForm1::clearSelectors()
{
    for (QComboBox *box : selectors()) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

void TForm1::ZapolnenieComboboxov()
{
    const SelectorItems items = selectorItems(state().Table);
    const QStringList columns = toStringList(items.columns);
    const QStringList five = toStringList(items.fiveColumns);
    const QList<QComboBox *> boxes = selectors();
    for (int i = 0; i < boxes.size(); ++i) {
        QComboBox *box = boxes[i];
        const QSignalBlocker quiet(box); // filling a selector runs no handler
        box->addItems(i < 4 ? columns : five);
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

void TForm1::ClearC2C3()
{
    for (ChartView *chart : {TabSheet3->Chart2(), TabSheet4->Chart3()}) {
        chart->clearSeries(0);
        chart->setSeriesTitle(0, QStringLiteral(" "));
    }
}

} // namespace velmora
