// Draws SVG pictures at build time into the form the window takes them in
// (app/picture_render.h):
//
//   velmora_bake_pictures OUTPUT_DIR WIDTH HEIGHT RATIO SVG...
//
// writes OUTPUT_DIR/<name>_<W>x<H>_<ratio in hundredths>.pic for each SVG.
#include "app/picture_render.h"

#include <QDir>
#include <QSaveFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: velmora_bake_pictures OUTPUT_DIR WIDTH HEIGHT RATIO SVG...\n");
        return 2;
    }
    const QDir out(args[1]);
    const QSize size(args[2].toInt(), args[3].toInt());
    const qreal ratio = args[4].toDouble();
    if (size.isEmpty() || ratio <= 0 || !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "velmora_bake_pictures: bad size, ratio or folder\n");
        return 2;
    }
    for (int i = 5; i < args.size(); ++i) {
        const QImage image = velmora::look::renderSvgImage(args[i], size, ratio);
        QSaveFile file(out.filePath(velmora::look::bakedPictureName(args[i], size, ratio)));
        if (image.isNull() || !file.open(QIODevice::WriteOnly) || file.write(velmora::look::pictureBytes(image)) < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "velmora_bake_pictures: cannot draw %s\n", qPrintable(args[i]));
            return 1;
        }
    }
    return 0;
}
