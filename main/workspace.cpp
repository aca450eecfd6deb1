#include "main/workspace.h"

namespace velmora {

namespace {
// There is no seventh Schedule series to fill.
constexpr int kSeriesCount = 6;
} // namespace

Workspace::Workspace(QObject *parent) : QObject(parent) {}

bool Workspace::canUndo() const { return !m_busy && m_state.SeriesNo > 0; }

bool Workspace::canRedo() const { return !m_busy && m_redo && m_state.SeriesNo < kSeriesCount; }

void Workspace::tableReplaced(TableOrigin origin)
{
    m_unsaved = false;
    // Nothing of the previous table carries over: a project saved now never
    // replays a portrait or a schedule built on it.
    m_state.DataLoaded = origin != TableOrigin::Demonstration;
    m_state.History.clear();
    m_state.ProjectFileName.clear();
    m_state.DataBaseFileName.clear();
    m_state.PhaseBuilt = false;
    m_state.PseudoBuilt = false;
    m_redo = false;
    m_saveProjectAs = true;
    if (origin == TableOrigin::Demonstration)
        m_saveProject = false;
    notify();
}

void Workspace::projectOpened(const std::string &fileName)
{
    m_unsaved = false;
    m_state.ProjectFileName = fileName;
    m_saveProjectAs = true;
    m_saveProject = false; // the replayed constructions are what the file holds
    m_redo = false;
    notify();
}

void Workspace::constructed()
{
    m_unsaved = true;
    m_saveProject = true;
    notify();
}

void Workspace::seriesChanged() { notify(); }

void Workspace::undone()
{
    m_unsaved = true;
    m_redo = true;
    notify();
}

void Workspace::redone()
{
    m_unsaved = true;
    m_redo = false;
    notify();
}

void Workspace::scheduleRunEnded()
{
    m_redo = true;
    notify();
}

void Workspace::scheduleCleared()
{
    m_unsaved = false;
    m_saveProject = false;
    m_redo = false;
    notify();
}

void Workspace::saveStarted()
{
    m_saveProject = false;
    notify();
}

void Workspace::saveFailed()
{
    // What could not be saved can still be saved later.
    m_saveProject = true;
    notify();
}

void Workspace::projectSaved(const std::string &fileName)
{
    m_unsaved = false;
    m_state.ProjectFileName = fileName;
    notify();
}

void Workspace::setRunBusy(bool busy)
{
    m_busy = busy;
    notify();
}

void Workspace::notify() { emit changed(); }

} // namespace velmora
