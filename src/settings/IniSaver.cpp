#include "settings/IniSaver.h"

#include <QSaveFile>

qint64 IniSaver::failureAfterBytes_ = -1;

void IniSaver::setFailureAfterBytes(qint64 bytes) { failureAfterBytes_ = bytes; }

bool IniSaver::save(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    // No direct-write fallback: writing in place could leave a torn file.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (failureAfterBytes_ >= 0) {
        out.write(bytes.constData(), qMin(failureAfterBytes_, qint64(bytes.size())));
        out.cancelWriting();
        out.commit();
        return false;
    }
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        out.commit();
        return false;
    }
    return out.commit();
}
