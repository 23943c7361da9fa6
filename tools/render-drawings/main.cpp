// Renders the windows' drawings at the sizes the windows show them, at a
// pixel ratio of 1, for the build to embed beside the drawings; the program
// then shows these pictures instead of rendering each drawing at start-up.
// They are kept as the pixels themselves (prerenderedBytes), so that showing
// one costs no decoding either.
//
//   marquee-render-drawings output-folder width height drawing.svg...

#include "platform/DrawingRender.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Text in a drawing needs the font database, which needs a GUI
    // application; the offscreen platform keeps it usable without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    bool widthOk = false;
    bool heightOk = false;
    const QSize size(args.value(2).toInt(&widthOk), args.value(3).toInt(&heightOk));
    if (args.size() < 5 || !widthOk || !heightOk || size.isEmpty()) {
        err << "usage: marquee-render-drawings output-folder width height drawing.svg...\n";
        return 2;
    }
    const QDir output(args.at(1));
    if (!output.mkpath(QStringLiteral(".")))
        return 1;
    for (const QString& drawing : args.mid(4)) {
        const QPixmap picture = Modulo2::renderSvgDrawing(drawing, size, 1.0);
        const QString name = output.filePath(prerenderedName(drawing, size));
        QFile file(name);
        if (picture.isNull() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !file.write(prerenderedBytes(picture.toImage())) || !file.flush()) {
            err << "cannot render " << drawing << " to " << name << "\n";
            return 1;
        }
    }
    return 0;
}
