#pragma once
// Tells a measuring program the moment a window first appeared: when the
// environment variable MARQUEE_REPORT_FIRST_PAINT is set, the line
// "first-paint" goes to the standard error stream as soon as the watched
// widget's first frame has been painted and handed to the window system.
// Without the variable nothing is watched.

#include <QObject>

class QWidget;

class FirstPaintReport : public QObject
{
    Q_OBJECT
public:
    // Watches `widget` when the variable is set; the report deletes itself
    // after it has written its line, or with the widget.
    static void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstPaintReport(QWidget* widget);
};
