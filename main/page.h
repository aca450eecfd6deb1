#pragma once
// The base of the five tab sheets: each page knows the main window, its
// state and, through the window, its typed actions.
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace velmora {

class TForm1;
struct MainState;

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(TForm1 &form, QWidget *parent = nullptr);

    TForm1 &form() const { return m_form; }
    MainState &state() const;

    // The page's share of the window's layout, on the page's current size.
    virtual void layoutPage() {}

protected:
    // Runs `handler` whenever `button` becomes the checked one of its group,
    // by a click or from code (a radio button's handler).
    void onChosen(QAbstractButton *button, std::function<void()> handler);
    bool event(QEvent *event) override;
    // Runs once, when the page is first polished: the page is in the main
    // window by then and its controls have their final font.
    virtual void pagePolished() {}

private:
    // Titled group boxes draw their frame through the middle of the title,
    // so the controls placed just below the title sit inside the frame.
    void frameGroupBoxTitles();
    bool m_polished = false;

private:
    TForm1 &m_form;
};

} // namespace velmora
