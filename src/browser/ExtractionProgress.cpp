/*
 * Turns GameLauncher's extraction signals into locked controls and a delayed progress box. The
 * start signal locks the controls and starts a single-shot timer, whose timeout shows the box; the
 * finish signal stops the timer, hides the box and unlocks. The box is built once and reused, so
 * bar_ stays null until an extraction outlasts the delay.
 */
#include "browser/ExtractionProgress.h"

#include "launch/GameLauncher.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The bar counts in whole steps: a fraction of 0.4567 becomes 456 of 1000.
constexpr int kBarSteps = 1000;
} // namespace

ExtractionProgress::ExtractionProgress(GameLauncher& launcher, QWidget& window, std::vector<QWidget*> locked)
    : QObject(&window), launcher_(launcher), window_(window), locked_(std::move(locked))
{
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kShowAfterMs);
    connect(&showTimer_, &QTimer::timeout, this, &ExtractionProgress::showBox);
    connect(&launcher_, &GameLauncher::extractionStarted, this, &ExtractionProgress::started);
    connect(&launcher_, &GameLauncher::extractionProgressed, this, &ExtractionProgress::progressed);
    connect(&launcher_, &GameLauncher::extractionFinished, this, &ExtractionProgress::finished);
}

void ExtractionProgress::started(const QString& game)
{
    game_ = game;
    lockedNow_.clear();
    for (QWidget* control : locked_) {
        // Controls already disabled are not recorded, so finished() leaves them disabled. Null
        // entries are skipped.
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            lockedNow_.emplace_back(control);
        }
    }
    // A reused bar still holds the last extraction's value.
    if (bar_)
        bar_->setValue(0);
    showTimer_.start();
}

void ExtractionProgress::progressed(double fraction)
{
    if (bar_)
        bar_->setValue(static_cast<int>(fraction * kBarSteps));
}

void ExtractionProgress::finished()
{
    // Without this, a short extraction's timer would still fire after its end.
    showTimer_.stop();
    if (box_)
        box_->hide();
    for (const QPointer<QWidget>& control : lockedNow_) {
        // The QPointer is null if the control was destroyed meanwhile.
        if (control)
            control->setEnabled(true);
    }
    lockedNow_.clear();
}

void ExtractionProgress::showBox()
{
    // The timer fires once per start, so a window hidden at this moment gets no box for this
    // extraction.
    if (!launcher_.isExtracting() || !window_.isVisible())
        return;
    if (!box_) {
        // Not modal: EXIT stays usable, and asks.
        box_ = new QDialog(&window_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        box_->setObjectName(QStringLiteral("ExtractionProgress"));
        box_->setWindowTitle(QStringLiteral("MARQUEE"));
        box_->setModal(false);
        auto* layout = new QVBoxLayout(box_);
        label_ = new QLabel(box_);
        bar_ = new QProgressBar(box_);
        bar_->setRange(0, kBarSteps);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), box_);
        cancel->setObjectName(QStringLiteral("CancelExtraction"));
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        connect(cancel, &QPushButton::clicked, &launcher_, &GameLauncher::cancelExtraction);
        // Escape or the window system's close: cancel too, never a silent hide.
        connect(box_, &QDialog::rejected, &launcher_, &GameLauncher::cancelExtraction);
    }
    // Set on every showing, as the reused box may carry the previous game's name.
    label_->setText(QStringLiteral("Extracting %1 …").arg(game_));
    box_->show();
}
