/*
 * Loads the compiled-in catalogue for a locale and installs it in the application, then tries to
 * add Qt's own catalogue in the same language. A single static pair owns both translators between
 * calls. Installing begins by dropping the previous pair, and the language query reads its answer
 * from the catalogue held at that moment.
 */
#include "main/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace velmora {

namespace {

// A null pointer means that translator is not installed. QCoreApplication does not take ownership,
// so an installed translator has to stay alive here.
struct Installed {
    std::unique_ptr<QTranslator> velmora;
    std::unique_ptr<QTranslator> qt;
};

Installed &installed()
{
    static Installed translators;
    return translators;
}

void remove(std::unique_ptr<QTranslator> &translator)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
}

} // namespace

bool installTranslation(const QLocale &locale)
{
    Installed &now = installed();
    remove(now.velmora);
    remove(now.qt);

    // Only the languages VELMORA is translated into count; any other locale
    // gets the English texts, also for Qt's own dialogs.
    auto ours = std::make_unique<QTranslator>();
    if (!ours->load(locale, QStringLiteral("velmora"), QStringLiteral("_"), QStringLiteral(":/i18n")) ||
        ours->isEmpty())
        return false;
    QCoreApplication::installTranslator(ours.get());
    now.velmora = std::move(ours);

    auto qt = std::make_unique<QTranslator>();
    // Asks for the language of the catalogue just loaded, not for `locale`, so dialogs match the
    // program's texts. If this load fails, the result is still true.
    if (qt->load(QLocale(now.velmora->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        now.qt = std::move(qt);
    }
    return true;
}

QString interfaceLanguage()
{
    const Installed &now = installed();
    if (!now.velmora)
        return QStringLiteral("en");
    // The locale name carries a territory, so "ru_RU" is cut at the underscore to "ru".
    return QLocale(now.velmora->language()).name().section(QLatin1Char('_'), 0, 0);
}

} // namespace velmora
