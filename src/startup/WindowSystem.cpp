/*
 * Creates the application object while a message handler of its own is installed. Ordinary
 * messages are copied into a shared list under a lock, and a fatal one ends the process with a
 * single line. After a successful start the former handler is put back and the list is replayed
 * through it in order.
 */
#include "startup/WindowSystem.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Owns copies of the texts, since the pointers in a message context need not outlive the handler's
// call.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

QList<HeldMessage>& heldMessages()
{
    static QList<HeldMessage> messages;
    return messages;
}

// The toolkit may log from its own threads (the X11 event reader) while it starts.
QMutex& heldMessagesLock()
{
    static QMutex lock;
    return lock;
}

// The one line for a failed start, from DISPLAY and WAYLAND_DISPLAY (empty when unset).
QByteArray windowSystemFailureLine(const QByteArray& display, const QByteArray& waylandDisplay)
{
    QByteArray what;
    // DISPLAY goes first: with both variables set, only the X display is named.
    if (display.isEmpty() && waylandDisplay.isEmpty())
        what = "no display is set (DISPLAY is empty)";
    else if (!display.isEmpty())
        what = "the window system did not start on display '" + display + "'";
    else
        what = "the window system did not start on Wayland display '" + waylandDisplay + "'";
    return "marquee: cannot open a window: " + what
           + ". Start MARQUEE on a desktop, or without one under a virtual display: xvfb-run -a marquee";
}

void holdOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // A fatal message must not return from here, because Qt aborts the process once the handler is
    // done.
    if (type != QtFatalMsg) {
        const QMutexLocker locker(&heldMessagesLock());
        heldMessages().append({type, context.category, context.file, context.function, context.line, text});
        return;
    }
    const QByteArray line = windowSystemFailureLine(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    std::fputs(line.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // Nothing of the program has started yet: no clean-up to run.
    std::_Exit(1);
}

void passOn(const HeldMessage& held)
{
    // Empty stands for a pointer that was null, and is turned back into null so that the handler
    // sees no file or function, as at first.
    QMessageLogger logger(held.file.isEmpty() ? nullptr : held.file.constData(), held.line,
                          held.function.isEmpty() ? nullptr : held.function.constData(),
                          held.category.isEmpty() ? "default" : held.category.constData());
    switch (held.type) {
    case QtDebugMsg:
        // Without noquote() the stream would put the text in quotation marks and escape it.
        logger.debug().noquote() << held.text;
        break;
    case QtInfoMsg:
        logger.info().noquote() << held.text;
        break;
    case QtWarningMsg:
        logger.warning().noquote() << held.text;
        break;
    default:
        logger.critical().noquote() << held.text;
        break;
    }
}

} // namespace

std::unique_ptr<QApplication> openWindowSystem(int& argc, char** argv)
{
    heldMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(holdOrGiveUp);
    auto app = std::make_unique<QApplication>(argc, argv);
    // Must come before the replay: with holdOrGiveUp still installed, passOn would only fill the
    // list again.
    qInstallMessageHandler(previous);
    QList<HeldMessage> held;
    {
        const QMutexLocker locker(&heldMessagesLock());
        // Taken out under the lock but logged after its release, so that no handler runs while
        // another thread waits to add a message.
        held = std::exchange(heldMessages(), {});
    }
    for (const HeldMessage& message : held)
        passOn(message);
    return app;
}
