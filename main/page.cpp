#include "main/page.h"

#include "main/main_window.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>

namespace velmora {

Page::Page(TForm1 &form, QWidget *parent) : QWidget(parent), m_form(form) {}

void Page::onChosen(QAbstractButton *button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::toggled, this, [handler = std::move(handler)](bool on) {
        if (on)
            handler();
    });
}

MainState &Page::state() const { return m_form.state(); }

void Page::frameGroupBoxTitles()
{
    for (QGroupBox *box : findChildren<QGroupBox *>()) {
        if (box->title().isEmpty())
            continue;
        box->setStyleSheet(
            QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 3px; "
                           "padding: 0 1px; }"));
    }
}

bool Page::event(QEvent *event)
{
    // A style sheet fixes the group box's font when it is applied, so it is
    // applied once the page has the main window's font, not in the
    // constructor.
    if (event->type() == QEvent::Polish && !m_polished) {
        m_polished = true;
        frameGroupBoxTitles();
        pagePolished();
    }
    return QWidget::event(event);
}

} // namespace velmora
