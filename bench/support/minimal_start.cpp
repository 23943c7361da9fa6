// The start-up baseline: the least a Qt program does for the same work as the
// front end's start. It reads the settings file (the three folders and the
// first game's eight options), lists the archives folder into a list widget
// of uniform item sizes, finds the first game's screenshot without regard to
// letter case and shows it, and once that frame is on the screen writes the
// same "first-paint" line that the front end writes when
// MARQUEE_REPORT_FIRST_PAINT is set. It links Qt Widgets only.
//   minimal_start <settings file>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

void writeFirstPaint()
{
    std::fputs("first-paint\n", stderr);
    std::fflush(stderr);
}

// Writes the line after the watched widget's first frame on the screen: a
// window painted before the window system shows it waits for its exposure.
class FirstPaintLine : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !watchingWindow_) {
            watched->removeEventFilter(this);
            QWindow* window = static_cast<QWidget*>(watched)->window()->windowHandle();
            if (!window || window->isExposed()) {
                QTimer::singleShot(0, this, writeFirstPaint);
            } else {
                watchingWindow_ = true;
                window->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Expose && watchingWindow_
                   && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, writeFirstPaint);
        }
        return false;
    }

private:
    bool watchingWindow_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: minimal_start <settings file>\n", stderr);
        return 2;
    }
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const QString roms = settings.value(QStringLiteral("Path/Roms")).toString();
    const QString shots = settings.value(QStringLiteral("Path/Bmp")).toString();

    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    auto* layout = new QHBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->setUniformItemSizes(true);
    QDir dir(roms);
    dir.setNameFilters({QStringLiteral("*.zip")});
    const QStringList archives = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList games;
    games.reserve(archives.size());
    for (const QString& archive : archives)
        games << archive.section(QLatin1Char('.'), 0, 0).toUpper();
    list->addItems(games);
    list->setCurrentRow(0);

    auto* picture = new QLabel(&window);
    picture->setFixedSize(316, 228);
    picture->setScaledContents(true);
    if (!games.isEmpty()) {
        const QString game = games.first();
        settings.beginGroup(game);
        QStringList options;
        for (const char* key : {"VideoMode", "FM", "Sync", "Joystick", "Frame", "NoSound", "Rotate", "ScanLines"})
            options << settings.value(QLatin1String(key)).toString();
        settings.endGroup();
        list->setToolTip(options.join(QLatin1Char(' ')));
        // The first of GAME.bmp, GAME.gif, GAME.jpg in any letter case
        // (QDir's name filters ignore case).
        const QStringList candidates = QDir(shots).entryList(
            {game + QStringLiteral(".bmp"), game + QStringLiteral(".gif"), game + QStringLiteral(".jpg")}, QDir::Files);
        for (const char* extension : {".bmp", ".gif", ".jpg"}) {
            const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [extension](const QString& name) {
                return name.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
            });
            if (found != candidates.cend()) {
                picture->setPixmap(QPixmap::fromImage(QImageReader(QDir(shots).filePath(*found)).read()));
                break;
            }
        }
    }
    layout->addWidget(picture);
    layout->addWidget(list);
    picture->installEventFilter(new FirstPaintLine(&window));
    window.resize(500, 400);
    window.show();
    return app.exec();
}
