#pragma once
// The "Phase portrait" page: the portrait Chart2 of one column's smoothed
// value against its derivative, the strip chart Chart9 of the two beneath
// it, and their controls.  What the page does is PortraitPage's, configured
// for one column; the handlers below are the page's own names for it.
#include "main/portrait_page.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTimer;
namespace Ui {
class PhasePage;
}

namespace velmora {

class PhasePage : public PortraitPage {
    Q_OBJECT
public:
    explicit PhasePage(TForm1 &form, QWidget *parent = nullptr);
    ~PhasePage() override;

    // Every control of the page by its own name.
    Ui::PhasePage *ui() const { return m_ui.get(); }
    QComboBox *ComboBox2() const;
    ChartView *Chart2() const { return portraitChart(); }
    ChartView *Chart9() const { return stripChart(); }
    // constructButton() is Button5, abortButton() Button4.
    QTimer *Timer2 = nullptr;

    // Series of the two charts.
    static constexpr int Series6 = 0;      // Chart2: the portrait
    static constexpr int LineSeries32 = 0; // Chart9: the value, red
    static constexpr int LineSeries36 = 1; // Chart9: the derivative, blue

    // A run is going on or paused.
    bool runPaused() const { return running(); }

    // Handlers
    void Button5Click() { constructPortrait(); } // "Construct"
    void Timer2Timer() { step(); }               // one step of the animation
    void Button3Click() { pauseOrResume(); }     // "Stop" / "Start"
    void Button4Click() { abortRun(); }          // "Abort"
    void RadioButton4Click() { lsmChosen(); }
    void RadioButton5Click() { splineChosen(); }
    void CheckBox2Click() { animateToggled(); }
    // "Fat portait", "Fat red schedule", "Fat blue schedule"
    void CheckBox4Click() { lineWidthsChanged(); }
    void CheckBox6Click() { lineWidthsChanged(); }
    void CheckBox7Click() { lineWidthsChanged(); }
    void TrackBar2Change() { speedChanged(); }
    void UpDown3MouseDown() { degreePressed(); }
    void Chart2Zoom() { zoomChanged(true); }
    void Chart2UndoZoom() { zoomChanged(false); }

private:
    std::unique_ptr<Ui::PhasePage> m_ui;
};

} // namespace velmora
