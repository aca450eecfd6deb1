/*
 * Keeps the sampling interval and the suggested one in two function-local statics, shared by the
 * whole program. The interval is read from the settings on first use and then served from memory;
 * setting it updates memory and settings together. Changes to either value are announced through
 * one shared notifier.
 */
#include "main/sample_interval.h"

#include "main/app_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

const QString intervalKey = QStringLiteral("options/sampleInterval");

std::optional<double> &cached()
{
    static std::optional<double> value;
    return value;
}

std::optional<IntervalSuggestion> &suggested()
{
    static std::optional<IntervalSuggestion> value;
    return value;
}

// The tolerance is relative: near 0.5 a gap of up to 5e-10 counts as equal, so rounding alone
// makes no new suggestion.
bool same(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); }

bool acceptable(double seconds) { return std::isfinite(seconds) && seconds > 0.0; }

} // namespace

double sampleInterval()
{
    std::optional<double> &value = cached();
    if (!value) {
        bool ok = false;
        const double stored = appSettings()->value(intervalKey).toDouble(&ok);
        // A missing, unreadable or non-positive setting gives the default, which is cached but not
        // written back.
        value = ok && acceptable(stored) ? stored : defaultSampleInterval;
    }
    return *value;
}

void setSampleInterval(double seconds)
{
    if (!acceptable(seconds))
        return;
    // Read before the cache is overwritten, so that the first call compares with the stored
    // interval.
    const double before = sampleInterval();
    cached() = seconds;
    appSettings()->setValue(intervalKey, seconds);
    if (seconds != before)
        emit sampleIntervalNotifier()->changed(seconds);
}

std::size_t elapsedSeconds(std::size_t index, std::size_t samplesPerRow)
{
    if (samplesPerRow == 0)
        samplesPerRow = 1;
    // At 0.5 s, sample 125 with 50 per row is 125 * 0.5 / 50 = 1.25, shown as 1.
    const double seconds = double(index) * sampleInterval() / double(samplesPerRow);
    // 0.29 s * 100 is 28.999999999999996 in binary: a whole second that the
    // product only misses by rounding counts.
    return std::size_t(std::floor(seconds * (1.0 + 1e-12) + 1e-12));
}

SampleIntervalNotifier *sampleIntervalNotifier()
{
    static SampleIntervalNotifier notifier;
    return &notifier;
}

std::optional<IntervalSuggestion> sampleIntervalSuggestion() { return suggested(); }

void setSampleIntervalSuggestion(std::optional<IntervalSuggestion> suggestion)
{
    if (suggestion && (!acceptable(suggestion->seconds) || same(suggestion->seconds, sampleInterval())))
        suggestion.reset();
    const bool hadOne = suggested().has_value();
    suggested() = std::move(suggestion);
    // Silent only when there was no suggestion before and there is none now.
    if (hadOne || suggested())
        emit sampleIntervalNotifier()->suggestionChanged();
}

void takeSampleIntervalSuggestion()
{
    if (const std::optional<IntervalSuggestion> offered = suggested()) {
        setSampleInterval(offered->seconds);
        setSampleIntervalSuggestion(std::nullopt);
    }
}

// Emits nothing, so listeners are not told of a different value.
void reloadSampleInterval() { cached().reset(); }

} // namespace velmora
