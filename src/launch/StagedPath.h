#pragma once
// Paths inside the staging folder.

#include <QString>

// The staging folder joined with a '/'-separated relative path, with the
// platform's separators.
QString stagedPath(const QString& stagingFolder, const QString& relativePath);
