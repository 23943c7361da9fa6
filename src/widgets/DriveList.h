#pragma once
// A drive list: a drop-down of the machine's drives (drive letters on
// Windows, mounted volumes elsewhere). It has one current drive, read and set
// by drive text; setting it, by the user or by code, emits driveChanged()
// when the drive changes.

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <functional>

class DriveList : public QComboBox
{
    Q_OBJECT
public:
    // Tells whether a drive's root can be read (a drive without a medium
    // cannot). Tests replace it to simulate such a drive.
    using ReadableCheck = std::function<bool(const QString& drive)>;

    explicit DriveList(QWidget* parent = nullptr);

    // The current drive ("C:", or a mount point such as "/" or "/media/usb").
    QString drive() const;

    // Makes the drive meant by `driveText` current ("C:" means the root volume
    // outside Windows). Fails, changing nothing, when there is no such drive
    // or it cannot be read.
    bool setDrive(const QString& driveText);

    // True when the drive can be read, as the readable check says.
    bool isReadable(const QString& drive) const;
    void setReadableCheck(ReadableCheck check);

    // Lists the machine's drives again, keeping the current one.
    void reloadDrives();
    // Lists the given drives instead of the machine's (tests simulate drives
    // with it); the first becomes current when the current one is not among them.
    void setDrives(const QStringList& drives);

    // The drive a drive text means, as the list names drives: "C:" (any case)
    // is the root volume outside Windows; "" when no listed drive matches.
    QString listedDrive(const QString& driveText) const;

    // The text that names the drive a full folder path lies on: on Windows
    // its first two characters; elsewhere the deepest listed volume holding it
    // (the first two characters when the path is not absolute).
    QString driveTextOf(const QString& folder) const;

signals:
    void driveChanged();

private:
    void takeUserChoice(int index);
    void selectListed(const QString& drive);

    QString drive_;
    ReadableCheck readable_;
};
