#pragma once
// velmora-batch render: a project opened in the main window (never shown on
// a screen), replayed, and one page's chart saved.
#include <QSize>
#include <QString>

#include <optional>

namespace velmora {
class TForm1;
}

namespace velmora::batch {

enum class RenderPage { Schedule = 1, Phase = 2, Pseudo = 3, Five = 4 }; // PageControl1's page index
enum class RenderFormat { Bmp, Png, Pdf };

inline constexpr int kMaxRenderSide = 16384;

struct RenderRequest {
    QString project;
    RenderPage page = RenderPage::Schedule;
    QString out;
    RenderFormat format = RenderFormat::Bmp;
    std::optional<QSize> size; // the chart's size (each of the five); its size in the window when absent
};

// How the render subcommand draws.  The program built with the window sets
// renderProject (velmora_batch_render); until a renderer is set, render is
// renderUnavailable.
using Renderer = int (*)(const RenderRequest &request);
void setRenderer(Renderer renderer);
// Checks the project (a bad file gets the reader's message), then refuses
// with BatchError: nothing can be drawn without the window.
int renderUnavailable(const RenderRequest &request);

// Reads and checks the project first (a bad file throws the reader's
// ReadError before any window exists), then opens it in a TForm1 through the
// window's own "Open project" (TForm1::openProject, which replays it) and
// saves the page's chart whole or not at all (AtomicFile).  A construction
// of the replay that fails (a cell that is not a number ...) throws its
// message; nothing is written then.  Needs a QApplication.
int renderProject(const RenderRequest &request);

// The last step of render, on a window already showing its constructions:
// selects the page and saves its picture to `out` as "Save as a picture"
// does (pagePicture: the chart with its caption, the five charts stacked;
// bmp and png with every chart at `size` when given, pdf laid out as it is
// printed).  Throws BatchError with the system's reason; nothing is written
// then.
void savePageChart(TForm1 &form, RenderPage page, RenderFormat format, const QString &out,
                   const std::optional<QSize> &size = std::nullopt);

} // namespace velmora::batch
