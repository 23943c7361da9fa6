#include "platform/ProgramIcon.h"

#ifdef MARQUEE_WITHOUT_QT_SVG
#include "platform/DrawingRender.h"
#endif

#include <QGuiApplication>
#include <QIcon>

namespace Modulo2 {

void useProgramIcon()
{
    static bool given = false;
    if (given)
        return;
    given = true;
#ifdef MARQUEE_WITHOUT_QT_SVG
    // No SVG icon engine in this build: the build's pictures of the drawing.
    QIcon icon;
    for (const int side : {16, 32})
        icon.addPixmap(renderDrawing(QStringLiteral(":/assets/icon.svg"), QSize(side, side)));
    QGuiApplication::setWindowIcon(icon);
#else
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.svg")));
#endif
}

} // namespace Modulo2
