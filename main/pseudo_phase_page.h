#pragma once
// The "Pseudo-phase portait" page: the portrait Chart3 of one smoothed
// column against another, the strip chart Chart10 of the two beneath it, and
// their controls.  PortraitPage, configured for two columns, does the work;
// the page names it with its handlers.
#include "main/portrait_page.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTimer;
namespace Ui {
class PseudoPhasePage;
}

namespace velmora {

class PseudoPhasePage : public PortraitPage {
    Q_OBJECT
public:
    // Chart3's portrait; Chart10's X column (red) and Y column (blue).
    static constexpr int LineSeries1 = 0, LineSeries33 = 0, LineSeries34 = 1;
    QTimer *Timer3 = nullptr;

    explicit PseudoPhasePage(TForm1 &form, QWidget *parent = nullptr);
    ~PseudoPhasePage() override;

    // The controls by their own names: ui()->Button8 ...; the X and Y
    // selectors; the portrait and its strip chart.  constructButton() is
    // Button6, abortButton() Button7.
    Ui::PseudoPhasePage *ui() const { return m_ui.get(); }
    QComboBox *ComboBox3() const;
    QComboBox *ComboBox4() const;
    ChartView *Chart3() const { return portraitChart(); }
    ChartView *Chart10() const { return stripChart(); }

    // Going on or paused.
    bool runPaused() const { return running(); }

    // Puts the page's controls back after a construction, the end of a run
    // or an abort.
    void timerend2() { giveControlsBack(); }

    // Handlers: Construct, one animation step, Stop/Start, Abort; "Animate",
    // "LSM", "Spline", a press on the degree spinner, the speed slider; the
    // three line-width boxes; zooming in (the axes hide) and undoing it.
    void Button6Click(), Timer3Timer(), Button8Click(), Button7Click();
    void CheckBox3Click(), RadioButton6Click(), RadioButton7Click(), UpDown1MouseDown(), TrackBar3Change();
    void CheckBox8Click(), CheckBox9Click(), CheckBox10Click();
    void Chart3Zoom(), Chart3UndoZoom();

private:
    std::unique_ptr<Ui::PseudoPhasePage> m_ui;
};

} // namespace velmora
