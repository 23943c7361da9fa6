/*
 * Logs a failed staging step and passes its outcome on; a success goes through without a line.
 */
#include "launch/StagingLog.h"

#include "platform/PlatformLog.h"

#include <QDir>

Q_LOGGING_CATEGORY(lcStaging, "marquee.staging")

const Outcome& logStagingFailure(const Outcome& outcome, const char* what, const QString& subject)
{
    if (outcome.ok())
        return outcome;
    const QString line = escapedForLog(QStringLiteral("%1 \"%2\": %3")
                                           .arg(QLatin1StringView(what), QDir::toNativeSeparators(subject),
                                                outcome.logText()));
    if (outcome.cause() == Outcome::Cause::Cancelled)
        qCInfo(lcStaging).noquote() << line;
    else
        qCWarning(lcStaging).noquote() << line;
    // The caller's own object comes back by reference, so a temporary passed in must be used
    // within the same expression.
    return outcome;
}
