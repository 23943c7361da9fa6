/*
 * Keeps a combo box of drives in step with drive_, the accepted choice. Code paths change the
 * selection with signals blocked, so only a user's pick reaches takeUserChoice(); driveChanged
 * follows a changed choice from there or from setDrive(), but not a reload.
 */
#include "widgets/DriveList.h"

#include "platform/Drives.h"

#include <QSignalBlocker>

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
    , readable_([](const QString& drive) { return Modulo2::driveIsReadable(drive); })
{
    setEditable(false);
    reloadDrives();
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::takeUserChoice);
}

QString DriveList::drive() const
{
    return drive_;
}

void DriveList::reloadDrives()
{
    setDrives(Modulo2::driveNames());
}

void DriveList::setDrives(const QStringList& drives)
{
    // Clearing and refilling move the current index, which would otherwise pass for a user's
    // choice.
    const QSignalBlocker blocker(this);
    clear();
    addItems(drives);
    // A vanished drive gives way to the first entry; with an empty list drive_ stays and
    // selectListed() adds it back.
    if ((drive_.isEmpty() || findText(drive_) < 0) && count() > 0)
        drive_ = itemText(0);
    selectListed(drive_);
}

QString DriveList::listedDrive(const QString& driveText) const
{
    const QString drive = driveNameOf(driveText);
    return findText(drive) >= 0 ? drive : QString();
}

void DriveList::selectListed(const QString& drive)
{
    const QSignalBlocker blocker(this);
    int index = findText(drive);
    if (index < 0 && !drive.isEmpty()) {
        addItem(drive);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

QString DriveList::driveTextOf(const QString& folder) const
{
    QStringList listed;
    for (int i = 0; i < count(); ++i)
        listed << itemText(i);
    return driveHolding(folder, listed);
}

bool DriveList::setDrive(const QString& driveText)
{
    const QString drive = listedDrive(driveText);
    if (drive.isEmpty() || !isReadable(drive))
        return false;
    selectListed(drive);
    if (drive == drive_)
        return true;
    // Stored before the signal, so that handlers calling drive() get the new one.
    drive_ = drive;
    emit driveChanged();
    return true;
}

void DriveList::takeUserChoice(int index)
{
    // A user may pick any listed drive, even one without a medium; the change
    // handler decides what happens then.
    const QString drive = itemText(index);
    // Index -1 means no entry; picking the current drive again stays silent.
    if (index < 0 || drive == drive_)
        return;
    drive_ = drive;
    emit driveChanged();
}

bool DriveList::isReadable(const QString& drive) const
{
    // With an empty check every drive counts as unreadable, so setDrive() refuses.
    return readable_ ? readable_(drive) : false;
}

void DriveList::setReadableCheck(ReadableCheck check)
{
    readable_ = std::move(check);
}
