#pragma once
// The settings of a construction on each plot page, as the project replay,
// Redo and the demonstration give them: a page's applySettings() sets its
// own controls from them, through the controls' state-change signals, so the
// page's handlers run exactly as on a user's change; its construct() then
// presses Construct.  Nothing outside a page touches the page's controls.
#include "numeric/smoothing.h"

#include <QString>

#include <array>
#include <optional>

class QLabel;
class QRadioButton;

namespace velmora {

class UpDown;

// A least-squares degree: the spinner's position and the text its label
// shows.  The label always shows the spinner's value, so a text that names
// another number (or none) gives way to the position the spinner took.
struct DegreeSetting {
    int position = 7;
    QString label; // empty: the position's number
};
void applyDegree(UpDown *upDown, QLabel *label, const DegreeSetting &degree);

// Checks the radio button of `smoothing` among a page's three ("No" may be
// absent: a portrait is always smoothed, and No then checks nothing).
void checkSmoothing(Smoothing smoothing, QRadioButton *no, QRadioButton *lsm, QRadioButton *spline);

// "Schedule": one curve of Chart1.
struct ScheduleSettings {
    int column = 0;                     // ComboBox1 item index
    std::optional<Smoothing> smoothing; // none: the page's choice stays
    bool derivative = false;
    std::optional<DegreeSetting> degree; // none: the spinner stays
    bool animate = false;
};

// "Phase portrait" (columnX only) and "Pseudo-phase portait".
struct PortraitSettings {
    int columnX = 0;                    // ComboBox2, or ComboBox3
    int columnY = 0;                    // ComboBox4 (pseudo-phase only)
    std::optional<Smoothing> smoothing; // LSM or spline; none: the page's choice stays
    std::optional<DegreeSetting> degree;
    bool animate = false;
};

// "5 Schedules": always animated.
struct FiveSettings {
    std::array<int, 5> columns{};       // ComboBox5 .. ComboBox9 item indices
    std::optional<Smoothing> smoothing; // none: the page's choice stays
};

} // namespace velmora
