// The project actions.  Opening shows the project dialog; reading, writing
// and replaying projects are built on top of these handlers.
#include "main/main_window.h"

#include <QFileInfo>

namespace velmora {

void TForm1::OpenProjectActionExecute()
{
    const std::optional<FileDialogAnswer> answer = dialogs().openFile(this, OpenDialog2);
    if (!answer || answer->fileName.isEmpty())
        return;
    OpenDialog2.directory = QFileInfo(answer->fileName).absolutePath();
}

void TForm1::SaveProjectActionExecute() {}

void TForm1::SaveProjectasActionExecute() {}

} // namespace velmora
