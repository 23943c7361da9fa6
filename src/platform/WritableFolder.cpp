#include "platform/WritableFolder.h"

#include "platform/PathRules.h"

#include <QTemporaryFile>

namespace Modulo2 {

bool folderAcceptsNewFiles(const QString& folder)
{
    // A hidden name, so that no file list of the program shows it meanwhile.
    QTemporaryFile probe(withTrailingSeparator(folder) + QStringLiteral(".marquee-write-probe-XXXXXX"));
    return probe.open(); // removed when probe goes out of scope
}

} // namespace Modulo2
