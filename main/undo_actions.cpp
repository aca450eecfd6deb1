// Undo and redo of Schedule constructions.
#include "main/main_window.h"

namespace velmora {

void TForm1::UndoActionExecute() {}

void TForm1::RedoActionExecute() {}

} // namespace velmora
