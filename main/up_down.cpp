/*
 * Keeps an integer within a range and moves it by one from the arrows, the keys or the wheel.
 * These inputs all go through stepBy, which relies on setPosition to clamp the value, refresh the
 * arrows and emit positionChanged. stepBy then adds userChanged if the value really moved, so
 * changes made from code can be told apart.
 */
#include "main/up_down.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {

UpDown::UpDown(QWidget *parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(7, 7));
    }
    // pressed comes before the first clicked, so a listener to mousePressed still sees the old
    // position.
    connect(m_up, &QToolButton::pressed, this, &UpDown::mousePressed);
    connect(m_down, &QToolButton::pressed, this, &UpDown::mousePressed);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    setFocusPolicy(Qt::StrongFocus);
    updateButtons();
}

void UpDown::setMinimum(int value)
{
    m_minimum = value;
    // Dragging the other bound along keeps minimum <= maximum, which std::clamp requires:
    // setMinimum(120) on 0..100 gives 120..120.
    m_maximum = std::max(m_maximum, m_minimum);
    setPosition(m_position);
    // Needed even when the position stays put, because setPosition then returns early: lowering
    // the minimum from 0 to -5 at position 0 must enable the down arrow.
    updateButtons();
}

void UpDown::setMaximum(int value)
{
    m_maximum = value;
    m_minimum = std::min(m_minimum, m_maximum);
    setPosition(m_position);
    updateButtons();
}

void UpDown::setPosition(int value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_position)
        return;
    m_position = value;
    updateButtons();
    emit positionChanged(m_position);
}

void UpDown::stepBy(int steps)
{
    const int before = m_position;
    setPosition(m_position + steps);
    // At a bound the clamp cancels the step, so neither signal is sent.
    if (m_position != before)
        emit userChanged(m_position);
}

QSize UpDown::sizeHint() const { return QSize(17, 21); }

void UpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        stepBy(1);
    else if (event->key() == Qt::Key_Down)
        stepBy(-1);
    else
        QWidget::keyPressEvent(event);
}

void UpDown::wheelEvent(QWheelEvent *event)
{
    if (!isEnabled())
        return;
    const int delta = event->angleDelta().y();
    // Only the sign counts: a delta of 240 moves one step, just as 120 does.
    if (delta != 0)
        stepBy(delta > 0 ? 1 : -1);
    event->accept();
}

void UpDown::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    // With an odd height the lower arrow gets the spare pixel: 21 splits into 10 and 11.
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

void UpDown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
    QWidget::changeEvent(event);
}

void UpDown::updateButtons()
{
    m_up->setEnabled(isEnabled() && m_position < m_maximum);
    m_down->setEnabled(isEnabled() && m_position > m_minimum);
}

} // namespace velmora
