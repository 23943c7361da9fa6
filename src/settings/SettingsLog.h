#pragma once
// The settings engine's log, category "marquee.settings": a line for each
// write of the settings file that failed, beside the box that tells the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)
