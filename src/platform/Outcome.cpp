/*
 * Sorts system error numbers into the causes that callers branch on, and puts outcomes into words
 * for a log. fromSystemError() classifies the number, takes the system's text as the message and
 * keeps the number itself, so that logText() can later print all three.
 */
#include "platform/Outcome.h"

#include <cerrno>
#include <cstring>

Outcome::Cause Outcome::causeOfSystemError(int systemError)
{
    switch (systemError) {
    case 0:
        return Cause::None;
    case ENOSPC:
    case EFBIG:
#if defined(EDQUOT)
    // Guarded because not every platform's <cerrno> defines a quota error.
    case EDQUOT:
#endif
        return Cause::DiskFull;
    case ENOENT:
    case ENOTDIR:
        return Cause::NoFolder;
    case EACCES:
    case EPERM:
    case EROFS:
        return Cause::NotWritable;
    case EEXIST:
        return Cause::Exists;
    default:
        return Cause::Other;
    }
}

Outcome Outcome::fromSystemError(int systemError)
{
    return failed(causeOfSystemError(systemError), qt_error_string(systemError), systemError);
}

QString Outcome::systemErrorText(int systemError)
{
    return QString::fromLocal8Bit(std::strerror(systemError));
}

const char* Outcome::causeName(Cause cause)
{
    // Without a default label, compilers can warn when a new cause has no name here; Other leaves
    // the switch for the last return.
    switch (cause) {
    case Cause::None: return "none";
    case Cause::DiskFull: return "disk full";
    case Cause::NotWritable: return "not writable";
    case Cause::NotRegular: return "not a regular file";
    case Cause::NoFolder: return "no folder";
    case Cause::Missing: return "missing";
    case Cause::Exists: return "exists";
    case Cause::Blocked: return "blocked";
    case Cause::TooLarge: return "too large";
    case Cause::Unreadable: return "unreadable";
    case Cause::CannotHold: return "cannot hold";
    case Cause::HeldByAnother: return "held by another";
    case Cause::Unavailable: return "unavailable";
    case Cause::Damaged: return "damaged";
    case Cause::Refused: return "refused";
    case Cause::Cancelled: return "cancelled";
    case Cause::Other: break;
    }
    return "other";
}

QString Outcome::logText() const
{
    if (ok())
        return status_ == Status::Done ? QStringLiteral("done") : QStringLiteral("unchanged");
    // On Linux, fromSystemError(ENOSPC) gives "failed (disk full, error 28: No space left on
    // device): No space left on device"; with error number 0 the middle part is left out.
    QString text = QStringLiteral("failed (%1").arg(QLatin1StringView(causeName(cause_)));
    if (systemError_ != 0)
        text += QStringLiteral(", error %1: %2").arg(systemError_).arg(systemErrorText(systemError_));
    text += QStringLiteral(")");
    if (!message_.isEmpty())
        text += QStringLiteral(": ") + message_;
    return text;
}
