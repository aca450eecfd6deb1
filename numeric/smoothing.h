#pragma once
// How a construction smooths its column before drawing it.  The one type used
// by the pages, the history, the replay and velmora-batch; the project file's
// integer codes are converted in project/ only.
namespace velmora {

enum class Smoothing { No, Lsm, Spline };

} // namespace velmora
