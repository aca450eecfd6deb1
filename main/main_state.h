#pragma once
// The main window's state: one record whose fields keep their own names.
// Counts are std::size_t, so no column, row or sample count is limited to
// 16 bits.
#include "database/table_store.h"
#include "numeric/lsm.h"
#include "numeric/smoothing.h"
#include "numeric/spline.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

using TArray = std::vector<double>;

struct MainState {
    // The table shown in StringGrid1: row 0 the column names, values below.
    TableStore Table;

    // Table size
    std::size_t TableRows = 0;
    std::size_t TableCols = 0;

    // Current column
    TArray Values;
    std::size_t PointCount = 0;
    double ValuesMax = 0.0;
    bool NoNumber = false;

    // Smoothing results, each kept whole as its routine returned it: the last
    // least-squares fit (Lsm.LsmValues, LsmDerivs, LsmMax, LsmDerivMax,
    // CoefB) and the last spline (Spline.SplineValues, SplineDerivs,
    // SplineCount, SplineMax, SplineDerivMax, CoefA .. CoefD).
    LsmResult Lsm;
    SplineResult Spline;

    // Page arrays
    TArray PseudoX, PseudoY;
    double PseudoXMax = 0.0, PseudoYMax = 0.0;
    TArray Channel1, Channel2, Channel3, Channel4, Channel5;
    bool FiveSplineRun = false;
    // The last "5 Schedules" construction: each selector's item index (0 the
    // empty item), the smoothing and the degree it used.  Pictures name them.
    std::array<int, 5> FiveColumns{};
    Smoothing FiveSmoothing = Smoothing::Lsm;
    int FiveDegree = 7;

    // Schedule page
    int SeriesNo = 0; // 0 .. 6
    int LastColumn = 0;
    int LastDegree = 0;
    Smoothing LastSmoothing = Smoothing::Lsm;
    bool LastDerivative = false;

    // Phase and pseudo-phase settings
    bool PhaseBuilt = false;
    int PhaseColumn = 0;
    Smoothing PhaseSmoothing = Smoothing::Lsm;
    int PhaseDegree = 0;
    bool PseudoBuilt = false;
    int PseudoColumnX = 0, PseudoColumnY = 0;
    Smoothing PseudoSmoothing = Smoothing::Lsm;
    int PseudoDegree = 0;

    // Data base, project and history
    bool DataLoaded = false;
    // The file the table was read from by "Open data base" (UTF-8, with its
    // folder); empty for a project's or the demonstration's table.
    std::string DataBaseFileName;
    std::string ProjectFileName;
    std::vector<std::string> History; // four lines per Schedule construction

    // Animation cursor
    std::size_t CurIndex = 0;
};

} // namespace velmora
