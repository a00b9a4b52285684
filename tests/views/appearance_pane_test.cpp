// The appearance settings offscreen: the window background's layers by pixel probes, the cards, the
// templates group, the travel box, the pane's background controls and the stock media picker.
#include "views/appearance/appearance_pane.h"
#include "support/patience.h"

#include "logic/app_theme.h"
#include "services/stock_image_service.h"
#include "state/behaviour_fakes.h"
#include "support/fake_loop_player.h"
#include "support/fake_stock_media.h"
#include "support/locale_scopes.h"
#include "support/temp_home.h"
#include "views/appearance/adaptive_grid_layout.h"
#include "views/appearance/appearance_cards.h"
#include "views/appearance/appearance_groups.h"
#include "views/appearance/stock_image_picker.h"
#include "views/appearance/stock_picker_sheet.h"
#include "views/background/looping_video_view.h"
#include "views/background/window_background.h"
#include "views/remote_thumbnail.h"
#include "views/segmented_picker.h"
#include "views/style/app_font.h"
#include "views/style/app_palette.h"
#include "views/style/app_style.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace appearance_pane_test {

namespace {

// Common ground for the pane, its parts and the window background. Members are built in the order
// they are declared, so the temporary home and the fake players exist before makeState runs, and
// they are destroyed only after the state is gone.
class AppearanceViews : public BehaviourFixture {
protected:
    TempHome m_home;
    FakeLoopPlayers m_players;
    std::unique_ptr<AppState> m_state = makeState();

    // Grabbing paints the widget at once, so a test can change the state and probe the result
    // without running the event loop. Only the middle pixel is read, which keeps borders and
    // rounded corners out of the comparison.
    static QColor centre(QWidget& widget) {
        return widget.grab().toImage().pixelColor(widget.width() / 2, widget.height() / 2);
    }
    // Allows a difference of 3 in each channel for rounding while blending and scaling: 252
    // matches 255, 251 does not. Alpha is not compared.
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    }
    // Picks the first theme with all three optional colours set, because the tests dereference
    // them without checking. ADD_FAILURE is used since a fatal assertion cannot stand in a
    // function that returns a value.
    static AppTheme themeWithBackground() {
        for (const AppTheme& theme : builtInThemes()) {
            if (theme.background && theme.accent && theme.surface) {
                return theme;
            }
        }
        ADD_FAILURE() << "no theme with colours";
        return {};
    }
    // One flat colour, so the probe gives the same answer however the picture is scaled or
    // cropped.
    static QImage picture(const QColor& color) {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }
};

// Walks one background through its states and probes the same pixel after each: theme colour,
// picture, veil, video before and after its first frame, failed video, and the picture again. Each
// step builds on the state left by the one before.
TEST_F(AppearanceViews, WindowBackgroundLayersVideoOverImageUnderTheVeil) {
    const AppTheme theme = themeWithBackground();
    m_state->themeId = theme.id;
    QWidget column;
    column.resize(200, 120);
    WindowBackground background(*m_state, &column);
    column.show();
    ASSERT_EQ(background.size(), column.size());
    EXPECT_TRUE(near(centre(background), *theme.background)) << "the theme's colour alone";

    m_state->backgroundImage = picture(Qt::red);
    // Dim is the strength of the veil in the theme's colour: 0.0 leaves the picture pure red, 1.0
    // hides it completely. Setting it to one of these ends makes each expected colour exact.
    m_state->backgroundDim = 0.0;
    EXPECT_TRUE(near(centre(background), Qt::red));
    m_state->backgroundDim = 1.0;
    EXPECT_TRUE(near(centre(background), *theme.background)) << "a full veil covers the picture";

    m_state->backgroundDim = 0.0;
    m_state->backgroundVideoPath = QStringLiteral("auto-1.mp4");
    // The state holds only a file name; the path handed to the player shows that it is resolved
    // inside the backgrounds folder.
    ASSERT_EQ(m_players.loads.size(), 1);
    EXPECT_TRUE(m_players.loads.first().path().endsWith("/backgrounds/auto-1.mp4"));
    EXPECT_TRUE(near(centre(background), *theme.background))
        << "before the first frame: the base colour, not the picture";
    m_players.players.last()->showFrame(Qt::green);
    EXPECT_TRUE(near(centre(background), Qt::green));
    m_state->backgroundDim = 1.0;
    EXPECT_TRUE(near(centre(background), *theme.background));

    m_state->backgroundDim = 0.0;
    // The failure comes after a green frame was shown, so this also checks that the last frame
    // does not stay on screen.
    m_players.players.last()->fail();
    EXPECT_TRUE(near(centre(background), *theme.background))
        << "a video that cannot play shows the base colour";

    // The red picture was never removed from the state, so it reappears as soon as the video no
    // longer covers it.
    m_state->backgroundVideoPath = QString();  // an empty name is no video
    EXPECT_TRUE(near(centre(background), Qt::red));
    EXPECT_GE(m_players.stops, 1);
}

// Uses the pixmap's cache key as a witness: the key stays the same while the same scaled pixmap is
// kept, and a newly scaled one has another key.
TEST_F(AppearanceViews, WindowBackgroundScalesThePictureOncePerPictureAndSize) {
    QWidget column;
    column.resize(200, 120);
    WindowBackground background(*m_state, &column);
    column.show();
    m_state->backgroundDim = 0.0;
    m_state->backgroundImage = picture(Qt::red);
    EXPECT_TRUE(near(centre(background), Qt::red));
    const qint64 first = background.scaledPicture().cacheKey();

    m_state->backgroundDim = 0.5;  // a repaint with the same picture and size
    // Grabbed only to force a paint; the colour is not needed.
    centre(background);
    EXPECT_EQ(background.scaledPicture().cacheKey(), first);

    m_state->backgroundDim = 0.0;
    // From 200 by 120 to 300 by 90 changes the proportions as well as the size. The scaled picture
    // must match the new size exactly, measured in device-independent units so that the screen's
    // pixel ratio does not matter.
    column.resize(300, 90);
    EXPECT_TRUE(near(centre(background), Qt::red));
    EXPECT_NE(background.scaledPicture().cacheKey(), first);
    EXPECT_EQ(background.scaledPicture().deviceIndependentSize(), QSizeF(300, 90));

    m_state->backgroundImage = picture(Qt::blue);
    EXPECT_TRUE(near(centre(background), Qt::blue)) << "a new picture is scaled anew";
}

// Follows the number of loads: none while hidden, one after the first show, still one when the
// same address is set again, and two after hiding and showing.
TEST_F(AppearanceViews, LoopingVideoKeepsItsAddressAndStopsWhenHidden) {
    LoopingVideoView view;
    view.resize(80, 40);
    view.setUrl(QUrl("https://cdn.pixabay.com/a.mp4"));
    EXPECT_TRUE(m_players.loads.isEmpty()) << "nothing plays before it is shown";
    view.show();
    view.setUrl(QUrl("https://cdn.pixabay.com/a.mp4"));
    EXPECT_EQ(m_players.loads.size(), 1) << "the same address does not reload";
    m_players.players.last()->showFrame(Qt::blue);
    EXPECT_TRUE(near(centre(view), Qt::blue)) << "a wide frame fills the view";
    // The count is taken just before hiding, so stops made earlier cannot satisfy the check.
    const int stops = m_players.stops;
    view.hide();
    EXPECT_GT(m_players.stops, stops);
    view.show();
    EXPECT_EQ(m_players.loads.size(), 2) << "shown again, it plays again";
}

TEST_F(AppearanceViews, ThemeCardDrawsItsColoursAndOnlyTheSecondBarInTheAccent) {
    const AppTheme theme = themeWithBackground();
    ThemeCard card(theme, true, [] {});
    // The card is never shown and has no layout to size it, so it gets its size by hand before the
    // grab and before barRect is asked for positions.
    card.resize(160, card.sizeHint().height());
    const QImage image = card.grab().toImage();
    // Bar 1, the second, is the accented one; bars 0, 2 and 3 must match the surface colour. For
    // bar 1 the check is that it differs from the surface by more than the tolerance of near.
    for (int bar = 0; bar < 4; ++bar) {
        const QPoint probe = card.barRect(bar).center().toPoint();
        const QColor expected = bar == 1 ? *theme.accent : *theme.surface;
        const QColor shown = image.pixelColor(probe);
        if (bar == 1) {
            EXPECT_FALSE(near(shown, *theme.surface)) << "bar 1";
        } else {
            EXPECT_TRUE(near(shown, expected)) << "bar " << bar;
        }
    }
    int clicks = 0;
    ThemeCard clickable(theme, false, [&clicks] { ++clicks; });
    clickable.resize(160, clickable.sizeHint().height());
    // With the card 160 wide, x = 80 is its middle.
    QTest::mouseClick(&clickable, Qt::LeftButton, {}, QPoint(80, 20));
    EXPECT_EQ(clicks, 1);
}

// Saves three templates, one without a picture and two that differ only in dim, then applies and
// deletes the first through its row's buttons.
TEST_F(AppearanceViews, TemplateRowsFollowTheLookAndTheirButtons) {
    InterfaceLanguage english("en");
    const AppTheme theme = themeWithBackground();
    m_state->themeId = theme.id;
    DesignTemplatesGroup group(*m_state);
    EXPECT_NE(group.findChild<QLabel*>("templatesEmpty"), nullptr);

    // A name of blanks counts as no name: the template is still saved, gets the numbered name
    // checked below as "Template 1", and the field is emptied.
    group.nameField().setText(QStringLiteral("  "));
    QTest::mouseClick(group.findChild<QPushButton*>("saveTemplate"), Qt::LeftButton);
    EXPECT_TRUE(group.nameField().text().isEmpty());
    m_state->backgroundImagePath = QStringLiteral("bg-1.png");
    m_state->backgroundDim = 0.2;
    m_state->saveDesignTemplate(QStringLiteral("With picture"));
    m_state->backgroundDim = 0.7;
    m_state->saveDesignTemplate(QStringLiteral("Same look, other dim"));
    // A row removed with deleteLater stays a child of the group until its deferred delete is
    // delivered. Without this step findChildren could count replaced rows beside the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<TemplateRow*> rows = group.findChildren<TemplateRow*>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0)->inUseLabel(), nullptr) << "saved without a picture, the path differs now";
    EXPECT_NE(rows.at(1)->inUseLabel(), nullptr);
    // Row 1 was saved with dim 0.2 and row 2 with 0.7, the current value. Both count as in use
    // because the rest of their look is the same.
    EXPECT_NE(rows.at(2)->inUseLabel(), nullptr) << "dim is not compared";
    EXPECT_FALSE(rows.at(0)->detailLabel().text().contains("Background image"));
    EXPECT_TRUE(rows.at(1)->detailLabel().text().contains("Background image"));
    EXPECT_EQ(m_state->designTemplates->at(0).name, "Template 1");

    // The first template has no picture, so applying it must clear the picture's path rather than
    // leave the present one in place.
    QTest::mouseClick(&rows.at(0)->applyButton(), Qt::LeftButton);
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The rows are looked up again because the pointers in the older list may no longer be valid
    // once the deferred deletes have run.
    const QList<TemplateRow*> after = group.findChildren<TemplateRow*>();
    ASSERT_EQ(after.size(), 3);
    EXPECT_NE(after.at(0)->inUseLabel(), nullptr);
    QTest::mouseClick(&after.at(0)->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(m_state->designTemplates->size(), 2);
}

TEST_F(AppearanceViews, TravelBoxShowsItsRowsOnlyWhenOnAndRefreshesOncePerTypeChange) {
    AutoBackgroundBox box(*m_state);
    box.show();
    auto* type = box.findChild<SegmentedPicker*>("travelType");
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->isVisible());

    m_state->travelModeEnabled = true;
    QCoreApplication::processEvents();
    EXPECT_TRUE(type->isVisible());
    // Switching travel mode on may record calls of its own; clearing the list leaves only those
    // caused by the type buttons.
    m_subsystems.calls.clear();
    type->button(1)->click();  // video
    type->button(1)->click();  // the same again: nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(m_state->travelModeMode.value(), "video");
    EXPECT_EQ(m_subsystems.calls.filter("refreshAutoBackground").size(), 1);

    m_subsystems.calls.clear();
    // The first click adds the taste and the second takes it away, so the list ends empty. Neither
    // change may ask for a new background.
    box.findChild<QPushButton*>("taste-ocean")->click();
    box.findChild<QPushButton*>("taste-ocean")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_state->travelTastes.value().isEmpty());
    EXPECT_TRUE(m_subsystems.calls.filter("refreshAutoBackground").isEmpty()) << "a look starts no refresh";
}

// Takes one pane through its background controls in order: nothing to delete, a picture, the
// sliders, delete, the file chooser and finally the theme cards. Later steps use the state left by
// earlier ones.
TEST_F(AppearanceViews, PaneShowsTheStrengthsOnlyWithABackgroundAndDeleteKeepsTheFiles) {
    InterfaceLanguage english("en");
    AppearancePane pane(*m_state);
    pane.resize(1000, 800);
    pane.show();
    EXPECT_FALSE(pane.deleteButton().isVisible());
    EXPECT_FALSE(pane.transparency().isVisible());

    m_state->backgroundImage = picture(Qt::red);
    EXPECT_TRUE(pane.deleteButton().isVisible());
    // The button's corner is mapped into the pane's coordinates, because its own geometry is
    // relative to its direct parent.
    const QRect deleteArea(pane.deleteButton().mapTo(&pane, QPoint(0, 0)), pane.deleteButton().size());
    EXPECT_TRUE(pane.rect().contains(deleteArea)) << "the background controls fit beside the theme cards";
    // Transparency runs opposite to dim: the slider's maximum writes dim 0.0 and reads 100%, its
    // minimum writes 0.9. The 55% shown at first therefore stands for a dim of 0.45.
    EXPECT_EQ(pane.transparency().valueText(), "55%");
    pane.transparency().slider().setValue(pane.transparency().slider().minimum());
    EXPECT_DOUBLE_EQ(m_state->backgroundDim.value(), 0.9);
    pane.transparency().slider().setValue(pane.transparency().slider().maximum());
    EXPECT_DOUBLE_EQ(m_state->backgroundDim.value(), 0.0);
    EXPECT_EQ(pane.transparency().valueText(), "100%");
    // A setting changed elsewhere shows at once, its percent cut (never rounded up to a full 100%).
    m_state->itemOpacity = 0.999;
    // 0.999 is 99.9 percent, which is cut to 99.
    EXPECT_EQ(pane.itemOpacity().valueText(), "99%");

    // Delete forgets the background but leaves the files: a saved look may still use the picture.
    const QString folder = AppState::backgroundsDirectory();
    for (const char* name : {"auto-2.mp4", "bg-1.png"}) {
        QFile file(folder + "/" + name);
        // Real files are made first, since the checks that they survive the delete would otherwise
        // have nothing to look for.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
    }
    m_state->backgroundVideoPath = QStringLiteral("auto-2.mp4");
    m_state->backgroundImagePath = QStringLiteral("bg-1.png");
    QTest::mouseClick(&pane.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    EXPECT_EQ(m_state->backgroundVideoPath.value(), std::nullopt);
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    // Gives work that was queued by the delete a chance to run before the files are looked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(folder + "/auto-2.mp4"));
    EXPECT_TRUE(QFile::exists(folder + "/bg-1.png"));

    // The open panel: cancelled nothing, a choice imported once.
    QStringList chosen;
    // The chooser is a static hook that stands in for the file dialog, which would otherwise wait
    // for a user. An empty optional means cancelled.
    AppearancePane::setImageChooser([](QWidget*) { return std::optional<QString>(); });
    QTest::mouseClick(pane.findChild<QPushButton*>("imageFile"), Qt::LeftButton);
    AppearancePane::setImageChooser([](QWidget*) { return std::optional<QString>("/pictures/sea.jpg"); });
    QTest::mouseClick(pane.findChild<QPushButton*>("imageFile"), Qt::LeftButton);
    // The hook belongs to the class, not to this pane, so it is cleared before other tests make
    // panes.
    AppearancePane::setImageChooser({});
    // Comparing the whole list checks both halves at once: the cancelled choice added no call, and
    // the accepted one added exactly one.
    EXPECT_EQ(m_subsystems.calls.filter("importBackgroundImage"),
              QStringList{"importBackgroundImage /pictures/sea.jpg"});

    // Every theme has one card; a click writes the theme.
    const QList<ThemeCard*> cards = pane.findChildren<ThemeCard*>();
    EXPECT_EQ(cards.size(), builtInThemes().size());
    cards.last()->click();
    EXPECT_EQ(m_state->themeId.value(), cards.last()->theme().id);
}

// A theme card's name is shown whole: the grid takes fewer, wider columns rather than cutting a long name
// ("Tokyo Ni…", "GitHub Li…" in English at the settings window's width).
TEST_F(AppearanceViews, ThemeCardsAreNeverNarrowerThanTheirNames) {
    QWidget grid;
    auto* layout = new AdaptiveGridLayout(118, 10, 10, &grid);
    QList<ThemeCard*> cards;
    // A copy of the first five themes, so the long name set below does not touch the built-in
    // list.
    QList<AppTheme> themes = builtInThemes().mid(0, 5);
    ASSERT_FALSE(themes.isEmpty());
    themes[0].name = QStringLiteral("Solarized Light Contrast");  // longer than any built-in name
    for (const AppTheme& theme : themes) {
        cards.append(new ThemeCard(
            theme, theme.id == themes[1].id, [] {}, &grid));
        layout->addWidget(cards.last());
    }
    for (const int width : {330, 520}) {
        // The layout is asked for its height at this width, so the grid is tall enough for however
        // many rows the width produces.
        grid.resize(width, layout->heightForWidth(width));
        grid.show();
        drainEvents();
        for (const ThemeCard* card : cards) {
            // The row under the miniature: padding, the check circle and its gap, then the name in bold.
            const int room = card->width() - 2 * 8 - 14 - 5;
            const QFontMetrics bold(AppFont::font(12, QFont::DemiBold));
            // elidedText returns the text unchanged when it fits, so equality means that nothing
            // was cut.
            EXPECT_EQ(bold.elidedText(card->theme().name, Qt::ElideRight, room), card->theme().name)
                << card->theme().name.toStdString() << " at " << width;
        }
    }
}

// After a change of language the right column is as wide as its controls need in the new language, as a
// pane made in that language is: it kept the width of the first language and cut the longer German off.
TEST_F(AppearanceViews, TheRightColumnTakesTheWidthOfTheNewLanguage) {
    // Only direct children are searched, so a scroll area nested deeper is not mistaken for a
    // column; the last of the two is the right one. The empty check is needed because EXPECT_EQ
    // records a failure and carries on.
    const auto rightColumnWidth = [](const AppearancePane& pane) {
        QList<QScrollArea*> columns = pane.findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(columns.size(), 2);
        return columns.isEmpty() ? 0 : columns.last()->minimumWidth();
    };
    int german = 0;
    {
        // The block ends the German pane first and the language scope after it, so the pane never
        // outlives the language it was made in.
        const InterfaceLanguage language(QStringLiteral("de"));
        AppearancePane fresh(*m_state);
        german = rightColumnWidth(fresh);
    }
    const InterfaceLanguage language(QStringLiteral("ja"));
    AppearancePane pane(*m_state);
    const int japanese = rightColumnWidth(pane);
    // With equal widths the last check would pass even if the pane never reacted to the change.
    ASSERT_NE(japanese, german) << "the two languages need different widths";
    // Changes the language under the living pane instead of making a new one, which is the case
    // being tested.
    LocaleSettings::shared().setSelection(QStringLiteral("de"));
    EXPECT_EQ(rightColumnWidth(pane), german);
}

// The event fill slider's two symbols look, after a live switch between light and dark, as in a pane made
// in the new look: made once, they kept the first look's colour and all but vanished on the other's ground.
TEST_F(AppearanceViews, TheSliderSymbolsFollowALiveSwitchOfTheLook) {
    const QPalette before = QApplication::palette();
    const auto symbolsOf = [](const AppearancePane& pane) {
        QList<QImage> images;
        const auto* block = pane.findChild<PercentSliderBlock*>(QStringLiteral("eventFillBlock"));
        for (const QLabel* label : block->findChildren<QLabel*>()) {
            // Labels that carry only text have a null pixmap and are skipped, leaving the symbols.
            if (!label->pixmap().isNull()) {
                images.append(label->pixmap().toImage());
            }
        }
        return images;
    };
    // Makes a pane in the given look and returns its symbols as the reference. The palette is left
    // in place afterwards, so the order of the two calls below matters: dark comes last, and the
    // pane under test is made in it.
    const auto madeIn = [&](ColorScheme scheme) {
        QApplication::setPalette(appPalette(scheme));
        const AppearancePane fresh(*m_state);
        return symbolsOf(fresh);
    };
    const QList<QImage> light = madeIn(ColorScheme::light);
    const QList<QImage> dark = madeIn(ColorScheme::dark);
    ASSERT_EQ(light.size(), 2) << "the tinted and the solid end";
    // If both looks gave the same images, the comparisons after each switch would prove nothing.
    ASSERT_NE(light, dark) << "the looks differ";

    AppearancePane pane(*m_state);  // made in the dark look
    pane.show();
    QApplication::setPalette(appPalette(ColorScheme::light));
    drainEvents();
    // QImage equality compares the pixels, so symbols drawn anew match the reference although they
    // are different objects.
    EXPECT_EQ(symbolsOf(pane), light);
    QApplication::setPalette(appPalette(ColorScheme::dark));
    drainEvents();
    EXPECT_EQ(symbolsOf(pane), dark) << "and back";
    // The palette belongs to the whole application and would carry over into later tests.
    QApplication::setPalette(before);
}

// The background buttons keep room between their label (symbol and text) and their border on both sides,
// in Arabic and Hebrew right to left as in Japanese and English: right to left the text touched the left
// border.
TEST_F(AppearanceViews, TheBackgroundButtonsPadTheirLabelsOnBothSides) {
    struct Case {
        const char* language;
        Qt::LayoutDirection direction;
    };
    const auto restore =
        qScopeGuard([style = QApplication::style()->name(), direction = QGuiApplication::layoutDirection()] {
            QApplication::setStyle(style);
            QGuiApplication::setLayoutDirection(direction);
        });
    QApplication::setStyle(makeApplicationStyle());
    for (const Case c : {Case{"ar", Qt::RightToLeft}, Case{"ja", Qt::LeftToRight},
                         Case{"he", Qt::RightToLeft}, Case{"en", Qt::LeftToRight}}) {
        const InterfaceLanguage language(QString::fromLatin1(c.language));
        QGuiApplication::setLayoutDirection(c.direction);  // as the application takes the language's
        AppearancePane pane(*m_state);
        pane.resize(1000, 800);
        pane.show();
        drainEvents();
        for (const char* name : {"imageFile", "freeStock"}) {
            auto* button = pane.findChild<QPushButton*>(QLatin1String(name));
            const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The label's ink: what differs clearly from the plate, inside the 2-pixel border.
            const int middle = image.height() / 2;
            // Starts with first beyond last. If no ink is found they stay that way, and the
            // ASSERT_LT below fails instead of the padding checks passing on an empty label.
            int first = image.width();
            int last = -1;
            for (int y = 3; y < image.height() - 3; ++y) {
                // The plate's colour is taken just inside the left border at half height, and the
                // same sample serves for each row.
                const QColor plate = image.pixelColor(2, middle);
                for (int x = 2; x < image.width() - 2; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Lightness runs from 0 to 255; a gap of more than 60 ignores faint shading
                    // and soft glyph edges and keeps the clear strokes.
                    if (std::abs(pixel.lightness() - plate.lightness()) > 60) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            ASSERT_LT(first, last) << c.language << " " << name;
            // Both limits ask for two clear columns inside the border. In a button 100 pixels wide
            // the ink may run from 4 to 95, which leaves 2 and 3 free at the left and 96 and 97 at
            // the right.
            EXPECT_GE(first, 4) << c.language << " " << name << ": room at the left";
            EXPECT_LE(last, image.width() - 5) << c.language << " " << name << ": room at the right";
        }
    }
}

TEST_F(AppearanceViews, PickingAThemeLeavesTheListWhereItWasAndTheFocusOnTheNewCard) {
    AppearancePane pane(*m_state);
    pane.resize(1000, 420);  // the theme cards and the fonts below them scroll
    pane.show();
    // The window has to be on screen before focus can be checked in it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QList<ThemeCard*> cards = pane.findChildren<ThemeCard*>();
    ASSERT_GE(cards.size(), 3);
    auto* scroll = qobject_cast<QScrollArea*>(cards.first()->parentWidget());
    // Climbs from the card through its parents to the nearest scroll area, because the card sits
    // inside the area's content widget and viewport.
    for (QWidget* up = cards.first(); up && !scroll; up = up->parentWidget()) {
        scroll = qobject_cast<QScrollArea*>(up);
    }
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column scrolls at this height";
    const QString picked = cards[2]->theme().id;
    // The card is scrolled into view before the position is noted. Otherwise the scrolling needed
    // to reach it would look like a jump caused by the click.
    scroll->ensureWidgetVisible(cards[2]);
    const int before = scroll->verticalScrollBar()->value();
    QTest::mouseClick(cards[2], Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(m_state->themeId.value(), picked);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), before);
    // The focused card is compared by theme id, not by pointer, so the test also holds if picking
    // a theme replaces the cards.
    auto* focused = qobject_cast<ThemeCard*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->theme().id, picked);
    EXPECT_TRUE(focused->isSelectedCard());
}

// Adds a stock picker that talks to a fake local host. The order of the members matters: the
// service takes its address from m_media and the picker holds a pointer to the service, so each is
// built after, and destroyed before, what it uses.
class StockPicker : public AppearanceViews {
protected:
    FakeStockMedia m_media;
    StockImageService m_service{m_media.root(), {m_media.root()}};
    bool m_closed = false;
    StockImagePicker m_picker{*m_state, [this] { m_closed = true; }, &m_service};

    // Waits until the picker is no longer loading and returns false when the time runs out. It
    // returns at once if nothing is loading, so it relies on a search being marked as loading as
    // soon as it is started.
    [[nodiscard]] bool settle() {
        return QTest::qWaitFor([this] { return !m_picker.loading(); }, kTestPatienceMs);
    }
};

// Counts requests along the way: the first search is 1, switching to video 2, the new duration 3
// and going back to images 4. Blank searches must leave it at 4.
TEST_F(StockPicker, ModeAndFiltersSearchAgainOnlyWhenTheyShould) {
    m_media.putSearchImages("sea", {stockImage(m_media, "a")});
    m_picker.setMinWidth(2560);  // before any search: nothing is sent
    EXPECT_TRUE(m_media.searchRequests().isEmpty());
    m_picker.setMinWidth(1920);

    // U+3000 is the ideographic space, typed with Japanese input. It is trimmed like an ordinary
    // blank, so the request below carries just "sea".
    m_picker.setQuery(QStringLiteral("\u3000 sea "));
    m_picker.search(m_picker.query());
    ASSERT_TRUE(settle());
    ASSERT_EQ(m_picker.results().size(), 1);
    m_picker.selectImage(m_picker.results().first());

    m_picker.setMode(StockImagePicker::PickerMode::video);
    ASSERT_TRUE(settle());
    ASSERT_EQ(m_media.searchRequests().size(), 2);
    const RecordedRequest videoSearch = m_media.searchRequests().last();
    EXPECT_EQ(videoSearch.query.queryItemValue("type"), "video");
    EXPECT_EQ(videoSearch.query.queryItemValue("q"), "sea");
    EXPECT_EQ(videoSearch.query.queryItemValue("minWidth"), "1920");
    EXPECT_EQ(videoSearch.query.queryItemValue("minDuration"), "15");
    EXPECT_FALSE(m_picker.hasSelection()) << "the image selection belongs to image mode";

    m_picker.setMinDuration(30);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_media.searchRequests().size(), 3);
    m_picker.setMode(StockImagePicker::PickerMode::image);
    ASSERT_TRUE(settle());
    // The duration of 30 set in video mode must not reach an image search, which sends 0.
    EXPECT_EQ(m_media.searchRequests().last().query.queryItemValue("minDuration"), "0");

    for (const QString& blank : {QStringLiteral("   "), QStringLiteral("\u3000\t")}) {
        m_picker.search(blank);
    }
    EXPECT_EQ(m_media.searchRequests().size(), 4);
}

TEST_F(StockPicker, OnlyTheNewestSearchWritesAndFailuresSayWhy) {
    InterfaceLanguage english("en");
    ScriptedResponse slow =
        jsonAnswer(200, QJsonObject{{"images", QJsonArray{stockImageJson(stockImage(m_media, "old"))}}});
    // The older answer is held back for 300 ms, so the second search finishes first.
    slow.delayMs = 300;
    // Answers by keyword: "slow" gets the delayed picture "old", "down" a server error, and any
    // other word the picture "new".
    m_media.server().setHandler(
        [slow, this](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
            if (request.query.queryItemValue("q") == "slow") {
                return slow;
            }
            if (request.query.queryItemValue("q") == "down") {
                return ScriptedResponse{500, "{}"};
            }
            return jsonAnswer(
                200, QJsonObject{{"images", QJsonArray{stockImageJson(stockImage(m_media, "new"))}}});
        });
    m_picker.search("slow");
    m_picker.search("fast");
    ASSERT_TRUE(settle());
    // Both requests must have reached the host before the fixed wait begins. Only then are 400 ms
    // enough to cover the 300 ms delay of the older answer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_media.searchRequests().size() == 2; }, kTestPatienceMs));
    QTest::qWait(400);  // the older answer arrives and is dropped
    ASSERT_EQ(m_picker.results().size(), 1);
    EXPECT_EQ(m_picker.results().first().id, "new");
    EXPECT_FALSE(m_picker.loading());

    m_picker.search("down");
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_picker.errorText(), "The free stock content could not be fetched.");
    // A failed search also drops the results of the search before it.
    EXPECT_TRUE(m_picker.results().isEmpty());
    // This word gets an ordinary answer, so it shows that a success clears the earlier error text.
    m_picker.search("nothing");
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_picker.errorText(), std::nullopt);

    // A service without an address is a different failure from a server error and has its own
    // message.
    StockImageService noBackend(std::nullopt, {m_media.root()});
    StockImagePicker offline(
        *m_state, [] {}, &noBackend);
    offline.search("sea");
    ASSERT_TRUE(QTest::qWaitFor([&offline] { return !offline.loading(); }, kTestPatienceMs));
    EXPECT_EQ(offline.errorText(), "This build has no free stock service.");
}

TEST_F(StockPicker, SheetShowsTheCountCellsAndPlaysOnlyAllowedVideos) {
    InterfaceLanguage english("en");
    StockPickerSheet sheet(*m_state, nullptr, &m_service);
    sheet.show();
    EXPECT_EQ(sheet.findChild<QLabel*>("resultCount")->text(), "0 found");
    EXPECT_EQ(sheet.findChild<QLabel*>("resultText")->text(), "Type a keyword and search.");
    EXPECT_FALSE(sheet.findChild<QPushButton*>("searchButton")->isEnabled());

    // The second video differs in its host, which is not the one the service was given. It is
    // still listed as a result.
    StockVideo foreign = stockVideo(m_media, "far");
    foreign.videoURL = "https://example.com/far.mp4";
    m_media.putSearchVideos("sea", {stockVideo(m_media, "v1", 1920, 12), foreign});
    sheet.picker().setMode(StockImagePicker::PickerMode::video);
    sheet.picker().chooseKeyword("sea");
    ASSERT_TRUE(QTest::qWaitFor([&sheet] { return !sheet.picker().loading(); }, kTestPatienceMs));
    EXPECT_EQ(sheet.findChild<QLabel*>("resultCount")->text(), "2 found");
    ASSERT_EQ(sheet.cells().size(), 2);
    // The list holds pointers, so comparing it after the click shows that the same widgets are
    // still there and were not built anew.
    const QList<QAbstractButton*> cells = sheet.cells();
    sheet.cells().at(0)->click();
    EXPECT_EQ(sheet.cells(), cells) << "a selection keeps the cells and their thumbnails";
    EXPECT_EQ(sheet.findChild<QLabel*>("credit")->text(), "by Author v1");
    EXPECT_TRUE(sheet.findChild<QPushButton*>("useAsBackground")->isEnabled());
    EXPECT_FALSE(m_players.loads.isEmpty());
    EXPECT_EQ(m_players.loads.last(), QUrl(m_media.mediaUrl("/video/v1.mp4")));

    // Selecting the foreign video must leave the load count unchanged and show the placeholder in
    // place of a preview.
    const qsizetype loads = m_players.loads.size();
    sheet.cells().at(1)->click();
    EXPECT_EQ(m_players.loads.size(), loads) << "a video from another host is not played";
    EXPECT_TRUE(sheet.findChild<QLabel*>("previewPlaceholder")->isVisible());

    // Only the preview is withheld: the foreign video can still be chosen, and it is passed on to
    // the state's subsystems.
    sheet.findChild<QPushButton*>("useAsBackground")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_subsystems.calls.filter("applyStockVideo").isEmpty(); },
                                kTestPatienceMs));
    EXPECT_EQ(m_subsystems.calls.filter("applyStockVideo"),
              QStringList{"applyStockVideo far silent=0 auto=0"});
}

TEST_F(StockPicker, SheetGridReflowsToItsWidth) {
    StockPickerSheet sheet(*m_state, nullptr, &m_service);
    sheet.resize(880, 600);
    sheet.show();
    QList<StockImage> images;
    for (const char* id : {"a", "b", "c", "d", "e", "f"}) {
        images.append(stockImage(m_media, id));
    }
    m_media.putSearchImages("sea", images);
    sheet.picker().chooseKeyword("sea");
    ASSERT_TRUE(QTest::qWaitFor([&sheet] { return !sheet.picker().loading(); }, kTestPatienceMs));
    ASSERT_EQ(sheet.cells().size(), 6);
    // Cells in one row share the same top edge, so the number of different y values is the number
    // of rows.
    const auto rows = [&sheet] {
        QSet<int> tops;
        for (const QAbstractButton* cell : sheet.cells()) {
            tops.insert(cell->y());
        }
        return tops.size();
    };
    // The last cell becoming visible means the grid has been laid out; rows counted earlier could
    // come from cells not yet placed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.cells().last()->isVisible(); }, kTestPatienceMs));
    const int wideRows = rows();

    sheet.resize(560, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() > wideRows; }, kTestPatienceMs))
        << "a narrower sheet puts fewer cells in a row";
    for (const QAbstractButton* cell : sheet.cells()) {
        // QRect::right is x + width - 1, the last column the cell covers.
        EXPECT_LE(cell->geometry().right(), cell->parentWidget()->width()) << "no cell cut off";
    }
    // The thumbnails' loads end before the fake host does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&sheet] {
            for (const QAbstractButton* cell : sheet.cells()) {
                const auto* thumbnail = cell->findChild<RemoteThumbnail*>();
                // A cell without a thumbnail has nothing to wait for; one that is still loading
                // keeps the wait going.
                if (thumbnail && thumbnail->isLoading()) {
                    return false;
                }
            }
            return true;
        },
        kTestPatienceMs));
}

}  // namespace

}  // namespace appearance_pane_test
