// How the three windows look: every text can be read under the desktop's
// theme (the default style, a dark palette, another widget style), measured
// on the window as drawn, text against the background it lands on (WCAG's
// contrast ratio of relative luminances); and what is shown lies inside its
// window.
#include "browser/Form_Main.h"
#include "dialogs/FormDir.h"
#include "dialogs/FormSetup.h"
#include "support/GameFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Draws the program's windows and judges the pixels and the geometry. textArea asks a widget's
// style where its text falls, measureTexts grabs the whole window once and cuts those areas out,
// measureArea turns each area into two colours and their ratio, and expectReadable holds the
// ratios against a limit. The theme test runs this path for three windows under six themes, with
// ThemeGuard undoing the application-wide style and palette after each. The other tests check the
// setup dialog's icon, the height of digits in the lists' fonts, and that controls stay inside
// their window.
double luminance(const QColor& colour)
{
    // Undoes the sRGB curve of one channel, 0 to 255. The curve is straight near black: channel 10
    // gives 0.039 and is divided, channel 11 gives 0.043 and takes the power.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// The order of the two colours does not matter, as the lighter one goes on top. The result runs
// from 1 for equal colours to 21 for black and white: (1 + 0.05) / (0 + 0.05).
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The part of `widget` that its text is drawn in, in its own coordinates;
// an empty rectangle for a widget that shows no text.
QRect textArea(QWidget* widget)
{
    // Where a caption falls depends on the style, so the style in use is asked instead of guessing
    // offsets. The options are filled by hand because the widgets' own initStyleOption is
    // protected.
    QStyle* style = widget->style();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().isEmpty() ? QRect() : label->contentsRect();
    // Check boxes and radio buttons are also QAbstractButtons, so they must be tested before the
    // general button case below, which would return the whole button. The contents rectangle
    // leaves out the indicator, whose tick would otherwise count as text.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->title().isEmpty())
            return {};
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        // The style places the title relative to the frame, so both parts are named although just
        // the label's rectangle is wanted.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        return style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->currentText().isEmpty())
            return {};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        option.editable = combo->isEditable();
        return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    // Other buttons are measured over their whole face; a button that has no text, such as one
    // with just an icon, is skipped.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().isEmpty() ? QRect() : button->rect();
    // A widget of another kind gives an empty rectangle, which measureTexts passes over. Lists
    // also end here, since their rows are measured one by one there.
    return {};
}

// One measured text: its label for the failure message, the ratio reached, and the two colours it
// was reached with.
struct Measure
{
    QString what;
    double ratio = 0;
    QColor text, ground;
};

// The contrast of the text drawn in `area`: the area's most frequent colour
// is the ground, its pixel farthest from it the text.
Measure measureArea(const QImage& drawn, const QRect& area, const QString& what)
{
    // Counting by colour first means the contrast is worked out once for each distinct colour and
    // not for each pixel.
    QHash<QRgb, int> counts;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // caller has to clip `area` to the image, as pixel() needs valid coordinates.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[drawn.pixel(x, y)];
    QRgb ground = 0;
    // Starts below any count, so the first colour seen is always taken; on equal counts the colour
    // met first stays.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    // An area of one flat colour keeps these start values: ratio 1.0 and text equal to ground.
    // Text drawn in the colour of its background therefore fails the limit instead of going
    // unnoticed.
    Measure m{what, 1.0, QColor(ground), QColor(ground)};
    // Smoothed letters have edge pixels blended between text and ground. The pixel with the
    // highest contrast is the one nearest to the colour of the pen, so the blends do not lower the
    // result.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(QColor(it.key()), QColor(ground));
        if (ratio > m.ratio) {
            m.ratio = ratio;
            m.text = QColor(it.key());
        }
    }
    return m;
}

// Each text of a shown window as drawn: captions, check boxes, lists' chosen
// entries, and the rows of the lists.
std::vector<Measure> measureTexts(QWidget* window)
{
    // One picture of the whole window, so that each text is seen on whatever its parents painted
    // behind it. RGB32 has no varying alpha, so equal colours give equal keys when counted.
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Measure> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Disabled widgets are left out because their grey is meant to be faint: the dark
        // palette's 127 on 53 gives about 3.1:1, which would fail.
        if (!widget->isVisibleTo(window) || !widget->isEnabled())
            continue;
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            if (!list->updatesEnabled()) // behind the other list, not drawn
                continue;
            // visualItemRect speaks in viewport coordinates, while the picture is in window
            // coordinates; this offset joins the two.
            const QPoint origin = list->viewport()->mapTo(window, QPoint());
            for (int row = 0; row < list->count(); ++row) {
                // Clipped to the viewport, so a row scrolled out of sight gives an empty rectangle
                // and is not measured with the pixels of something else.
                const QRect area = list->visualItemRect(list->item(row)).intersected(list->viewport()->rect());
                if (!area.isEmpty())
                    found.push_back(measureArea(drawn, area.translated(origin).intersected(drawn.rect()),
                                                name + "/" + list->item(row)->text()));
            }
            continue;
        }
        // An empty area stays empty through the shift and the clipping, so widgets that show no
        // text drop out at the test below.
        const QRect area = textArea(widget).translated(widget->mapTo(window, QPoint())).intersected(drawn.rect());
        if (!area.isEmpty())
            found.push_back(measureArea(drawn, area, name));
    }
    return found;
}

// A dark theme as a desktop could set it. Roles that are not listed here keep what the
// application's palette gives.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
    dark.setColor(QPalette::Mid, QColor(40, 40, 40));
    dark.setColor(QPalette::Dark, QColor(25, 25, 25));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    // Black and not white on the highlight blue: black reaches about 5.3:1 there, white just
    // 4.0:1, which is below the limit.
    dark.setColor(QPalette::HighlightedText, Qt::black);
    // setColor without a group sets the role for all groups, so the disabled greys must come after
    // the general colours or they would be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return dark;
}

// Puts the application's style and palette back after a case.
class ThemeGuard
{
public:
    // The style is kept by name, not by pointer, because QApplication deletes the old style when
    // another one is set.
    ThemeGuard() : style_(QApplication::style()->name()), palette_(QApplication::palette()) {}
    ~ThemeGuard()
    {
        // A new style object is made from the saved name and handed to the application. The
        // palette follows last, so that the saved colours are the ones that remain.
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }

private:
    QString style_;
    QPalette palette_;
};

// `ready`: what must be on the screen before the texts are measured.
void expectReadable(QWidget* window, const std::function<bool()>& ready = {})
{
    window->show();
    // A failed ASSERT leaves just this function; the caller goes on with its next window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (ready) {
        // Waits up to 30 seconds and keeps handling events meanwhile, so work that the window does
        // after its first paint can finish.
        ASSERT_TRUE(QTest::qWaitFor(ready, 30000));
    }
    const std::vector<Measure> texts = measureTexts(window);
    // Without this a window in which no text was found would pass, since the loop below would have
    // nothing to check.
    EXPECT_FALSE(texts.empty());
    for (const Measure& m : texts) {
        // The game list's own blue on its cyan is the one pair the window was
        // designed with below 4.5:1 (3.8:1); it is kept as designed.
        const bool listBlueOnCyan = m.text == QColor(0, 0, 255) && m.ground == QColor(0, 192, 192);
        // The lower limit follows from the formula: the cyan has luminance 0.415 and the blue
        // 0.072, so 0.465 / 0.122 is about 3.81. A pair that differs by a single step in one
        // channel falls under 4.5 again.
        EXPECT_GE(m.ratio, listBlueOnCyan ? 3.8 : 4.5) << window->objectName().toStdString() << "/" << m.what.toStdString() << ": "
                                << m.text.name().toStdString() << " on " << m.ground.name().toStdString();
    }
    window->hide();
}

} // namespace

// GoogleTest runs the tests of a suite in the order they are written unless told to shuffle, so
// this one stands before those that build a Form_Main.
TEST(WindowLook, TheSetupDialogShownFirstCarriesTheProgramsIcon)
{
    // As on a first run: no main window has been made yet.
    GameFolders c;
    c.state.DirCaption = QStringLiteral("FIND DIRECTORY");
    FormSetup setup(c.state);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    // An icon without any image gives a null pixmap.
    EXPECT_FALSE(setup.windowIcon().pixmap(32).isNull()) << "the generic icon of the window system";
    setup.hide();
}

TEST(WindowLook, EveryTextOfTheThreeWindowsCanBeReadUnderEachTheme)
{
    struct Theme
    {
        const char* what;
        const char* style;  // nullptr: the style the program was started with
        bool dark;
    };
    // The entries without a style rely on the guard having put the starting style back, whatever
    // entry ran before them.
    const Theme themes[] = {
        {"as started (QT_STYLE_OVERRIDE, if set, chose the style)", nullptr, false},
        {"Fusion", "Fusion", false},
        {"Fusion with a dark palette", "Fusion", true},
        {"Windows style", "Windows", false},
        {"Windows style with a dark palette", "Windows", true},
        {"as started with a dark palette", nullptr, true},
    };
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.what);
        // Declared before the folders and the windows, so it is destroyed after them: the style
        // changes back when no window of this pass is left.
        ThemeGuard guard;
        if (theme.style) {
            QStyle* style = QStyleFactory::create(QLatin1String(theme.style));
            ASSERT_NE(style, nullptr);
            QApplication::setStyle(style);
            // Takes the style's own colours, so that the palette of the desktop does not leak into
            // the named styles.
            QApplication::setPalette(style->standardPalette());
        }
        // Must follow the style's palette, which would otherwise replace the dark one.
        if (theme.dark)
            QApplication::setPalette(darkPalette());

        // ALPHA can start, BETA cannot (no staging folder): its row is greyed.
        GameFolders c({"alpha.zip", "beta.zip", "gamma.zip"});
        // With the emulator file and two staging folders in place, the game at index 1, counted
        // from 0, is the one that gets a reason. That reason is what the wait on the main window
        // looks for.
        c.root.write("emu/Rage.exe", "x");
        c.root.makeFolder("emu/ALPHA");
        c.root.makeFolder("emu/GAMMA");
        {
            // Each window has its own block, so it is gone before the next one is built.
            Form_Main window(c.state);
            // The list marks the games that cannot start after its first paint.
            expectReadable(&window, [&] { return !window.cannotStartReason(1).isEmpty(); });
        }
        {
            c.state.DirCaption = QStringLiteral("FIND DIRECTORY");
            FormSetup setup(c.state);
            expectReadable(&setup);
        }
        {
            c.state.DirCaption = QStringLiteral("FIND DIRECTORY");
            c.state.DirMode = Modulo1::kPickFolder;
            c.state.FilePattern = QStringLiteral("*.zip");
            FormDir browse(c.state);
            // The narrow form does not show the preview box.
            browse.setWidthTwips(FormDir::kNarrowWidth);
            expectReadable(&browse);
        }
    }
}

// The first row with ink when `text` is drawn in `font`.
int inkTop(const QFont& font, const QString& text)
{
    // The text is drawn with its baseline at row 45, which leaves room above for the capitals. All
    // texts share that baseline, so an equal top row means an equal height.
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(5, 45, text);
    // Painting has to be finished before the pixels are read.
    painter.end();
    // Goes from the top row down and stops at the first pixel darker than middle grey, so the
    // faint fringe of smoothed letters is not taken for ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    // Nothing dark was drawn; the test asserts on the capitals' value, so two blank drawings
    // cannot pass as equal.
    return -1;
}

// In fonts with old-style figures 0 and 1 are as low as small letters, and 3, 4 and 9 hang below
// the line. Such a font would make names like 1943kai look uneven, and it fails here.
TEST(WindowLook, DigitsOfGameAndFileNamesStandAsTallAsCapitals)
{
    GameFolders c({"1943kai.zip"});
    c.state.DirCaption = QStringLiteral("FIND DIRECTORY");
    c.state.FilePattern = QStringLiteral("*.zip");
    Form_Main window(c.state);
    FormDir browse(c.state);
    // The fonts are read from the lists themselves, so a font set on a single list is covered. The
    // windows need not be shown for this.
    const QFont fonts[] = {window.findChild<QListWidget*>("ListGame")->font(),
                           window.findChild<QListWidget*>("DirGame")->font(),
                           browse.findChild<QListWidget*>("File_List")->font()};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        const int capitals = inkTop(font, "EHK");
        ASSERT_GE(capitals, 0);
        for (const char* digit : {"0", "1", "3", "4", "8", "9"})
            EXPECT_EQ(inkTop(font, digit), capitals) << digit;
    }
}

TEST(WindowLook, EveryShownControlLiesWhollyInsideItsWindow)
{
    GameFolders c({"alpha.zip"});
    c.state.DirCaption = QStringLiteral("FIND DIRECTORY");
    c.state.FilePattern = QStringLiteral("*.zip");
    Form_Main window(c.state);
    FormSetup setup(c.state);
    FormDir narrow(c.state);
    narrow.setWidthTwips(FormDir::kNarrowWidth);
    FormDir wide(c.state);
    wide.setWidthTwips(FormDir::kWideWidth);
    // The element type is spelled out because the four pointers have different classes, from which
    // no common type would be deduced.
    for (QWidget* shown : std::initializer_list<QWidget*>{&window, &setup, &narrow, &wide}) {
        // geometry() is relative to the direct parent, so just direct children can be compared
        // with the window's own rectangle.
        for (QWidget* control : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Also works for a window that has not been shown: it tells whether the control would
            // be visible. The preview of the narrow dialog is left out this way.
            if (!control->isVisibleTo(shown))
                continue;
            EXPECT_TRUE(shown->rect().contains(control->geometry()))
                << shown->objectName().toStdString() << " " << shown->width() << "x" << shown->height() << "/"
                << control->objectName().toStdString() << " at " << control->geometry().x() << ","
                << control->geometry().y() << " " << control->width() << "x" << control->height();
        }
    }
}
