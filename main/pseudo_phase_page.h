#pragma once
// The "Pseudo-phase portait" page: the portrait Chart3, the strip chart Chart10
// beneath it and their controls.
#include "main/page.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTimer;
namespace Ui { class PseudoPhasePage; }

namespace velmora {

class ChartView;

class PseudoPhasePage : public Page {
    Q_OBJECT
public:
    explicit PseudoPhasePage(TForm1 &form, QWidget *parent = nullptr);
    ~PseudoPhasePage() override;

    // Every control of the page by its own name.
    Ui::PseudoPhasePage *ui() const { return m_ui.get(); }
    QComboBox *ComboBox3() const;
    QComboBox *ComboBox4() const;
    ChartView *Chart3() const;
    ChartView *Chart10() const;
    QPushButton *constructButton() const; // Button6
    QPushButton *abortButton() const;     // Button7
    QTimer *Timer3 = nullptr;

    // Enabled Abort means a run is going on or paused.
    bool runPaused() const;

    void layoutPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::PseudoPhasePage> m_ui;
};

} // namespace velmora
