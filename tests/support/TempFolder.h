#pragma once
// A temporary folder for one test, removed with everything in it afterwards.

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempFolder
{
public:
    TempFolder();

    // The folder with a trailing separator.
    QString path() const;
    // path() + relative, after creating the parent folders of `relative`.
    QString file(const QString& relative) const;
    // Creates a subfolder and returns it with a trailing separator.
    QString makeFolder(const QString& relative) const;
    // Writes bytes to a file (parents created) and returns its full path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    // The bytes of a file of the folder; empty when it cannot be read.
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir dir_;
};
