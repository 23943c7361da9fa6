// The start-up baseline: the least a Qt program does to show a game list and
// a screenshot. It lists a folder's archives into a list widget, shows a
// picture beside it, and on its first painted frame writes the same
// "first-paint" line that the front end writes when
// MARQUEE_REPORT_FIRST_PAINT is set. It links Qt Widgets only.
//   minimal_start <archives folder> <picture>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintLine : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                std::fputs("first-paint\n", stderr);
                std::fflush(stderr);
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: minimal_start <archives folder> <picture>\n", stderr);
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    auto* layout = new QHBoxLayout(&window);
    auto* list = new QListWidget(&window);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.setNameFilters({QStringLiteral("*.zip")});
    list->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    list->setCurrentRow(0);
    auto* picture = new QLabel(&window);
    picture->setFixedSize(316, 228);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap::fromImage(QImageReader(QString::fromLocal8Bit(argv[2])).read()));
    layout->addWidget(picture);
    layout->addWidget(list);
    picture->installEventFilter(new FirstPaintLine(&window));
    window.resize(500, 400);
    window.show();
    return app.exec();
}
