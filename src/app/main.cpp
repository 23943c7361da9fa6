#include "platform/PathRules.h"
#include "startup/Main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MARQUEE"));
    Modulo1::State state;
    return Modulo1::Main(state, Modulo2::executableFolder());
}
