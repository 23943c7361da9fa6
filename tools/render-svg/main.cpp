// Renders one SVG drawing to a raster picture (JPEG or PNG, chosen by the
// output name). Used to regenerate the committed default screenshot and the
// icon PNG of the desktop entry from their SVG sources.
//
//   marquee-render-svg input.svg output.jpg width height [quality]

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Text in a drawing needs the font database, which needs a GUI application;
    // the offscreen platform keeps it usable without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() < 5) {
        err << "usage: marquee-render-svg input.svg output.(jpg|png) width height [quality]\n";
        return 2;
    }
    bool widthOk = false;
    bool heightOk = false;
    const int width = args.at(3).toInt(&widthOk);
    const int height = args.at(4).toInt(&heightOk);
    const int quality = args.size() > 5 ? args.at(5).toInt() : 92;
    if (!widthOk || !heightOk || width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        err << "width and height must be whole numbers from 1 to 8192\n";
        return 2;
    }

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        err << "cannot read the drawing " << args.at(1) << "\n";
        return 1;
    }

    const bool jpeg = args.at(2).endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
                      || args.at(2).endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
    // A JPEG has no transparency: paint on black so the edges stay clean.
    QImage image(width, height, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(jpeg ? Qt::black : Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
    }
    if (!image.save(args.at(2), nullptr, quality)) {
        err << "cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
