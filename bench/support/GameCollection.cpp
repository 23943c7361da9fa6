/*
 * Makes the folders and numbered empty archives on disk and sets the state's paths to match.
 */
#include "GameCollection.h"

#include "platform/PathRules.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

GameCollection::GameCollection(int games)
{
    state.AppDir = withTrailingSeparator(root.path());
    state.PathZipRom = state.AppDir + "roms/";
    state.PathEmu = state.AppDir;
    state.PathScreenShot = state.AppDir + "shots/";
    QDir().mkpath(state.PathZipRom);
    QDir().mkpath(state.PathScreenShot);
    addNumberedFiles(state.PathZipRom, "Game%1.zip", games);
}

// The step must be above zero, or the loop never ends.
void GameCollection::addNumberedFiles(const QString& folder, const char* pattern, int count, int step)
{
    // Plain open and close: tens of thousands of files are made in a moment.
    for (int i = 0; i < count; i += step) {
        // Padding keeps name order equal to number order up to 99999: 7 becomes Game00007.zip,
        // which sorts before Game00010.zip.
        const QString path = folder + QString::fromLatin1(pattern).arg(i, 5, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}
