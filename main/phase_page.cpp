/*
 * Sets up the one-column portrait page by handing its controls, and the main state's fields for
 * this portrait, to the shared code in PortraitPage, which does the work from there on.
 */
#include "main/phase_page.h"

#include "main/main_window.h"
#include "ui_phase_page.h"

namespace velmora {

PhasePage::PhasePage(TForm1 &form, QWidget *parent)
    : PortraitPage(form, RunControl::Page::Phase, "Timer2", parent), m_ui(std::make_unique<Ui::PhasePage>())
{
    Ui::PhasePage &ui = *m_ui;
    // Creates the controls, so it has to run before configure(), which takes their addresses.
    ui.setupUi(this);
    Timer2 = runTimer();
    MainState &st = state();
    // Designated initializers must follow the order in which the fields are declared.
    configure({.columnX = ui.ComboBox2,
               .lsm = ui.RadioButton4,
               .spline = ui.RadioButton5,
               .degree = ui.UpDown3,
               .degreeValue = ui.Label13,
               .degreeCaption = ui.Label3,
               .construct = ui.Button5,
               .stop = ui.Button3,
               .abort = ui.Button4,
               .animate = ui.CheckBox2,
               .runBox = ui.GroupBox1,
               .runBoxHeight = 94,
               .runBoxAnimatedHeight = 142,
               .speed = ui.TrackBar2,
               .speedLabel = ui.Label14,
               .progress = ui.ProgressBar2,
               .timeLabel = ui.Label2,
               .portrait = ui.Chart2,
               .strip = ui.Chart9,
               .redLabel = ui.Label32,
               .blueLabel = ui.Label33,
               .lineBox = ui.GroupBox10,
               .fatPortrait = ui.CheckBox4,
               .fatRed = ui.CheckBox6,
               .fatBlue = ui.CheckBox7},
              {.built = &st.PhaseBuilt,
               .columnX = &st.PhaseColumn,
               .smoothing = &st.PhaseSmoothing,
               .degree = &st.PhaseDegree});
}

// Defined here because the unique_ptr must see the complete Ui::PhasePage to delete it; the header
// only declares that class.
PhasePage::~PhasePage() = default;

QComboBox *PhasePage::ComboBox2() const { return m_ui->ComboBox2; }

} // namespace velmora
