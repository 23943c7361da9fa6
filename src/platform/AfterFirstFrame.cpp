#include "platform/AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void AfterFirstFrame::run(QWidget* widget, std::function<void()> function)
{
    if (!widget)
        return;
    QWindow* window = widget->window()->windowHandle();
    if (!window || window->isExposed()) {
        // A zero timer runs once the frame being painted has been flushed.
        QTimer::singleShot(0, widget, std::move(function));
        return;
    }
    new AfterFirstFrame(widget, window, std::move(function));
}

AfterFirstFrame::AfterFirstFrame(QWidget* widget, QWindow* window, std::function<void()> function)
    : QObject(widget), widget_(widget), function_(std::move(function))
{
    window->installEventFilter(this);
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && window && window->isExposed()) {
        // The exposure is painted while it is delivered, after this filter.
        window->removeEventFilter(this);
        QTimer::singleShot(0, widget_, std::move(function_));
        deleteLater();
    }
    return false;
}
