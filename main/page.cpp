#include "main/page.h"

#include "main/main_window.h"

#include <QGroupBox>

namespace velmora {

Page::Page(TForm1 &form, QWidget *parent) : QWidget(parent), m_form(form) {}

MainState &Page::state() const { return m_form.state(); }

void Page::frameGroupBoxTitles()
{
    for (QGroupBox *box : findChildren<QGroupBox *>()) {
        if (box->title().isEmpty())
            continue;
        box->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; padding: 0 2px; }"));
    }
}

QAction *Page::action(const QString &objectName) const { return m_form.action(objectName); }

} // namespace velmora
