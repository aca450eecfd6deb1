#pragma once
// The windows behind the start window as the window flow's WindowSet: the
// main window, which brings the options window and the About box, and the
// demonstration and management windows, wired to the main window and to the
// flow.  Part of the program's window module.
#include "app/window_set.h"

#include <QPointer>
#include <memory>

namespace velmora {

class TForm5;

class MainWindowSet final : public WindowSet {
public:
    explicit MainWindowSet(WindowFlow &flow);
    ~MainWindowSet() override;

    TForm1 *mainWindow() const override { return m_form1.get(); }
    TForm2 *demonstrationWindow() const override { return m_form2; }
    TForm3 *managementWindow() const override { return m_form3; }
    TForm4 *optionsWindow() const override { return m_form4; }
    TAboutBox *aboutBox() const override { return m_aboutBox; }

    void showMainWindow() override;
    void showManagementWindow() override;
    void startDemonstration() override;
    void showOptions() override;
    void showAbout() override;
    void freeSecondaryWindows() override;

private:
    void FormCreate(); // the main window's creation: options window, About box
    TForm5 *startWindow() const;
    void selectPage(int pageIndex);
    void openDataBase();
    void demonstrationWindowClosed();

    WindowFlow &m_flow;
    std::unique_ptr<TForm1> m_form1;
    QPointer<TForm4> m_form4;
    QPointer<TAboutBox> m_aboutBox;
    QPointer<TForm2> m_form2;
    QPointer<TForm3> m_form3;
};

} // namespace velmora
