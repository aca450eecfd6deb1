#pragma once
// One run at a time: while any page animates or is paused, every page's
// Construct button is disabled, and so are Undo and Redo.  Pages report the
// start and end of their runs here; the main window listens to changed() and
// recomputes the enabled states of the Construct buttons and Undo/Redo.
#include <QObject>

namespace velmora {

class RunControl : public QObject {
    Q_OBJECT
public:
    enum class Page { None, Schedule, Phase, Pseudo, Five };

    using QObject::QObject;

    bool busy() const { return m_owner != Page::None; } // a run is going or paused
    Page owner() const { return m_owner; }

    void begin(Page page)
    {
        if (m_owner == page)
            return;
        m_owner = page;
        emit changed();
    }
    void end(Page page)
    {
        if (m_owner != page)
            return;
        m_owner = Page::None;
        emit changed();
    }

signals:
    void changed();

private:
    Page m_owner = Page::None;
};

} // namespace velmora
