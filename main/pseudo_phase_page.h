#pragma once
// The "Pseudo-phase portait" page: the portrait Chart3 of one smoothed
// column against another, the strip chart Chart10 of the two beneath it, and
// their controls.
#include "main/charts/animation_clock.h"
#include "main/main_state.h"
#include "main/page.h"
#include "main/portrait_charts.h"

#include <cstddef>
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

    // Series of the two charts.
    static constexpr int LineSeries1 = 0;  // Chart3: the portrait
    static constexpr int LineSeries33 = 0; // Chart10: the X column, red
    static constexpr int LineSeries34 = 1; // Chart10: the Y column, blue

    // A run is going on or paused.
    bool runPaused() const { return m_running; }
    bool running() const { return m_running; }
    AnimationClock &clock() { return m_clock; }

    void layoutPage() override;

    // Puts the page's controls back after a construction, the end of a run
    // or an abort.
    void timerend2();

    // Handlers
    void Button6Click(); // "Construct"
    void Timer3Timer();  // one step of the animation
    void Button8Click(); // "Stop" / "Start"
    void Button7Click(); // "Abort"
    void CheckBox3Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void UpDown1MouseDown();
    void TrackBar3Change();
    void CheckBox8Click();
    void CheckBox9Click();
    void CheckBox10Click();
    void Chart3Zoom();
    void Chart3UndoZoom();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onTimer3();
    // Smooths the current column into `into` (PseudoX or PseudoY) and
    // returns its normaliser; false, with the message shown, when the
    // column cannot be smoothed.
    bool smoothColumn(bool lsm, TArray &into, double &max);

    std::unique_ptr<Ui::PseudoPhasePage> m_ui;
    AnimationClock m_clock;
    // The run: its points, its mode, its cursor and its limit (mirrored
    // into CurIndex and PointCount).
    PortraitPoints m_points;
    bool m_running = false;
    bool m_runSpline = false;
    std::size_t m_cursor = 0;
    std::size_t m_limit = 0;
};

} // namespace velmora
