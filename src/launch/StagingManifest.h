#pragma once
// The record of what one staging wrote, kept on disk from before the first
// extracted byte until the end of the clean-up. It lets the clean-up remove
// exactly the files and folders the extraction created, however many and
// whatever their names, and lets the next start of the program finish a
// clean-up that a killed program never reached.
//
// One record per line, paths percent-encoded so that any name fits:
//   marquee-staging 1
//   staging <staging folder>        listing <listing file>
//   folder <relative path>          file <relative path>
//   dropped <relative path>         (a file line whose file was not written)
//   listed                          (the listing file was written)
//   process <id>                    (the emulator's process identifier)
//   started <mark>                  (processStartMark of that process)

#include "settings/Modulo1.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

class StagingManifest
{
public:
    struct Contents
    {
        QString stagingFolder;  // with a trailing separator
        QString listingFile;    // full path of "Tmp.txt"
        QStringList folders;    // created folders, in creation order
        QStringList files;      // written files, in writing order
        bool listed = false;
        qint64 processId = 0;
        QString processMark;    // when and in which boot that process started
    };

    // Where the record lives: beside the settings file (the emulator folder
    // when the program folder is not known).
    static QString pathFor(const Modulo1::State& state);

    // Reads a record; nothing when the file is missing or not a record.
    static std::optional<Contents> read(const QString& path);

    StagingManifest() = default;
    StagingManifest(const StagingManifest&) = delete;
    StagingManifest& operator=(const StagingManifest&) = delete;

    // Creates the record (replacing an old one) and writes its header.
    bool begin(const QString& path, const QString& stagingFolder, const QString& listingFile, QString* error);

    // Each call appends one line and hands it to the operating system at
    // once, so that a program killed right after the call leaves it on disk.
    bool addFolder(const QString& relativePath);
    bool addFile(const QString& relativePath);
    bool dropFile(const QString& relativePath);
    bool markListed();
    bool setProcessId(qint64 processId);

    // Closes and deletes the record (after the clean-up).
    void discard();

    QString path() const { return file_.fileName(); }
    QString errorString() const { return file_.errorString(); }

private:
    bool appendLine(const QByteArray& keyword, const QString& value = QString());

    QFile file_;
};
