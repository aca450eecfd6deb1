#pragma once
// Puts the window's workspace in a state where Undo and Redo are (or are
// not) available, without drawing: Undo follows the Schedule series drawn,
// Redo what an Undo left to repeat.
#include "main/main_window.h"

namespace velmora::test {

inline void setUndoRedoAvailable(TForm1 &form, bool undo, bool redo)
{
    form.state().SeriesNo = undo ? 1 : 0;
    if (redo)
        form.workspace().undone();
    else
        form.workspace().redone();
}

} // namespace velmora::test
