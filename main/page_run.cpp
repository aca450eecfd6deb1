/*
 * Runs a page's animation: a timer tick asks the clock how many steps are due, calls the step
 * function up to that often and then redraws once. start resets the cursor and takes the window's
 * run control; end stops the timers and gives the control back. A pause stops the timer and the
 * clock but keeps the run active and the control held.
 */
#include "main/page_run.h"

#include "main/main_state.h"
#include "main/main_window.h"
#include "main/page.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QTranslator>

#include <utility>

namespace velmora {

namespace {

const char *const kContext = "velmora::PageRun";
const char *const kStop = QT_TRANSLATE_NOOP("velmora::PageRun", "Stop");
const char *const kStart = QT_TRANSLATE_NOOP("velmora::PageRun", "Start");

struct CaptionPair {
    QString stop, start;
};

// The English pair and its translation in each catalogue, whichever
// language the interface shows: a caption set in one language is still
// recognised.
const std::vector<CaptionPair> &captionPairs()
{
    // Built once, on the first call, with the English pair at the front, where the duplicate test
    // below looks for it.
    static const std::vector<CaptionPair> pairs = [] {
        std::vector<CaptionPair> found{{QString::fromLatin1(kStop), QString::fromLatin1(kStart)}};
        const QDir catalogues(QStringLiteral(":/i18n"));
        for (const QString &file : catalogues.entryList({QStringLiteral("velmora_*.qm")}, QDir::Files)) {
            QTranslator catalogue;
            if (!catalogue.load(catalogues.filePath(file)))
                continue;
            const CaptionPair pair{catalogue.translate(kContext, kStop), catalogue.translate(kContext, kStart)};
            // A translator returns an empty string for a phrase it lacks, so such a catalogue adds
            // no pair, nor does one whose Stop equals the English one.
            if (!pair.stop.isEmpty() && !pair.start.isEmpty() && pair.stop != found.front().stop)
                found.push_back(pair);
        }
        return found;
    }();
    return pairs;
}

} // namespace

QString stopCaption(const QString &caption, StopCaptionChange change)
{
    // The pair that matches also supplies the answer, so a toggled caption keeps its own language
    // even if the interface has changed. A caption found in no pair comes back unchanged.
    for (const CaptionPair &pair : captionPairs()) {
        if (caption != pair.stop && caption != pair.start)
            continue;
        if (change == StopCaptionChange::Reset)
            return pair.stop;
        return caption == pair.stop ? pair.start : pair.stop;
    }
    return caption;
}

PageRun::PageRun(Page &page, RunControl::Page owner, std::initializer_list<const char *> timerNames)
    : m_page(page), m_owner(owner)
{
    // The page is the timers' parent and deletes them. They share one handler, and start sets off
    // just the active one.
    for (const char *name : timerNames) {
        auto *timer = new QTimer(&page);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(AnimationClock::timerIntervalMs(m_clock.msPerStep()));
        connect(timer, &QTimer::timeout, this, &PageRun::tick);
        m_timers.push_back(timer);
    }
}

void PageRun::setSteps(std::function<void()> step, std::function<void()> redraw)
{
    m_step = std::move(step);
    m_redraw = std::move(redraw);
}

void PageRun::connectControls(QObject *stop, QObject *abort, std::function<void()> onStop,
                              std::function<void()> onAbort)
{
    m_stopControl = stop;
    const auto wire = [this](QObject *control, std::function<void()> handler) {
        // Buttons and actions announce a click by different signals. A null control or one of
        // another type fails both casts and stays unconnected.
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            connect(button, &QAbstractButton::clicked, this, [handler] { handler(); });
        else if (auto *action = qobject_cast<QAction *>(control))
            connect(action, &QAction::triggered, this, [handler] { handler(); });
    };
    wire(stop, std::move(onStop));
    wire(abort, std::move(onAbort));
}

void PageRun::setSpeed(int msPerStep)
{
    const int interval = AnimationClock::timerIntervalMs(msPerStep);
    // Setting the interval of a running QTimer restarts its period, so an unchanged speed must not
    // touch it, or repeated calls would keep putting off the next tick.
    for (QTimer *timer : m_timers)
        if (timer->interval() != interval)
            timer->setInterval(interval);
    if (m_clock.msPerStep() != msPerStep)
        m_clock.setMsPerStep(msPerStep);
}

void PageRun::lock() { m_page.form().runControl().begin(m_owner); }

void PageRun::start(std::size_t limit, int msPerStep, int timerIndex)
{
    m_timerIndex = timerIndex;
    m_cursor = 0;
    m_limit = limit;
    m_page.state().CurIndex = 0;
    m_active = true;
    lock();
    setSpeed(msPerStep);
    m_clock.start(msPerStep);
    activeTimer()->start();
}

void PageRun::end()
{
    for (QTimer *timer : m_timers)
        timer->stop();
    m_clock.stop();
    m_active = false;
    m_page.form().runControl().end(m_owner);
}

void PageRun::pauseOrResume()
{
    if (!m_active)
        return;
    // While the run is active, the timer's own state tells running from paused; no separate flag
    // is kept.
    if (activeTimer()->isActive()) {
        activeTimer()->stop();
        m_clock.pause();
    } else {
        m_clock.resume();
        activeTimer()->start();
    }
}

QString PageRun::caption() const { return m_stopControl ? m_stopControl->property("text").toString() : QString(); }

void PageRun::setCaption(const QString &text)
{
    // Going through the "text" property serves buttons and actions alike, since both have it.
    if (m_stopControl)
        m_stopControl->setProperty("text", text);
}

void PageRun::toggleCaption() { setCaption(stopCaption(caption(), StopCaptionChange::Toggle)); }

void PageRun::resetCaption() { setCaption(stopCaption(caption(), StopCaptionChange::Reset)); }

void PageRun::advance(std::size_t n)
{
    // CurIndex mirrors the cursor, so the two change together here and in start. Nothing here
    // stops at the limit; the step function has to end the run.
    m_cursor += n;
    m_page.state().CurIndex = m_cursor;
}

void PageRun::tick()
{
    if (!m_active || !m_clock.isRunning())
        return;
    const std::uint64_t due = m_clock.stepsDue();
    std::uint64_t done = 0;
    // The conditions are tested again before each step because a step may itself end or pause the
    // run.
    while (done < due && m_active && m_clock.isRunning()) {
        if (m_step)
            m_step();
        ++done;
    }
    // Reports the steps really made: with 3 due and the run ended by the second, done is 2. The
    // redraw still follows, so it must cope with a run that has just ended.
    m_clock.markDone(done);
    if (m_redraw)
        m_redraw();
}

} // namespace velmora
