/*
 * Turns the command line and working folder into a StandInReport, which can be saved as text or
 * shown in a window that closes by itself. collect() fills the report; writeTo() and the window's
 * constructor just read it, and the constructor copies its texts into child widgets, so the window
 * keeps no link to the report. After that a one-second timer drives tick(), which shares
 * secondsLeft_ with the constructor, and a key press or click ends the wait early.
 */
#include "StandInWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

StandInReport StandInReport::collect(const QStringList& arguments, const QString& workingFolder)
{
    StandInReport report;
    report.workingFolder = workingFolder;
    // Expects the program's own name to be gone already: "hexhopper -d4 -n" gives the game
    // "hexhopper" and the switches "-d4" and "-n".
    if (!arguments.isEmpty()) {
        report.game = arguments.first();
        report.switches = arguments.mid(1);
    }
    if (report.game.isEmpty())
        return report;

    // The staging folder is named after the game in upper case; on a
    // case-sensitive file system accept any folder whose name matches.
    const QString wanted = report.game.toUpper();
    const QDir work(workingFolder);
    QString folderName;
    // exists() is also true for a plain file, hence the second test. A file of that name sends the
    // search on to the scan, which lists folders alone.
    if (work.exists(wanted) && QFileInfo(work.filePath(wanted)).isDir()) {
        folderName = wanted;
    } else {
        // Sorted, so that if several folders differ just in letter case, the first in name order
        // wins.
        const QStringList folders = work.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : folders) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                folderName = name;
                break;
            }
        }
    }
    if (folderName.isEmpty())
        return report;

    report.stagingFolder = work.filePath(folderName);
    // Gives bare file names without a path; hidden files are left out because QDir::Hidden is not
    // asked for.
    report.stagedFiles = QDir(report.stagingFolder).entryList(QDir::Files, QDir::Name);
    return report;
}

bool StandInReport::writeTo(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "game=" << game << '\n';
    out << "switches=" << switches.join(QLatin1Char(' ')) << '\n';
    out << "working=" << workingFolder << '\n';
    out << "staging=" << stagingFolder << '\n';
    for (const QString& name : stagedFiles)
        out << "file=" << name << '\n';
    // Pushes the stream's buffered text into the file; commit() must come after it, since it
    // closes the file and puts it in place under its final name.
    out.flush();
    return file.commit();
}

QString describeSwitch(const QString& switchText)
{
    // "-d4" becomes "Video mode 4". A bare "-d" fails the length test, is not in the table either,
    // and ends as "unknown switch".
    if (switchText.startsWith(QLatin1String("-d")) && switchText.size() > 2)
        return QStringLiteral("Video mode %1").arg(switchText.mid(2));
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("-a"), QStringLiteral("FM address 388h")},
        {QStringLiteral("-n"), QStringLiteral("No Scanlines")},
        {QStringLiteral("-v"), QStringLiteral("Sync Vertical")},
        {QStringLiteral("-j"), QStringLiteral("Joystick")},
        {QStringLiteral("-f"), QStringLiteral("Frame Skip")},
        {QStringLiteral("-r"), QStringLiteral("Rotate Screen")},
        {QStringLiteral("-s"), QStringLiteral("No Sound")},
    };
    for (const auto& [text, name] : names) {
        if (switchText == text)
            return name;
    }
    return QStringLiteral("unknown switch");
}

StandInWindow::StandInWindow(const StandInReport& report, int seconds, QWidget* parent)
    : QWidget(parent)
    , secondsLeft_(seconds)
{
    setObjectName(QStringLiteral("StandInWindow"));
    const QString shownGame = report.game.isEmpty() ? QStringLiteral("(no game given)") : report.game;
    setWindowTitle(QStringLiteral("RAGE stand-in - %1").arg(shownGame));
    setMinimumSize(420, 320);

    QPalette palette;
    palette.setColor(QPalette::Window, QColor(10, 15, 99));
    palette.setColor(QPalette::WindowText, QColor(255, 242, 138));
    palette.setColor(QPalette::Base, QColor(0, 192, 192));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(shownGame.toUpper(), this);
    title->setObjectName(QStringLiteral("Game"));
    QFont titleFont = font();
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    QStringList switchLines;
    // The two-argument arg() fills both places in one pass, so a "%2" inside a switch stays as
    // typed.
    for (const QString& s : report.switches)
        switchLines << QStringLiteral("%1  %2").arg(s, describeSwitch(s));
    auto* switches = new QLabel(switchLines.isEmpty() ? QStringLiteral("Switches: none (the emulator's defaults)")
                                                      : QStringLiteral("Switches:\n") + switchLines.join('\n'),
                                this);
    switches->setObjectName(QStringLiteral("Switches"));
    layout->addWidget(switches);

    const QString stagingText = report.stagingFolder.isEmpty()
                                    ? QStringLiteral("No staging folder %1 in %2")
                                          .arg(report.game.toUpper(), QDir::toNativeSeparators(report.workingFolder))
                                    : QStringLiteral("Files staged in %1:")
                                          .arg(QDir::toNativeSeparators(report.stagingFolder));
    auto* stagingLabel = new QLabel(stagingText, this);
    stagingLabel->setWordWrap(true);
    layout->addWidget(stagingLabel);

    auto* files = new QListWidget(this);
    files->setObjectName(QStringLiteral("StagedFiles"));
    // The window itself takes the keys: any key closes it, so the list must not eat them.
    files->setFocusPolicy(Qt::NoFocus);
    files->addItems(report.stagedFiles);
    // With no staging folder the list stays blank, because the label above already says so.
    if (report.stagedFiles.isEmpty() && !report.stagingFolder.isEmpty())
        files->addItem(QStringLiteral("(empty)"));
    layout->addWidget(files, 1);

    countdown_ = new QLabel(this);
    countdown_->setAlignment(Qt::AlignCenter);
    layout->addWidget(countdown_);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &StandInWindow::tick);
    timer_->start();
    setFocusPolicy(Qt::StrongFocus);
    // tick() counts down before it shows the number, so one is added first: 6 becomes 7, the call
    // below shows 6 at once, and the window closes six seconds later. countdown_ must exist by
    // then.
    secondsLeft_ += 1;
    tick();
}

void StandInWindow::tick()
{
    --secondsLeft_;
    // close() hides the window but does not stop the timer; testing for <= 0 makes a later tick
    // just close it again.
    if (secondsLeft_ <= 0) {
        close();
        return;
    }
    countdown_->setText(QStringLiteral("Press any key to return to the front end (closing in %1 s)").arg(secondsLeft_));
}

void StandInWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    close();
}

void StandInWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    close();
}
