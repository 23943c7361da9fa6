#pragma once
// A request from the system to end the program: the terminate, hang-up and
// interrupt signals on POSIX systems (a desktop logout, a terminal closed,
// Ctrl+C, a service manager). They arrive at any moment; here they become an
// ordinary event of the window thread, so that the program can end as EXIT
// does and remove what it staged. Nothing on Windows, whose console and
// session ends are not signals.

#include <QObject>

class QSocketNotifier;

class EndRequest : public QObject
{
    Q_OBJECT
public:
    // Catches the signals from now on, until this object goes (then they
    // end the program at once again, as by default).
    explicit EndRequest(QObject* parent = nullptr);
    ~EndRequest() override;

signals:
    // Once per signal that arrived.
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
