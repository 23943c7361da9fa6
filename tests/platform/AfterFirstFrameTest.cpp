// Work put off until a window's first frame is on the screen: not before the
// window is exposed, after the frame that exposure paints, never for a
// widget that is gone.
#include "platform/AfterFirstFrame.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(AfterFirstFrame, WaitsForTheExposureAndRunsAfterItsFrame)
{
    CountingWidget widget;
    widget.resize(80, 40);
    widget.winId(); // a window of the window system, not shown yet
    int paintsWhenRun = -1;
    AfterFirstFrame::run(&widget, [&] { paintsWhenRun = widget.paints; });
    QTest::qWait(30);
    EXPECT_EQ(paintsWhenRun, -1) << "ran before the window was exposed";

    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsWhenRun >= 0; }, 5000));
    EXPECT_GE(paintsWhenRun, 1) << "ran before the exposed frame was painted";
}

TEST(AfterFirstFrame, OnAnExposedWindowRunsOnceTheCurrentEventIsOver)
{
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    int runs = 0;
    AfterFirstFrame::run(&widget, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, NothingRunsForAWidgetGoneBeforeItsFrame)
{
    int runs = 0;
    for (const bool shownFirst : {false, true}) {
        auto widget = std::make_unique<QWidget>();
        if (shownFirst) {
            widget->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        } else {
            widget->winId();
        }
        AfterFirstFrame::run(widget.get(), [&] { ++runs; });
        widget.reset();
        QTest::qWait(20);
    }
    EXPECT_EQ(runs, 0);
}
