/*
 * Defines the one category object that the header only declares.
 */
#include "settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "marquee.settings")
