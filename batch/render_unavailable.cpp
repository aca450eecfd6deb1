// render in a build without the window: the project is still checked, so a
// bad file gets its message; nothing can be drawn.
#include "batch/render.h"
#include "batch/batch_core.h"

#include "project/project_file.h"

namespace velmora::batch {

int renderProject(const RenderRequest &request)
{
    (void)readProjectFile(localPath(request.project));
    throw BatchError("render is not available: this VELMORA was built without its window");
}

} // namespace velmora::batch
