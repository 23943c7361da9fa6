/*
 * Turns the failure of a save into a result that carries a reason and a finished message for the
 * user. fromError() sorts system error numbers into reasons and hands them to failed(), so the
 * wording lives in one place. The disk is asked only whether the file exists, which decides the
 * closing sentence of some messages.
 */
#include "settings/IniWriteResult.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

// `detail` shows up in the messages for Unreadable, CannotHold and Other; the remaining reasons
// ignore it.
IniWriteResult IniWriteResult::failed(Reason reason, const QString& file, const QString& detail)
{
    IniWriteResult result(Status::Failed);
    result.reason_ = reason;
    const QString name = QDir::toNativeSeparators(file);
    // A failed write changed nothing: the file is there now if it was before.
    const QString kept = QFileInfo::exists(file) ? QStringLiteral(" The settings file was left as it was.")
                                                 : QStringLiteral(" No settings file was written.");
    // There is no default: a reason without a case would get no message text.
    switch (reason) {
    case Reason::DiskFull:
        result.message_ = QStringLiteral("The settings could not be saved: there is no room left for %1 on its disk. "
                                         "Free some space on the disk, then save again.")
                              .arg(name)
            + kept;
        break;
    case Reason::NotWritable:
        result.message_ = QStringLiteral("The settings could not be saved: you may not write to %1 or to the folder that "
                                         "holds it. Make the program folder and the settings file writable for your "
                                         "user, or install the program in a folder of your own, then save again.")
                              .arg(name)
            + kept;
        break;
    // The closing sentence is left out, since what stands at the path may be a folder or a pipe
    // and no settings file.
    case Reason::NotRegular:
        result.message_ = QStringLiteral("The settings could not be saved: %1 is not an ordinary file. Remove it or put "
                                         "an ordinary file in its place, then save again.")
                              .arg(name);
        break;
    case Reason::NoFolder:
        result.message_ = QStringLiteral("The settings could not be saved: the folder that should hold %1 is missing. "
                                         "Put the program back in its folder, then save again.")
                              .arg(name);
        break;
    case Reason::TooLarge:
        result.message_ = QStringLiteral("The settings could not be saved: %1 is too large to be read safely. Move it "
                                         "aside (the program then starts with a new one), then save again.")
                              .arg(name);
        break;
    case Reason::Unreadable:
        // Both texts go into one arg() call below. Chained calls would also replace a "%2" that is
        // part of the file name.
        result.message_ = QStringLiteral("The settings could not be saved: %1 cannot be read (%2). Check the file and "
                                         "its folder, then save again.")
                              .arg(name, detail);
        break;
    // Other writes of the same batch may have been stored, so this message does not say that the
    // file was left as it was.
    case Reason::CannotHold:
        result.message_ = QStringLiteral("The settings could not all be saved: %1 is written in an 8-bit character set "
                                         "that has no characters for \"%2\". Save the file as UTF-8 in a text editor, "
                                         "then save again.")
                              .arg(name, detail);
        break;
    case Reason::Other:
        result.message_ = QStringLiteral("The settings could not be saved to %1: %2.").arg(name, detail) + kept;
        break;
    }
    return result;
}

// Takes the number as a value because later calls, such as the removal of a temporary file, can
// change errno.
IniWriteResult IniWriteResult::fromError(int error, const QString& file)
{
    switch (error) {
    case ENOSPC:
    // A file size limit and a used-up quota are reported like a full disk.
    case EFBIG:
#if defined(EDQUOT)
    case EDQUOT:
#endif
        return failed(Reason::DiskFull, file);
    // IniSaver::save() treats a missing file as a new one, so ENOENT from creating the temporary
    // file points to the folder.
    case ENOENT:
    case ENOTDIR:
        return failed(Reason::NoFolder, file);
    case EACCES:
    case EPERM:
    case EROFS:
        return failed(Reason::NotWritable, file);
    default:
        // strerror() answers in the locale's 8-bit encoding, and its buffer may be reused by the
        // next call, so the text is converted at once.
        return failed(Reason::Other, file, QString::fromLocal8Bit(std::strerror(error)));
    }
}
