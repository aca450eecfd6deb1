#pragma once
// The "Phase portrait" page: the portrait Chart2 of one column's smoothed
// value against its derivative, the strip chart Chart9 of the two beneath
// it, and their controls.
#include "main/charts/animation_clock.h"
#include "main/page.h"
#include "main/portrait_charts.h"

#include <cstddef>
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

    // Series of the two charts.
    static constexpr int Series6 = 0;      // Chart2: the portrait
    static constexpr int LineSeries32 = 0; // Chart9: the value, red
    static constexpr int LineSeries36 = 1; // Chart9: the derivative, blue

    // A run is going on or paused.
    bool runPaused() const { return m_running; }
    bool running() const { return m_running; }
    AnimationClock &clock() { return m_clock; }

    void layoutPage() override;

    // Handlers
    void Button5Click();  // "Construct"
    void Timer2Timer();   // one step of the animation
    void Button3Click();  // "Stop" / "Start"
    void Button4Click();  // "Abort"
    void RadioButton4Click();
    void RadioButton5Click();
    void CheckBox2Click();
    void CheckBox4Click();
    void CheckBox6Click();
    void CheckBox7Click();
    void TrackBar2Change();
    void UpDown3MouseDown();
    void Chart2Zoom();
    void Chart2UndoZoom();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onTimer2();
    // The end of a run, by itself or by Abort.
    void endRun();
    void giveControlsBack();
    void failConstruction(const QString &message);

    std::unique_ptr<Ui::PhasePage> m_ui;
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
