#pragma once
// The main window: its five pages, the actions with their shortcuts, the main
// and chart menus, the file dialogs' settings, the timers' owners and the
// layout on resize.  It owns the main-window state and the dialog service.
#include "database/data_base.h"
#include "main/dialog_service.h"
#include "main/file_memory.h"
#include "main/main_state.h"
#include "main/run_control.h"
#include "main/workspace.h"

#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMenu;
class QPrinter;
class QTabWidget;
class QTimer;

namespace velmora {

class DataBasePage;
class SchedulePage;
class PhasePage;
class PseudoPhasePage;
class FiveSchedulesPage;
struct ProjectReplay;

// How the window starts files beside the executable: the help pages through
// the desktop, the sibling tools as detached processes.  Tests replace it.
struct ExternalOpener {
    QString baseDirectory;                              // the executable's folder when empty
    std::function<void(const QUrl &)> openUrl;          // QDesktopServices::openUrl when empty
    std::function<void(const QString &)> startDetached; // QProcess::startDetached when empty
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Pages, in the order of PageControl1 (index 0 .. 4).
    QTabWidget *PageControl1 = nullptr;
    DataBasePage *TabSheet1 = nullptr;      // "Data Base"
    SchedulePage *TabSheet2 = nullptr;      // "Schedule"
    PhasePage *TabSheet3 = nullptr;         // "Phase portrait"
    PseudoPhasePage *TabSheet4 = nullptr;   // "Pseudo-phase portait"
    FiveSchedulesPage *TabSheet5 = nullptr; // "5 Schedules"

    DataBasePage *dataBasePage() const { return TabSheet1; }
    SchedulePage *schedulePage() const { return TabSheet2; }
    PhasePage *phasePage() const { return TabSheet3; }
    PseudoPhasePage *pseudoPhasePage() const { return TabSheet4; }
    FiveSchedulesPage *fiveSchedulesPage() const { return TabSheet5; }

    MainState &state() { return m_workspace.state(); }
    const MainState &state() const { return m_workspace.state(); }
    // The work on the open table; it owns the enabled state of Undo, Redo,
    // Save project and Save project as.
    Workspace &workspace() { return m_workspace; }

    DialogService &dialogs() { return *m_dialogs; }
    void setDialogService(std::unique_ptr<DialogService> dialogs);

    // The actions of ActionList1.
    QAction *OpenAction = nullptr;
    QAction *SaveToBitmapAction = nullptr;
    QAction *PrintAction = nullptr;
    QAction *ExitAction = nullptr;
    QAction *AboutAction = nullptr;
    QAction *OptionsAction = nullptr;
    QAction *HelpAction = nullptr;
    QAction *mwaction = nullptr;
    QAction *OpenProjectAction = nullptr;
    QAction *SaveProjectAction = nullptr;
    QAction *SaveProjectasAction = nullptr;
    QAction *UndoAction = nullptr;
    QAction *RedoAction = nullptr;
    QAction *ClearAction = nullptr;
    QAction *AbortAction = nullptr;
    QAction *SSAction = nullptr;
    // The same by objectName ("OpenAction", "SSAction" ...), for tools that
    // reach them by name; nullptr for an unknown name.
    QAction *action(const QString &objectName) const;
    // Menus by objectName: "File1", "Edit7", "ools1", "Servise1", "Help2" and
    // the chart menu "PopupMenu1".
    QMenu *menu(const QString &objectName) const;
    QMenu *PopupMenu1 = nullptr;
    // File's "Recent data bases" and "Recent projects" (also by menu()):
    // the five files opened last, newest first; items "RecentDataBase1" ..
    // "RecentDataBase5" and "RecentProject1" .. "RecentProject5".
    QMenu *RecentDataBases1 = nullptr;
    QMenu *RecentProjects1 = nullptr;
    // Fills both from the settings.
    void refreshRecentMenus();
    // Opens entry `index` (from 0) of a recent list as Open data base or
    // Open project would; a file that is gone is taken off the list with a
    // message.  Returns whether the file was opened.
    bool openRecentFile(RecentList list, int index);
    // A file dropped on the window: a project (*.ksp) is opened as Open
    // project would, anything else as a data base read by its content and
    // extension.  Returns whether it was opened.
    bool openDroppedFile(const QString &fileName);
    // The icons of ImageList2, 0 .. 14.
    QIcon imageList2(int index) const;

    // The file dialogs.  Handlers keep the filter index the user chose.
    FileDialogRequest OpenDialog1; // "Open": data bases
    FileDialogRequest SaveDialog1; // "Save": pictures
    FileDialogRequest OpenDialog2; // "Open project"
    FileDialogRequest SaveDialog2; // "Save project as"

    // Timer1 .. Timer5 (n = 1 .. 5); each lives on its page.
    QTimer *timer(int n) const;

    // Layout: FormResize gives every tab sheet the size of the shown one and
    // lays all five out; layoutPages lays them out on their current sizes.
    void FormResize();
    void layoutPages();

    // Data base (open, table, selectors)
    void OpenActionExecute();
    // Reads `fileName` with the reader of `kind` and, only when it is good,
    // puts it in place of the old table.  Returns whether the table changed.
    bool openDataBase(const QString &fileName, DataBaseKind kind);
    // The steps every new table takes, wherever it comes from: a run of the
    // old table is aborted, the Schedule series, the portraits and every
    // other chart are emptied, the new table is shown, the selectors are
    // refilled and the workspace forgets the old table's history, project
    // and portraits.  Used by Open data base, Open project and the
    // demonstration's start.
    void replaceTable(LoadedTable &&table, Workspace::TableOrigin origin = Workspace::TableOrigin::DataBase);
    // The demonstration start: the sample table takes the old one's place
    // like a newly opened data base, but it is no data base of the user's:
    // DataLoaded is cleared (Schedule constructions on it record no history),
    // the caption is "VELMORA", "Save project as" is enabled and "Save
    // project" disabled.
    void openDemonstrationTable(LoadedTable &&table);
    void ZapolnenieComboboxov();
    // ComboBox1 .. ComboBox9 in order.
    QList<QComboBox *> selectors() const;
    void clearSelectors();
    void ClearC2C3();
    // Enables the four Construct buttons, unless a run is in progress; the
    // Schedule page's only while SeriesNo <= 5.
    void enableConstructButtons();
    // A page animates or is paused.
    bool runInProgress() const;
    // One run at a time: pages report their runs' start and end here.  While
    // a run is going or paused every Construct button, Undo and Redo are
    // disabled; when it ends, Undo and Redo get back the states they had and
    // the Construct buttons are enabled again.
    RunControl &runControl() { return m_run; }
    // Aborts the run that is going or paused, whichever page owns it, as its
    // Abort control would.
    void abortRun();
    // A read lasting longer than this shows the progress dialog.
    void setProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }

    // Help and the sibling tools
    void HelpActionExecute();
    void Converter1Click();
    void Quillmap1Click();
    void setExternalOpener(ExternalOpener opener) { m_opener = std::move(opener); }

    // The printer Print draws on.  By default the system's default printer
    // (the first installed one when none is the default), made once and
    // kept, so its settings last from one print to the next; null when no
    // printer is installed.  Tests put their own in place (a PDF printer, or
    // none).  The window does not own what a provider returns.
    using PrinterProvider = std::function<QPrinter *()>;
    void setPrinterProvider(PrinterProvider provider) { m_printerProvider = std::move(provider); }
    QPrinter *currentPrinter();

    // Handlers of the other actions
    void ExitActionExecute();
    void AboutActionExecute();
    void OptionsActionExecute();
    void mwactionExecute();
    void OpenProjectActionExecute();
    void SaveProjectActionExecute();
    void SaveProjectasActionExecute();
    // Save project as: asks for a name and writes; true when written.
    bool saveProjectAs();
    // Closing with work not saved in a project asks "Save the project?":
    // Save saves (asking for a name when there is none) and lets the window
    // close only when the project was written, Don't save lets it close,
    // Cancel keeps it open.  With nothing unsaved it lets it close at once.
    bool mayClose();
    // Reads and checks the whole project first; only a good one replaces
    // the table and is replayed.  Returns whether the project was opened.
    bool openProject(const QString &fileName);
    // Puts a checked project's table in place (taking it out of `replay`)
    // and replays its constructions in their fixed order: schedules,
    // phase portrait, pseudo-phase portrait.  Stops at a construction that
    // fails (which has shown its message) and then returns false.
    bool OpenProjPostr(ProjectReplay &replay);
    // Writes the project to `fileName`; a failure is shown and leaves any
    // old file as it was.
    bool writeProject(const QString &fileName);
    void SaveToBitmapActionExecute();
    void PrintActionExecute();
    void UndoActionExecute();
    void RedoActionExecute();

signals:
    void managementWindowRequested(); // mwaction
    void optionsRequested();          // OptionsAction
    void aboutRequested();            // AboutAction
    void closing();                   // the window is closing (FormClose)
    void dataBaseOpened();            // a new table is in place (Open data base)

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createPages();
    void startFile(const QString &relativeName, bool program);
    void connectUndoRedo();
    LoadedTable readWithProgress(const QString &fileName, DataBaseKind kind);
    // The report of a long read of `fileName`: after the progress delay it
    // shows the progress dialog titled `title` and passes on its Cancel; the
    // dialog closes with the last copy of the report.
    ReadProgress progressReport(const QString &title, const QString &fileName);
    void bindProjectActions();
    void createRecentMenus();
    // The data base or project a drag carries: one local file, or empty.
    static QString droppedFileName(const QMimeData *data);

    Workspace m_workspace;
    QList<QMenu *> m_menus; // the main menu's, in order
    std::unique_ptr<DialogService> m_dialogs;
    ExternalOpener m_opener;
    PrinterProvider m_printerProvider;
    std::unique_ptr<QPrinter> m_printer;
    int m_progressDelayMs = 333;
    bool m_opening = false;
    RunControl m_run;
    void onRunChanged();
};

} // namespace velmora
