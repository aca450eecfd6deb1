// Runs the registered test classes of one layer.  "test_gui Foo -v2" runs
// class Foo with the remaining arguments passed to Qt Test.
#include "common/test_registry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#ifdef VELMORA_TEST_GUI
#include "main/application.h"
using TestApplication = velmora::Application; // with the program's general error handler
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    TestApplication app(argc, argv);
    // The tests' settings go to a folder of their own, never to the user's.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    const char *only = nullptr;
    std::vector<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!only && argv[i][0] != '-' && i == 1)
            only = argv[i];
        else
            args.push_back(argv[i]);
    }
    int failed = 0;
    bool ran = false;
    for (auto &[name, factory] : velmora::test::registry()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        ran = true;
        std::unique_ptr<QObject> object(factory());
        failed += QTest::qExec(object.get(), int(args.size()), args.data());
    }
    if (only && !ran) {
        qWarning("no test class named %s", only);
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
