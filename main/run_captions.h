#pragma once
// The captions of the pause controls (SSAction and the pages' Stop buttons)
// in both interface languages.  A running or idle control reads "Stop"
// ("Пауза" in the Russian interface), a paused one "Start" ("Возобн.").
// Handlers that tell a paused run by its control's caption go through these,
// which keep to the pair the caption belongs to, so they work in either
// language, and leave any other caption alone.
#include <QString>

namespace velmora {

// "Stop" <-> "Start", "Пауза" <-> "Возобн."; any other caption unchanged.
QString toggledStopCaption(const QString &caption);
// The pair's first caption: "Stop" for "Stop" and "Start", "Пауза" for
// "Пауза" and "Возобн."; any other caption unchanged.
QString resetStopCaption(const QString &caption);
// The caption of a paused run: "Start" or "Возобн.".
bool isPausedCaption(const QString &caption);

} // namespace velmora
