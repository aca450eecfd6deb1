#pragma once
// What VELMORA remembers between runs (the sample interval, the folders of
// the file dialogs, the recent files) lives in one settings file.
#include <QSettings>

#include <memory>

namespace velmora {

// The program's settings, in an .ini file of the user's configuration
// folder ("VELMORA/VELMORA.ini").  QSettings::setPath moves it (the tests do).
std::unique_ptr<QSettings> appSettings();

} // namespace velmora
