#include "platform/FirstPaintReport.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

void FirstPaintReport::watch(QWidget* widget)
{
    if (widget && qEnvironmentVariableIsSet("MARQUEE_REPORT_FIRST_PAINT"))
        new FirstPaintReport(widget);
}

FirstPaintReport::FirstPaintReport(QWidget* widget)
    : QObject(widget)
{
    widget->installEventFilter(this);
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The paint event comes before the frame is flushed to the window
        // system; a zero timer runs once that flush has returned.
        QTimer::singleShot(0, this, [this] {
            std::fputs("first-paint\n", stderr);
            std::fflush(stderr);
            deleteLater();
        });
    }
    return false;
}
