#pragma once
// The time between two rows of a table, in seconds.  The "T= ... s." labels
// of the pages and the value read-outs turn a row index into seconds with
// it.  It is 0.5 s until the user sets another in the Options window, and is
// remembered between runs.
#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

// The interval in force, in seconds (> 0).
double sampleInterval();

// Sets and remembers the interval.  A value that is not a finite positive
// number is refused (the interval stays).  Emits changed() when it changes.
void setSampleInterval(double seconds);

// The interval a new program starts with.
constexpr double defaultSampleInterval = 0.5;

// A spline draws this many samples for each row of the table.
constexpr std::size_t splineSamplesPerRow = 50;

// The whole seconds elapsed at sample `index`, with `samplesPerRow` samples
// in each row's interval (1 for the rows themselves, splineSamplesPerRow for
// a spline's samples): what the "T= ... s." labels show.
std::size_t elapsedSeconds(std::size_t index, std::size_t samplesPerRow = 1);

// The interval a newly opened table suggests (its first column is a time
// column with an even step).  The Options window offers it; nothing takes
// it but the user.
struct IntervalSuggestion {
    double seconds = 0.0;
    QString column; // the time column's name
};
std::optional<IntervalSuggestion> sampleIntervalSuggestion();
// Offers a suggestion (or withdraws the one offered with std::nullopt).  A
// suggestion equal to the interval in force is no suggestion.
void setSampleIntervalSuggestion(std::optional<IntervalSuggestion> suggestion);
// Sets the interval to the suggestion offered and withdraws it.
void takeSampleIntervalSuggestion();

// Tells the pages that the interval changed, so that they redraw their
// labels, and the Options window that a suggestion came or went.
class SampleIntervalNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed(double seconds);
    void suggestionChanged();
};

SampleIntervalNotifier *sampleIntervalNotifier();

// Forgets the interval read from the settings, so the next sampleInterval()
// reads them again (after the settings' file changed under the program).
void reloadSampleInterval();

} // namespace velmora
