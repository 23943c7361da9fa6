#pragma once
// Runs a function once a window's frame is on the screen. A window may be
// painted before the window system shows it (an X server maps it and sends
// its first exposure later): work that must not hold up the first frame the
// user sees waits for that exposure, and for the frame it brings.

#include <QObject>

#include <functional>

class QWidget;
class QWindow;

class AfterFirstFrame : public QObject
{
    Q_OBJECT
public:
    // Runs `function` right after the current event when `widget`'s window
    // is already exposed, else right after its first exposure has been
    // painted. Nothing runs once `widget` is gone.
    static void run(QWidget* widget, std::function<void()> function);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstFrame(QWidget* widget, QWindow* window, std::function<void()> function);

    QWidget* widget_;
    std::function<void()> function_;
};
