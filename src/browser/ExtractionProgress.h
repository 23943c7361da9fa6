#pragma once
// What the main window shows while a game's archive is extracted: after
// half a second, a small box with the game's name, a progress bar and a
// Cancel button; and, for the whole extraction, PLAY, the mode switch and
// the buttons that open dialogs locked. The extraction runs on its own
// thread; this object only shows what GameLauncher reports.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class GameLauncher;
class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

class ExtractionProgress : public QObject
{
    Q_OBJECT
public:
    // `locked` are the controls of `window` that are not usable meanwhile.
    ExtractionProgress(GameLauncher& launcher, QWidget& window, std::vector<QWidget*> locked);

    static constexpr int kShowAfterMs = 500;

private:
    void started(const QString& game);
    void progressed(double fraction);
    void finished();
    void showBox();

    GameLauncher& launcher_;
    QWidget& window_;
    std::vector<QWidget*> locked_;
    std::vector<QPointer<QWidget>> lockedNow_; // those that were enabled when it began
    QTimer showTimer_;
    QString game_;
    QDialog* box_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
