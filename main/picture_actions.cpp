// Saving the shown chart as a picture and printing it.
#include "main/main_window.h"

namespace velmora {

void TForm1::SaveToBitmapActionExecute() {}

void TForm1::PrintActionExecute() {}

} // namespace velmora
