#pragma once
// Why a listed game cannot start, as far as the list can tell cheaply: a
// missing staging folder (one lookup in the emulator folder's name index and
// one stat), or an archive whose extraction failed when it was last started
// and that has not changed since. The start itself still makes every check.

#include "platform/Outcome.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// The staging folder <emulator folder>/GAME/, found in any letter case, with
// its trailing separator: the folder a start extracts into.
QString stagingFolderOf(const QString& emulatorFolder, const QString& game);

// Done when that staging folder is there; else Missing (or Other for a game
// without a name), with why the game cannot start in plain words: the
// start's warning and the list's reason alike.
Outcome stagingFolderReady(const QString& emulatorFolder, const QString& game);

// Why a start without a game's name does not go on: the start's warning and
// the list's reason alike.
extern const QString kGameHasNoName;

// A problem as the list names it: "Cannot start: " and the problem; "" for "".
QString cannotStartText(const QString& problem);

// Archives whose extraction failed, with the reason, until the file changes
// or a later extraction of it succeeds.
class FailedArchives
{
public:
    // Notes the outcome of an extraction of `archive` ("" problem: it worked).
    void note(const QString& archive, const QString& problem);

    // The reason `archive` failed, "" when it did not or has changed since.
    QString problemOf(const QString& archive) const;

    bool isEmpty() const { return failures_.isEmpty(); }

private:
    struct Failure
    {
        QString problem;
        QDateTime modified;
        qint64 size = -1;
    };
    QHash<QString, Failure> failures_;
};
