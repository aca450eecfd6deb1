#include "app/window_look.h"

#include "app/picture_render.h"
#include "app/window_set.h"

#include <QGuiApplication>
#include <QResource>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <future>
#include <mutex>

// The pictures are compiled into the static GUI library; naming their
// initialiser keeps the linker from dropping them.
static void initPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(app);
        Q_INIT_RESOURCE(baked_pictures);
        return true;
    }();
    (void)done;
}

namespace velmora::look {

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setBaseFont(QWidget *window, const QString &family)
{
    QFont font = window->font();
    QStringList families{family};
    for (const char *standIn : {"Tahoma", "DejaVu Sans Condensed", "Liberation Sans Narrow", "Arial Narrow"})
        if (!families.contains(QLatin1String(standIn)))
            families << QLatin1String(standIn);
    font.setFamilies(families);
    font.setPixelSize(11);
    window->setFont(font);
}

void setPixelSize(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// The picture as an image; safe on any thread (QImage, QPainter and the
// font database are).  Drawing SVG is the window module's: without it the
// picture stays transparent (the program then says why it cannot go on).
static QImage renderImage(const QString &resource, const QSize &size, qreal ratio)
{
    initPictures();
    if (const WindowModule *module = windowModule())
        return module->renderSvgImage(resource, size, ratio);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The resource of the picture drawn at build time for this picture, size
// and ratio; not valid when there is none.
static QResource bakedResource(const QString &resource, const QSize &size, qreal ratio)
{
    initPictures();
    if (!resource.startsWith(QLatin1String(":/pictures/")))
        return QResource();
    return QResource(QStringLiteral(":/baked/") + bakedPictureName(resource, size, ratio));
}

static QImage bakedImage(const QString &resource, const QSize &size, qreal ratio)
{
    const QResource baked = bakedResource(resource, size, ratio);
    if (!baked.isValid() || baked.compressionAlgorithm() != QResource::NoCompression)
        return {};
    QImage image = pictureOverBytes(reinterpret_cast<const char *>(baked.data()), qsizetype(baked.size()));
    if (image.size() != size * ratio)
        return {};
    return image;
}

bool hasBakedPicture(const QString &resource, const QSize &size, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return !bakedImage(resource, size, ratio).isNull();
}

QImage drawPicture(const QString &resource, const QSize &size, qreal devicePixelRatio)
{
    return renderImage(resource, size, devicePixelRatio > 0 ? devicePixelRatio : 1.0);
}

namespace {

// The one picture being rendered ahead, and what it is of.
struct PreparedPicture {
    std::mutex mutex;
    QString resource;
    QSize size;
    qreal ratio = 0;
    std::future<QImage> image;
};

PreparedPicture &prepared()
{
    static PreparedPicture picture;
    return picture;
}

qreal ratioOf(qreal devicePixelRatio) { return devicePixelRatio > 0 ? devicePixelRatio : 1.0; }

} // namespace

void prepareRenderPicture(const QString &resource, const QSize &size, qreal devicePixelRatio)
{
    const qreal ratio = ratioOf(devicePixelRatio);
    initPictures();
    // A picture drawn at build time is there already.
    if (bakedResource(resource, size, ratio).isValid())
        return;
    // The helper draws with the window module; it is loaded here, on the
    // window's thread, not on the helper's.
    windowModule();
    PreparedPicture &p = prepared();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.image.valid())
        p.image.wait(); // one helper at a time
    p.resource = resource;
    p.size = size;
    p.ratio = ratio;
    p.image = std::async(std::launch::async, renderImage, resource, size, ratio);
}

QPixmap renderPicture(const QString &resource, const QSize &size, qreal devicePixelRatio)
{
    const qreal ratio = ratioOf(devicePixelRatio);
    {
        PreparedPicture &p = prepared();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.image.valid() && p.resource == resource && p.size == size && p.ratio == ratio)
            return QPixmap::fromImage(p.image.get());
    }
    if (QImage baked = bakedImage(resource, size, ratio); !baked.isNull())
        return QPixmap::fromImage(std::move(baked));
    return QPixmap::fromImage(renderImage(resource, size, ratio));
}

static QScreen *screenOf(const QWidget *window)
{
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

static void centreIn(QWidget *window, const QRect &area)
{
    // Before the first show the frame is not known yet; the client size is
    // a close enough stand-in.
    QSize outer = window->frameGeometry().size();
    if (!window->isVisible() || outer.isEmpty())
        outer = window->size();
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, area);
    window->move(placed.topLeft());
}

void ensurePictures() { initPictures(); }

void centreOnDesktop(QWidget *window)
{
    if (QScreen *screen = screenOf(window))
        centreIn(window, screen->availableGeometry());
}

void centreOver(QWidget *window, const QWidget *other)
{
    if (!other) {
        centreOnDesktop(window);
        return;
    }
    centreIn(window, other->frameGeometry());
}

void makeFixedWithCloseBox(QWidget *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(window->size());
}

void makeBorderless(QWidget *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window->setFixedSize(window->size());
}

} // namespace velmora::look
