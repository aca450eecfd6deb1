/*
 * Connects one form's widgets to the two-column portrait logic inherited from PortraitPage. The
 * constructor builds the widgets, gathers pointers to them in a PortraitControls and passes these
 * to configure() along with the state's Pseudo fields. After that the handlers hold no logic of
 * their own: each forwards to one inherited method.
 */
#include "main/pseudo_phase_page.h"

#include "main/main_window.h"
#include "ui_pseudo_phase_page.h"

namespace velmora {

// The handlers, by the page's own names.
void PseudoPhasePage::Button6Click() { constructPortrait(); }
void PseudoPhasePage::Timer3Timer() { step(); }
void PseudoPhasePage::Button8Click() { pauseOrResume(); }
void PseudoPhasePage::Button7Click() { abortRun(); }
void PseudoPhasePage::CheckBox3Click() { animateToggled(); }
void PseudoPhasePage::RadioButton6Click() { lsmChosen(); }
void PseudoPhasePage::RadioButton7Click() { splineChosen(); }
void PseudoPhasePage::UpDown1MouseDown() { degreePressed(); }
void PseudoPhasePage::TrackBar3Change() { speedChanged(); }
// The three boxes share one method, which is not told which of them was clicked.
void PseudoPhasePage::CheckBox8Click() { lineWidthsChanged(); }
void PseudoPhasePage::CheckBox9Click() { lineWidthsChanged(); }
void PseudoPhasePage::CheckBox10Click() { lineWidthsChanged(); }
void PseudoPhasePage::Chart3Zoom() { zoomChanged(true); }
void PseudoPhasePage::Chart3UndoZoom() { zoomChanged(false); }

PseudoPhasePage::PseudoPhasePage(TForm1 &form, QWidget *parent)
    : PortraitPage(form, RunControl::Page::Pseudo, "Timer3", parent), m_ui(std::make_unique<Ui::PseudoPhasePage>())
{
    Ui::PseudoPhasePage &u = *m_ui;
    // Must run before the pointers below are copied, since it creates the widgets they point to.
    u.setupUi(this);
    // A second name for the timer runTimer() returns; this class neither creates nor deletes it.
    Timer3 = runTimer();
    PortraitControls c;
    c.columnX = u.ComboBox3;
    c.columnY = u.ComboBox4;
    c.lsm = u.RadioButton6;
    c.spline = u.RadioButton7;
    c.degree = u.UpDown1;
    c.degreeValue = u.Label15;
    c.degreeCaption = u.Label8;
    c.construct = u.Button6;
    c.stop = u.Button8;
    c.abort = u.Button7;
    c.animate = u.CheckBox3;
    c.runBox = u.GroupBox4;
    c.runBoxHeight = 93;
    c.runBoxAnimatedHeight = 138;
    c.speed = u.TrackBar3;
    c.speedLabel = u.Label16;
    c.progress = u.ProgressBar3;
    c.timeLabel = u.Label1;
    c.portrait = u.Chart3;
    c.strip = u.Chart10;
    c.redLabel = u.Label34;
    c.blueLabel = u.Label35;
    c.lineBox = u.GroupBox11;
    c.fatPortrait = u.CheckBox8;
    c.fatRed = u.CheckBox9;
    c.fatBlue = u.CheckBox10;
    MainState &st = state();
    // The fields go by address, so they must stay in place as long as the base class uses them.
    configure(c, {&st.PseudoBuilt, &st.PseudoColumnX, &st.PseudoColumnY, &st.PseudoSmoothing, &st.PseudoDegree});
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
PseudoPhasePage::~PseudoPhasePage() = default;

QComboBox *PseudoPhasePage::ComboBox3() const { return m_ui->ComboBox3; }
QComboBox *PseudoPhasePage::ComboBox4() const { return m_ui->ComboBox4; }

} // namespace velmora
