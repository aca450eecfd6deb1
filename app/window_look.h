#pragma once
// Small helpers that give the secondary windows their look: background
// colours, pixel-sized type, pictures drawn from our SVG resources, and the
// place a window takes on the screen.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

class QWidget;

namespace velmora::look {

// Fills the widget's background with the colour (child labels stay clear).
void setBackground(QWidget *widget, const QColor &colour);

// Gives a window its base type: the family named (Tahoma unless said
// otherwise) at 11 px.  Where that family is not installed a narrow sans
// of the same width stands in, so that captions keep fitting their buttons.
void setBaseFont(QWidget *window, const QString &family = QStringLiteral("Tahoma"));

// Sets the widget's type to the given pixel height, keeping its family.
void setPixelSize(QWidget *widget, int pixels);

// Renders an SVG resource at the size given, sharp on high-density screens.
// A picture drawn when VELMORA was built for that size and ratio (the start
// window's) is taken as it is; it is the very picture drawPicture gives.
QPixmap renderPicture(const QString &resource, const QSize &size, qreal devicePixelRatio);

// Draws the SVG resource now, whether or not it was drawn at build time.
QImage drawPicture(const QString &resource, const QSize &size, qreal devicePixelRatio);

// Whether the picture was drawn at build time for that size and ratio.
bool hasBakedPicture(const QString &resource, const QSize &size, qreal devicePixelRatio);

// Starts rendering a picture on a helper thread, so that it is done (or
// nearly) by the time a window asks for it: the next renderPicture with the
// same resource, size and ratio takes that image instead of rendering
// again.  The pixels are the same either way.  Nothing to do for a picture
// drawn at build time.
void prepareRenderPicture(const QString &resource, const QSize &size, qreal devicePixelRatio);

// Makes the pictures and the icon of our resources available.
void ensurePictures();

// Moves a top-level window so that it stands in the middle of the desktop.
void centreOnDesktop(QWidget *window);

// Moves a top-level window so that it stands in the middle of another one.
void centreOver(QWidget *window, const QWidget *other);

// Window flags: a dialog with a fixed border and only a close box, or one
// with no border and no caption bar at all.
void makeFixedWithCloseBox(QWidget *window);
void makeBorderless(QWidget *window);

} // namespace velmora::look
