#pragma once
// The work on the open table, below the window: the main-window state (the
// table, its history, the portraits' settings, the project's name) and what
// has changed since the last save.  It owns the enabled state of Undo, Redo,
// Save project and Save project as: the window binds those actions to it, and
// the pages, the project actions and undo/redo tell it what happened instead
// of switching actions by hand.  No widgets here.
#include "database/data_base.h"
#include "main/main_state.h"

#include <QObject>

#include <string>

namespace velmora {

class Workspace : public QObject {
    Q_OBJECT
public:
    // Where a new table comes from.
    enum class TableOrigin {
        DataBase,      // Open data base: the user's table, a new untitled project
        Project,       // Open project: the table the project holds, replayed next
        Demonstration, // the demonstration's sample: no data base of the user's
    };

    explicit Workspace(QObject *parent = nullptr);

    MainState &state() { return m_state; }
    const MainState &state() const { return m_state; }

    // The enabled states the window shows.
    bool canUndo() const;
    bool canRedo() const;
    bool canSaveProject() const { return m_saveProject; }
    bool canSaveProjectAs() const { return m_saveProjectAs; }
    // Constructions made, undone or redone since the table came, the
    // project was opened or last saved (Clear forgets them): what closing
    // the window would lose.
    bool hasUnsavedWork() const { return m_unsaved; }

    // --- what happened -----------------------------------------------------
    // A new table is in the state (its selectors are filled by the window):
    // its history, project name and portraits start empty, and Redo has
    // nothing left to repeat.
    void tableReplaced(TableOrigin origin);
    // An opened project's constructions have been replayed: the project is
    // `fileName`, saved as it stands.
    void projectOpened(const std::string &fileName);
    // A Schedule, phase or pseudo-phase construction was made: there is
    // something to save.
    void constructed();
    // SeriesNo changed (a construction or a run ended, Undo, Abort).
    void seriesChanged();
    // Undo took a series off: Redo may repeat the newest construction.
    void undone();
    // Redo repeated it; there is nothing more to redo.
    void redone();
    // A Schedule run ended by itself: Redo repeats its construction.
    void scheduleRunEnded();
    // Clear emptied the chart and the history: nothing to save, undo or redo.
    void scheduleCleared();
    // Save project begins: it stays unavailable unless the save fails.
    void saveStarted();
    void saveFailed();
    void projectSaved(const std::string &fileName);
    // A run is going or paused: Undo and Redo wait for its end.
    void setRunBusy(bool busy);

signals:
    // One of the four enabled states may have changed.
    void changed();

private:
    void notify();

    MainState m_state;
    bool m_saveProject = false;
    bool m_saveProjectAs = false;
    bool m_redo = false;
    bool m_unsaved = false;
    bool m_busy = false;
};

} // namespace velmora
