// render without the window (a build without it, or a caller of the core
// library alone): the project is still checked, so a bad file gets its
// message; nothing can be drawn.
#include "batch/render.h"
#include "batch/batch_core.h"

#include "project/project_file.h"

namespace velmora::batch {

int renderUnavailable(const RenderRequest &request)
{
    (void)readProjectFile(localPath(request.project));
    throw BatchError("render is not available: this VELMORA was built without its window");
}

} // namespace velmora::batch
