/*
 * Joins by plain appending, so `stagingFolder` must already end with a separator.
 */
#include "launch/StagedPath.h"

#include <QDir>

QString stagedPath(const QString& stagingFolder, const QString& relativePath)
{
    return stagingFolder + QDir::toNativeSeparators(relativePath);
}
