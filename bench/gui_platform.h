#pragma once
// The window system the GUI benchmarks draw on: offscreen unless one is
// asked for (QT_QPA_PLATFORM=xcb under xvfb-run for a real X window), and
// said at the top of the output, so that no figure passes for another
// platform's.
#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

namespace velmora::bench {

// Before the application object.
inline void choosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Once the application object is made.
inline void printPlatform()
{
    std::printf("Qt platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
}

} // namespace velmora::bench
