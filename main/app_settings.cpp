/*
 * Builds a new QSettings for each caller, who owns it; its destructor writes pending changes.
 */
#include "main/app_settings.h"

namespace velmora {

std::unique_ptr<QSettings> appSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VELMORA"),
                                       QStringLiteral("VELMORA"));
}

} // namespace velmora
