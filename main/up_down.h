#pragma once
// A small arrows-only spinner: two arrow buttons stacked, holding a position
// between a minimum and a maximum.  The label beside it shows the position.
#include <QWidget>

class QToolButton;

namespace velmora {

class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
public:
    explicit UpDown(QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    void setMinimum(int value);
    void setMaximum(int value);
    // Sets the position from code: positionChanged follows, userChanged not.
    void setPosition(int value);
    // One step up (+1) or down (-1), as a click on an arrow does.
    void stepBy(int steps);

    QSize sizeHint() const override;

signals:
    void positionChanged(int position); // every change
    void userChanged(int position);     // a change by the user's click or key
    void mousePressed();                // a mouse button went down on the control

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateButtons();
    QToolButton *m_up;
    QToolButton *m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};

} // namespace velmora
