/*
 * Turns a failed save into an Outcome whose message tells the user what happened and what to do.
 * The overload for system error numbers first sorts the number into a cause and then calls the
 * overload that words the message, so all the texts come from one switch.
 */
#include "settings/IniWriteResult.h"

#include <QDir>
#include <QFileInfo>

IniWriteResult failedSettingsWrite(Outcome::Cause cause, const QString& file, const QString& detail, int systemError)
{
    using Cause = Outcome::Cause;
    QString message;
    // For display only; the existence test below uses the path as it was given.
    const QString name = QDir::toNativeSeparators(file);
    // A failed write changed nothing: the file is there now if it was before.
    const QString kept = QFileInfo::exists(file) ? QStringLiteral(" The settings file was left as it was.")
                                                 : QStringLiteral(" No settings file was written.");
    // Only Unreadable, CannotHold and the default case show `detail`; for the other causes a
    // passed detail does not reach the message.
    switch (cause) {
    case Cause::DiskFull:
        message = QStringLiteral("The settings could not be saved: there is no room left for %1 on its disk. "
                                 "Free some space on the disk, then save again.")
                      .arg(name)
            + kept;
        break;
    case Cause::NotWritable:
        message = QStringLiteral("The settings could not be saved: you may not write to %1 or to the folder that "
                                 "holds it. Make the program folder and the settings file writable for your "
                                 "user, or install the program in a folder of your own, then save again.")
                      .arg(name)
            + kept;
        break;
    case Cause::NotRegular:
        message = QStringLiteral("The settings could not be saved: %1 is not an ordinary file. Remove it or put "
                                 "an ordinary file in its place, then save again.")
                      .arg(name);
        break;
    case Cause::NoFolder:
        message = QStringLiteral("The settings could not be saved: the folder that should hold %1 is missing. "
                                 "Put the program back in its folder, then save again.")
                      .arg(name);
        break;
    case Cause::TooLarge:
        message = QStringLiteral("The settings could not be saved: %1 is too large to be read safely. Move it "
                                 "aside (the program then starts with a new one), then save again.")
                      .arg(name);
        break;
    case Cause::Unreadable:
        // Both values go into one arg() call, which replaces the markers in a single pass. Chained
        // calls would also replace a "%2" that happens to stand in the file name.
        message = QStringLiteral("The settings could not be saved: %1 cannot be read (%2). Check the file and "
                                 "its folder, then save again.")
                      .arg(name, detail);
        break;
    case Cause::CannotHold:
        message = QStringLiteral("The settings could not all be saved: %1 is written in an 8-bit character set "
                                 "that has no characters for \"%2\". Save the file as UTF-8 in a text editor, "
                                 "then save again.")
                      .arg(name, detail);
        break;
    // Has no advice of its own to give, so the message depends on `detail` for its reason; an
    // empty one would leave nothing after the colon.
    default:
        message = QStringLiteral("The settings could not be saved to %1: %2.").arg(name, detail) + kept;
        break;
    }
    // The cause and the error number travel along unchanged, whichever text was chosen.
    return Outcome::failed(cause, message, systemError);
}

IniWriteResult failedSettingsWrite(int systemError, const QString& file)
{
    const Outcome::Cause cause = Outcome::causeOfSystemError(systemError);
    // These three causes have a text that explains itself without the system's words. Any other
    // cause is passed on as Other, even one with its own case above, so that the message carries
    // the system's error text.
    switch (cause) {
    case Outcome::Cause::DiskFull:
    case Outcome::Cause::NoFolder:
    case Outcome::Cause::NotWritable:
        return failedSettingsWrite(cause, file, {}, systemError);
    default:
        return failedSettingsWrite(Outcome::Cause::Other, file, Outcome::systemErrorText(systemError), systemError);
    }
}
