#pragma once
// VELMORA's interface language.  The texts in the code and the forms are
// English; a Russian translation is compiled into the program (:/i18n).
#include <QLocale>
#include <QString>

namespace velmora {

// Puts in place the translation for `locale`: Russian when the locale's
// languages ask for Russian, English (the texts as written) otherwise.  Qt's
// own texts (standard buttons, file dialogs) follow along when Qt's
// translations are installed.  An earlier translation installed here is
// removed first, so the call can switch languages.  Returns true when a
// translation is in place, false for English.  Windows created afterwards
// take the language; existing ones keep theirs.
bool installTranslation(const QLocale &locale);

// The language of the installed translation: "ru", or "en" when none.
QString interfaceLanguage();

} // namespace velmora
