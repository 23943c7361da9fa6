#pragma once
// The rules of screenshot assignment: a picture of the screenshots folder
// takes the game's name, keeping its extension, after the game's .bmp, .gif
// and .jpg screenshots are deleted.
//
// The assignment never loses a picture: before anything is deleted it checks
// that the rename can succeed, the old screenshots are first moved aside, and
// if the rename still fails they are put back.

#include <QString>

#include <array>
#include <functional>

class ScreenshotRename
{
public:
    enum class Outcome {
        Renamed,       // the chosen file now bears the game's name
        SameName,      // the chosen file already bears the game's name: nothing changed
        NotPossible,   // the rename cannot succeed: nothing changed, see message
    };

    struct Result
    {
        Outcome outcome = Outcome::NotPossible;
        QString newName;   // the chosen file's new name (Renamed)
        QString message;   // why nothing changed (NotPossible)
    };

    // The four characters of `fileName` from its first "." (fewer when the
    // name ends sooner); "" when it has no ".".
    static QString extensionOf(const QString& fileName);

    // The game's name followed by the chosen file's extension.
    static QString targetName(const QString& game, const QString& fileName);

    // The three screenshot names of a game: .bmp, .gif, .jpg.
    static std::array<QString, 3> shotNames(const QString& game);

    // Renames one file; QFile::rename unless a test simulates a refusal.
    using RenameFunction = std::function<bool(const QString& from, const QString& to)>;

    // Renames `folder` + `chosenFile` to `folder` + targetName(game, chosenFile)
    // after deleting `folder` + each of `shotNames`. `folder` ends with a
    // separator; every name goes through the file name resolver.
    static Result assign(const QString& folder, const QString& chosenFile, const QString& game,
                         const std::array<QString, 3>& shotNames, const RenameFunction& rename = {});
};
