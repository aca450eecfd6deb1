#pragma once
// The caption line under a saved picture or a printout of a chart: the data
// base, the page and each curve's column and smoothing, e.g.
//   "flight.xlsx · Pseudo-phase portrait · Y = ALT (spline), X = VS (spline)".
// Built from the main window's state alone (what the constructions
// recorded), so the window and velmora-batch write the same words.
#include "main/main_state.h"

#include <QString>

namespace velmora {

// The pages that put out a chart, by PageControl1's page index.
enum class PicturePage { Schedule = 1, Phase = 2, Pseudo = 3, Five = 4 };

// "Schedule", "Phase portrait", "Pseudo-phase portrait", "5 Schedules",
// translated.
QString picturePageName(PicturePage page);

// One curve: "ALT (LSM 7)", "ALT (spline)", "ALT (no smoothing)"; a
// derivative is "d(ALT) (LSM 7)".  `degree` is the degree as the page's
// label showed it (least squares only).
QString curveCaption(const QString &column, Smoothing smoothing, const QString &degree, bool derivative = false);

// Where the table came from: the data base's file name (without its
// folder), else the project's; empty for the demonstration's table.
QString captionSource(const MainState &state);

// The caption of `page`'s chart, as `state` records its constructions:
//  Schedule  every curve of the history, oldest first:
//            "flight.xlsx · Schedule · ALT (LSM 7), d(VS) (spline)";
//  Phase     "flight.xlsx · Phase portrait · Y = d(ALT), X = ALT (LSM 7)";
//  Pseudo    "flight.xlsx · Pseudo-phase portrait · Y = ALT (spline), X = VS (spline)";
//  Five      the chosen columns top to bottom and their one smoothing:
//            "flight.xlsx · 5 Schedules · ALT, VS, PRESS (LSM 7)".
// Parts without anything recorded are left out ("flight.xlsx · Schedule").
// Callers ask only for a chart that shows something: an empty chart has no
// caption.
QString pictureCaption(const MainState &state, PicturePage page);

} // namespace velmora
