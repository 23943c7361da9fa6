/*
 * Carries a signal from its handler to the event loop through a pipe: noteSignal() writes one
 * byte, the notifier wakes, and the lambda emits requested() for each byte it reads. The pipe
 * belongs to the whole process and stays open when an EndRequest goes, so a later one uses it
 * again.
 */
#include "platform/EndRequest.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The handler may only write to a pipe; the window thread reads it.
int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void noteSignal(int)
{
    // The handler can interrupt code between a failed call and its look at errno, so the write
    // must not leave its own value there.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace
#endif

EndRequest::EndRequest(QObject* parent) : QObject(parent)
{
#ifndef Q_OS_WIN
    // Non-blocking at both ends: a full pipe cannot hold up the handler, and the read loop below
    // ends once the pipe is empty. Without a pipe notifier_ stays null and no handler is
    // installed.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        ssize_t count = 0;
        while ((count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < count; ++i)
                emit requested();
        }
    });
    struct sigaction action{};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        struct sigaction previous{};
        // A signal ignored by whoever started the program stays ignored
        // (nohup, a shell's background job).
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(number, &action, nullptr);
    }
#endif
}

EndRequest::~EndRequest()
{
#ifndef Q_OS_WIN
    if (!notifier_)
        return;
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int number : kSignals) {
        struct sigaction current{};
        // Only a signal that still has this handler goes back to its default; one that was
        // ignored, or was given another handler since, is left alone.
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == noteSignal)
            ::sigaction(number, &fallback, nullptr);
    }
#endif
}
