// A soak: hundreds of cycles of open, construct on every page, animate to
// the end, abort, Undo, Redo, save, reopen and clear in one window.  Every
// cycle draws what the first drew, and the program's memory does not grow
// with the cycles: the heap in use ends within a small margin of where it
// stood after a warm-up cycle, and the peak resident size reached after a
// tenth of the cycles is not passed by more than a margin by the end.
// (bench_gui_soak runs thousands of cycles and prints the figures.)
#include "common/test_registry.h"
#include "gui/test_reliability_soak_cycle.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

class ReliabilitySoakTest : public QObject {
    Q_OBJECT
private slots:
    // Hidden, the cycles are quick; shown, every chart is also drawn once a
    // cycle.
    void memoryDoesNotGrowWithTheCycles_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("cycles");
#ifdef VELMORA_SOAK_UNDER_ASAN
        // Far slower there; the leak checker looks at what is left at exit.
        QTest::newRow("hidden") << false << 30;
        QTest::newRow("shown") << true << 10;
#else
        QTest::newRow("hidden") << false << 400;
        QTest::newRow("shown") << true << 60;
#endif
    }
    void memoryDoesNotGrowWithTheCycles()
    {
        QFETCH(bool, shown);
        QFETCH(int, cycles);
        const int kCycles = cycles;
        constexpr std::size_t kHeapMargin = 2u << 20;
        [[maybe_unused]] constexpr std::size_t kPeakMargin = 4u << 20; // not checked under the sanitizer
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString table = dir.filePath("soak.ksdb");
        {
            QFile f(table);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(soakTableText()) > 0);
        }
        SoakCycle soak(table, dir.filePath("soak.ksp"));
        soak.setShown(shown);
        QString failure;
        QVERIFY2(soak.run(&failure), qPrintable(failure)); // warm-up: caches, first allocations
        const std::size_t heapStart = heapInUse();
        std::size_t peakEarly = 0;
        for (int i = 1; i < kCycles; ++i) {
            QVERIFY2(soak.run(&failure), qPrintable(failure));
            if (i == kCycles / 10)
                peakEarly = peakResidentBytes();
        }
        const std::size_t heapEnd = heapInUse();
        const std::size_t peakEnd = peakResidentBytes();
        qInfo(
            "%d cycles %s: heap in use %.2f MB after the warm-up, %.2f MB at the end (%+.1f KB); "
            "peak resident %.1f MB after %d cycles, %.1f MB at the end",
            kCycles, shown ? "shown" : "hidden", heapStart / 1048576.0, heapEnd / 1048576.0,
            (double(heapEnd) - double(heapStart)) / 1024.0, peakEarly / 1048576.0, kCycles / 10, peakEnd / 1048576.0);
        QVERIFY2(heapEnd < heapStart + kHeapMargin, "the heap grows with the cycles");
#ifndef VELMORA_SOAK_UNDER_ASAN
        // (The sanitizer's quarantine of freed memory grows the resident
        // size by design.)
        QVERIFY(peakEarly > 0);
        QVERIFY2(peakEnd <= peakEarly + kPeakMargin, "the peak resident size grows with the cycles");
#endif
    }
};

VELMORA_TEST(ReliabilitySoakTest)
#include "test_reliability_soak.moc"
