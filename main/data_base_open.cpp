// Open data base: the file is read and checked first; only a good table
// takes the place of the old one.
#include "main/message_text.h"
#include "main/main_window.h"

#include "main/data_base_page.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/charts/chart_view.h"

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
    openDataBase(answer->fileName, kindOfFilterIndex(answer->filterIndex));
}

LoadedTable TForm1::readWithProgress(const QString &fileName, DataBaseKind kind)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ProgressDialog> progress;
    const QString name = QFileInfo(fileName).fileName();
    const ReadProgress report = [&](std::uint64_t done, std::uint64_t total) {
        if (!progress) {
            if (clock.elapsed() < m_progressDelayMs)
                return true;
            progress = dialogs().progress(this, OpenDialog1.title, tr("Reading %1 ...").arg(name));
        }
        return progress->update(done, total);
    };
    return readDataBase(std::filesystem::path(QFile::encodeName(fileName).toStdString()), kind, report);
}

bool TForm1::openDataBase(const QString &fileName, DataBaseKind kind)
{
    if (m_opening)
        return false;
    m_opening = true;
    LoadedTable loaded;
    try {
        loaded = readWithProgress(fileName, kind);
    } catch (const ReadCancelled &) {
        m_opening = false;
        return false;
    } catch (const std::exception &e) {
        m_opening = false;
        dialogs().error(this, errorText(e));
        return false;
    }
    m_opening = false;

    replaceTable(std::move(loaded));
    m_state.DataLoaded = true;
    setWindowTitle(QStringLiteral("VELMORA - ") + QFileInfo(fileName).fileName());
    m_state.History.clear();
    m_state.ProjectFileName.clear();
    action(QStringLiteral("SaveProjectasAction"))->setEnabled(true);
    ClearC2C3();
    // Portraits of the previous table are forgotten, so a project saved now
    // never replays them on this one.
    m_state.PhaseBuilt = false;
    m_state.PseudoBuilt = false;
    emit dataBaseOpened();
    return true;
}

void TForm1::abortRun()
{
    switch (m_run.owner()) {
    case RunControl::Page::None:
        break;
    case RunControl::Page::Schedule:
        action(QStringLiteral("AbortAction"))->trigger();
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

void TForm1::replaceTable(LoadedTable &&table)
{
    // A run of the old table must not go on drawing over the new one.
    abortRun();
    // Clear is not executed while it is disabled (during a Schedule run).
    if (QAction *clear = action(QStringLiteral("ClearAction")); clear->isEnabled())
        clear->trigger();
    clearSelectors();
    action(QStringLiteral("RedoAction"))->setEnabled(false);
    TabSheet1->beginTableChange();
    m_state.Table = std::move(table.table);
    m_state.TableRows = table.TableRows;
    m_state.TableCols = table.TableCols;
    TabSheet1->endTableChange();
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
    return {TabSheet2->ComboBox1(), TabSheet3->ComboBox2(), TabSheet4->ComboBox3(), TabSheet4->ComboBox4(),
            TabSheet5->selector(1), TabSheet5->selector(2), TabSheet5->selector(3), TabSheet5->selector(4),
            TabSheet5->selector(5)};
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
    const SelectorItems items = selectorItems(m_state.Table);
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
