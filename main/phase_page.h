#pragma once
// The "Phase portrait" page: the portrait Chart2, the strip chart Chart9
// beneath it and their controls.
#include "main/page.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTimer;
namespace Ui { class PhasePage; }

namespace velmora {

class ChartView;

class PhasePage : public Page {
    Q_OBJECT
public:
    explicit PhasePage(TForm1 &form, QWidget *parent = nullptr);
    ~PhasePage() override;

    // Every control of the page by its own name.
    Ui::PhasePage *ui() const { return m_ui.get(); }
    QComboBox *ComboBox2() const;

    ChartView *Chart2() const;
    ChartView *Chart9() const;
    QPushButton *constructButton() const; // Button5
    QPushButton *abortButton() const;     // Button4
    QTimer *Timer2 = nullptr;

    // Enabled Abort means a run is going on or paused.
    bool runPaused() const;

    void layoutPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::PhasePage> m_ui;
};

} // namespace velmora
