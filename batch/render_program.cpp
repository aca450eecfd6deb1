// render's own program, run in place of velmora-batch.
#include "batch/render_program.h"
#include "batch/batch_core.h"
#include "batch/render.h"

#include "project/project_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace velmora::batch {

namespace {

// A Renderer is a plain function pointer and carries no state, so the reason waits here between
// setRenderProgramFailure and renderProgramMissing.
std::string &failure()
{
    static std::string why;
    return why;
}

int renderProgramMissing(const RenderRequest &request)
{
    (void)readProjectFile(localPath(request.project));
    throw BatchError("render is not available: " + failure());
}

} // namespace

std::filesystem::path ownProgramFolder(std::string *why)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // The error_code overload reports failure without throwing. The caller tells failure by the
    // empty path alone, so each unusable result must end in this branch.
    if (error || self.empty() || !self.has_parent_path()) {
        if (why)
            *why = "the folder of velmora-batch is not known (/proc/self/exe: " +
                   (error ? error.message() : std::string("no path")) + ")";
        return {};
    }
    return self.parent_path();
}

std::string execRenderProgram(const std::filesystem::path &folder, char **argv)
{
    const std::filesystem::path program = folder / kRenderProgramName;
    ::execv(program.c_str(), argv);
    // A successful execv does not return, so from here on it has failed. errno is copied first
    // because building the message allocates and may change it.
    const int error = errno;
    return program.string() + " cannot be run (" + std::strerror(error) + ")";
}

void setRenderProgramFailure(std::string why)
{
    failure() = std::move(why);
    setRenderer(&renderProgramMissing);
}

} // namespace velmora::batch
