/*
 * Finds the language pair a caption belongs to and answers from that pair alone, with pairOf()
 * doing the lookup for all three functions.
 */
#include "main/run_captions.h"

namespace velmora {

namespace {

struct Pair {
    QString stop;
    QString start;
};

const Pair &english()
{
    // Built once, on the first call, so the pointer pairOf() returns outlives that call.
    static const Pair pair{QStringLiteral("Stop"), QStringLiteral("Start")};
    return pair;
}

const Pair &russian()
{
    static const Pair pair{QString::fromUtf8("Пауза"), QString::fromUtf8("Возобн.")};
    return pair;
}

const Pair *pairOf(const QString &caption)
{
    for (const Pair *p : {&english(), &russian()})
        if (caption == p->stop || caption == p->start)
            return p;
    // Null means a caption of neither pair; callers must test for it.
    return nullptr;
}

} // namespace

QString toggledStopCaption(const QString &caption)
{
    const Pair *p = pairOf(caption);
    if (!p)
        return caption;
    return caption == p->stop ? p->start : p->stop;
}

QString resetStopCaption(const QString &caption)
{
    const Pair *p = pairOf(caption);
    return p ? p->stop : caption;
}

bool isPausedCaption(const QString &caption)
{
    const Pair *p = pairOf(caption);
    return p && caption == p->start;
}

} // namespace velmora
