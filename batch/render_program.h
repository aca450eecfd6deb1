#pragma once
// render in a program of its own.  velmora-batch links Qt Core only, so
// table, series, convert and help start without the GUI libraries; render
// replaces the process by velmora-batch-render, the same command line built
// with the window, found beside velmora-batch's own executable (never on
// PATH nor through the environment).  It gets the arguments unchanged, bytes
// as they came, and writes the same output, messages and exit status.
#include <filesystem>
#include <string>

namespace velmora::batch {

inline constexpr const char *kRenderProgramName = "velmora-batch-render";

// The folder of the running executable (/proc/self/exe with its links
// resolved, so a link to velmora-batch elsewhere still finds its
// neighbour).  Empty with `why` set when the system does not tell.
std::filesystem::path ownProgramFolder(std::string *why = nullptr);

// Runs `folder`/velmora-batch-render in place of this process with `argv`
// as it stands (argv[0] included).  Returns only when it could not be run,
// with the reason: "<path> cannot be run (<the system's reason>)".
std::string execRenderProgram(const std::filesystem::path &folder, char **argv);

// After execRenderProgram failed: render still checks its command line and
// project (a bad file gets the reader's message), then refuses with
// "render is not available: <why>".
void setRenderProgramFailure(std::string why);

} // namespace velmora::batch
