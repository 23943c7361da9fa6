#include "launch/StagedPath.h"

#include <QDir>

namespace Modulo1 {

QString stagedPath(const QString& stagingFolder, const QString& relativePath)
{
    return stagingFolder + QDir::toNativeSeparators(relativePath);
}

} // namespace Modulo1
