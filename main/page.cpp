#include "main/page.h"

#include "main/main_window.h"

namespace velmora {

Page::Page(TForm1 &form, QWidget *parent) : QWidget(parent), m_form(form) {}

MainState &Page::state() const { return m_form.state(); }

QAction *Page::action(const QString &objectName) const { return m_form.action(objectName); }

} // namespace velmora
