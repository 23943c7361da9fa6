#include "platform/ProgramIcon.h"

#include <QGuiApplication>
#include <QIcon>

namespace Modulo2 {

void useProgramIcon()
{
    static bool given = false;
    if (given)
        return;
    given = true;
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.svg")));
}

} // namespace Modulo2
