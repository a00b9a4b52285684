// Text colours given once follow every later palette change: a switch of the application's scheme, a
// window of its own palette, a replaced colour and a field's placeholder.
#include "views/style/following_text_color.h"
#include "views/style/app_palette.h"
#include "views/style/symbol_icons.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace following_text_color_test {

namespace {

// Gives widgets a text colour or a symbol once, then switches palettes and checks that what they
// show matches the colour for the new scheme. The application's palette is shared by the whole
// process, so the fixture starts each test in the light scheme and puts the earlier palette back
// afterwards. Changes to the application's palette are followed by a turn of the event loop before
// the checks, while changes to the window itself are checked straight away.
class FollowingTextColorTest : public ::testing::Test {
protected:
    // The palette is saved in the initializer list, before the body replaces it.
    FollowingTextColorTest() : m_saved(QApplication::palette()) {
        QApplication::setPalette(appPalette(ColorScheme::light));
    }
    ~FollowingTextColorTest() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_F(FollowingTextColorTest, TheColourFollowsTheSchemeOfThePalette) {
    QWidget window;
    auto* muted = new QLabel(QStringLiteral("Fill strength"), &window);
    auto* red = new QLabel(QStringLiteral("No service"), &window);
    auto* field = new QLineEdit(&window);
    followTextColor(muted, TextTone::muted);
    followTextColor(red, NamedColor::systemRed);
    followPlaceholderColor(field, TextTone::faint);
    // Compares all three widgets with the colours for `scheme`. The line edit is checked in two
    // roles, because only its placeholder was given a colour and its typed text must go on using
    // the palette's own.
    const auto expectScheme = [&](ColorScheme scheme, const char* when) {
        EXPECT_EQ(muted->palette().color(QPalette::WindowText), mutedTextColor(scheme)) << when;
        EXPECT_EQ(red->palette().color(QPalette::WindowText), namedColor(NamedColor::systemRed, scheme))
            << when;
        EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), faintTextColor(scheme)) << when;
        EXPECT_EQ(field->palette().color(QPalette::Text), appPalette(scheme).color(QPalette::Text))
            << "a field's own text keeps the palette's";
    };
    expectScheme(ColorScheme::light, "at once");

    QApplication::setPalette(appPalette(ColorScheme::dark));
    QCoreApplication::processEvents();  // the change reaches the widgets on the next turn
    expectScheme(ColorScheme::dark, "after the application turned dark");
    QApplication::setPalette(appPalette(ColorScheme::light));
    QCoreApplication::processEvents();
    expectScheme(ColorScheme::light, "and back");

    // The application stays light here, so the colours must come from the palette the widgets
    // inherit from their window and not from the application's. A widget passes its palette on to
    // its children at once, so no turn of the event loop is needed.
    window.setPalette(appPalette(ColorScheme::dark));  // a window that keeps the desktop's look
    expectScheme(ColorScheme::dark, "in a dark window");

    // Called while the window is dark, the new tone must show at once and also survive the change
    // back to light. If the earlier tone were still followed, that change would bring the muted
    // colour back.
    followTextColor(muted, TextTone::faint);
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), faintTextColor(ColorScheme::dark))
        << "a later call replaces the colour";
    window.setPalette(appPalette(ColorScheme::light));
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), faintTextColor(ColorScheme::light));
}

// A followed symbol, as a label's picture or a button's icon, is drawn again in the colour for the new
// scheme, the same as the symbol drawn afresh in it; one that turns points the other way right to left.
TEST_F(FollowingTextColorTest, ASymbolIsDrawnAgainInTheColourOfTheNewLook) {
    QWidget window;
    auto* muted = new QLabel(&window);
    auto* orange = new QLabel(&window);
    auto* arrow = new QLabel(&window);
    auto* button = new QToolButton(&window);
    showFollowingSymbol(muted, QStringLiteral("at"), 11, TextTone::muted);
    showFollowingSymbol(orange, QStringLiteral("exclamationmark.triangle.fill"), 15,
                        NamedColor::systemOrange);
    showFollowingSymbol(arrow, QStringLiteral("arrow.right"), 11, TextTone::muted,
                        SymbolTurn::withLayoutDirection);
    showFollowingSymbol(button, QStringLiteral("trash"), 18, NamedColor::systemRed);
    // One widget to check: `picture` reads what it shows at the moment of the call, and `fresh`
    // draws what it should show for a scheme and direction. Both are functions because the same
    // rows are checked again after every change.
    struct Shown {
        const char* name;
        std::function<QImage()> picture;
        std::function<QImage(ColorScheme, Qt::LayoutDirection)> fresh;
    };
    // Makes the `fresh` function for a symbol that does not turn, so the direction is ignored. The
    // inner lambda captures by value because it outlives this call.
    const auto drawn = [](const char* symbol, int size, std::function<QColor(ColorScheme)> color) {
        return [=](ColorScheme scheme, Qt::LayoutDirection) {
            return symbolPixmap(QString::fromLatin1(symbol), size, color(scheme)).toImage();
        };
    };
    const QList<Shown> shown{
        {"muted label", [muted] { return muted->pixmap().toImage(); },
         drawn("at", 11, [](ColorScheme scheme) { return mutedTextColor(scheme); })},
        {"orange label", [orange] { return orange->pixmap().toImage(); },
         drawn("exclamationmark.triangle.fill", 15,
               [](ColorScheme scheme) { return namedColor(NamedColor::systemOrange, scheme); })},
        {"turning arrow", [arrow] { return arrow->pixmap().toImage(); },
         [](ColorScheme scheme, Qt::LayoutDirection direction) {
             // The arrow's expected picture depends on the direction as well: the symbol's name is
             // chosen for it before drawing.
             return symbolPixmap(directionalSymbol(QStringLiteral("arrow.right"), direction), 11,
                                 mutedTextColor(scheme))
                 .toImage();
         }},
        {"button icon", [button] { return button->icon().pixmap(QSize(18, 18)).toImage(); },
         drawn("trash", 18, [](ColorScheme scheme) { return namedColor(NamedColor::systemRed, scheme); })},
    };
    const auto expectLook = [&](ColorScheme scheme, Qt::LayoutDirection direction, const char* when) {
        for (const Shown& item : shown) {
            EXPECT_EQ(item.picture(), item.fresh(scheme, direction)) << item.name << " " << when;
        }
    };
    expectLook(ColorScheme::light, Qt::LeftToRight, "at once");
    QApplication::setPalette(appPalette(ColorScheme::dark));
    QCoreApplication::processEvents();
    expectLook(ColorScheme::dark, Qt::LeftToRight, "after the application turned dark");
    // Only the direction changes, so the three symbols that do not turn must keep their pictures
    // while the arrow gets a new one.
    window.setLayoutDirection(Qt::RightToLeft);
    expectLook(ColorScheme::dark, Qt::RightToLeft, "right to left");
    // Both pictures are in the dark scheme's muted colour, so a difference can come only from the
    // arrow's shape. Without this check the test would also pass if directionalSymbol returned the
    // same name for both directions.
    EXPECT_NE(arrow->pixmap().toImage(),
              symbolPixmap(QStringLiteral("arrow.right"), 11, mutedTextColor(ColorScheme::dark)).toImage())
        << "the arrow turned";
    // The window is still right to left, so the recoloured arrow has to keep its turned shape.
    QApplication::setPalette(appPalette(ColorScheme::light));
    QCoreApplication::processEvents();
    expectLook(ColorScheme::light, Qt::RightToLeft, "and back to light");
}

}  // namespace

}  // namespace following_text_color_test
