#pragma once
// What the stand-in emulator found when it started, and the window that shows it.

#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;

struct StandInReport
{
    QString game;            // first argument, as given (the front end passes it in lower case)
    QStringList switches;    // the remaining arguments
    QString workingFolder;
    QString stagingFolder;   // working folder + game in upper case, found without regard to case; "" if none
    QStringList stagedFiles; // ordinary files in the staging folder, sorted

    static StandInReport collect(const QStringList& arguments, const QString& workingFolder);
    // One "key=value" line per fact; staged files one per "file=" line.
    bool writeTo(const QString& path) const;
};

// A readable name for one switch of the command line, e.g. "-n" -> "No Scanlines".
QString describeSwitch(const QString& switchText);

class StandInWindow : public QWidget
{
public:
    StandInWindow(const StandInReport& report, int seconds, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void tick();

    QLabel* countdown_ = nullptr;
    QTimer* timer_ = nullptr;
    int secondsLeft_ = 0;
};
