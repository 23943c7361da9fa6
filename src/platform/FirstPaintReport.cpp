#include "platform/FirstPaintReport.h"

#include "platform/AfterFirstFrame.h"

#include <QEvent>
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
        // system, and a window may be painted before it is shown: the report
        // waits for the frame on the screen.
        AfterFirstFrame::run(qobject_cast<QWidget*>(watched), [this] {
            std::fputs("first-paint\n", stderr);
            std::fflush(stderr);
            deleteLater();
        });
    }
    return false;
}
