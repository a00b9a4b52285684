// The windows follow a theme switch and a text size change while they are open: every text shown stays
// readable against what is behind it, and the tasks' titles take the new colour and size, in every main
// view with the sidebar (holding a task), the editor and the Appearance tab of the settings showing.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "platform/color_scheme_watcher.h"
#include "state/appearance_controller.h"
#include "support/patience.h"
#include "support/widget_tree_audit.h"
#include "views/editor/event_edit_view.h"
#include "views/hover/line_limited_label.h"
#include "views/paste_to_event/paste_to_event_view.h"
#include "views/reminder_row.h"
#include "views/segmented_picker.h"
#include "views/settings_window.h"
#include "views/sidebar/sidebar_view.h"
#include "views/style/named_colors.h"
#include "views/style/window_appearance.h"
#include "views/week_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace live_appearance_test {

namespace {

// A desktop that prefers light until told otherwise.
class SettableDesktop final : public ColorSchemeWatcher {
public:
    void setDark(bool dark) { setPrefersDark(dark); }
};

// The application's look as the real entry applies it, over a desktop that prefers light.
class PaletteAppearance final : public AppearanceController {
public:
    void applyAppearance(std::optional<ColorScheme> themeScheme) override { m_appearance.apply(themeScheme); }
    void setDesktopDark(bool dark) { m_desktop.setDark(dark); }
    void updateDockIcon(const QDateTime&) override {}
    void setFontFamily(const QString&) override {}

private:
    SettableDesktop m_desktop;
    WindowAppearance m_appearance{m_desktop};
};

const QString kLightTheme = QStringLiteral("github-light");
const QString kDarkTheme = QStringLiteral("tokyo-night");

class LiveAppearanceTest : public WeekFixture {
protected:
    void SetUp() override {
        m_savedPalette = QApplication::palette();
        m_savedStyle = QApplication::style()->name();
        AppearanceController::setShared(&m_appearance);
    }
    void TearDown() override {
        m_settings.reset();
        m_window.reset();
        settle();
        AppearanceController::setShared(nullptr);
        QApplication::setStyle(m_savedStyle);
        QApplication::setPalette(m_savedPalette);
    }

    void open() {
        loadState(tokyo(2024, 3, 6, 12));
        m_state->themeId = kLightTheme;
        ASSERT_TRUE(awaitTask(m_state->requestRemindersAccess()));
        ASSERT_TRUE(
            awaitTask(m_state->createReminder(QStringLiteral("Pay the rent"), tokyo(2024, 3, 4, 0), false)));
        m_window = std::make_unique<MainWindow>(*m_state);
        MainWindowModals::Makers makers;
        makers.editor = &EventEditView::make;
        makers.pasteToEvent = [](AppState& state, std::function<void(const ParsedEvent&)> onOpenEditor,
                                 MainWindowModals::Dismissal onDismiss, QWidget* parent) {
            return new PasteToEventView(state, std::move(onOpenEditor), std::move(onDismiss), parent);
        };
        m_window->modals().setMakers(makers);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_settings = std::make_unique<SettingsWindow>(*m_state);
        m_settings->tabs().setCurrentIndex(1);  // Appearance
        m_settings->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_settings.get()));
        settle();
        ASSERT_NE(taskTitle(), nullptr) << "the sidebar shows the task";
    }

    [[nodiscard]] LineLimitedLabel* taskTitle() const {
        for (ReminderRow* row : m_window->findChildren<ReminderRow*>()) {
            if (row->isVisibleTo(m_window.get()) && row->item().title == QStringLiteral("Pay the rent")) {
                return row->titleLabel();
            }
        }
        return nullptr;
    }

    [[nodiscard]] QList<const QWidget*> roots() const {
        QList<const QWidget*> shown{m_window.get(), m_settings.get()};
        if (QWidget* sheet = m_window->modals().sheet()) {
            shown.append(sheet);
        }
        return shown;
    }

    // Every text shown in every open window that is hard to read, with where it was seen.
    [[nodiscard]] QStringList unreadable(const QString& when) const {
        QStringList faults;
        for (const QWidget* root : roots()) {
            for (const QString& fault : lowContrastTexts(root)) {
                faults.append(when + QStringLiteral(": ") + fault);
            }
        }
        return faults;
    }

    void switchTheme(const QString& theme) {
        m_state->themeId = theme;
        settle();
        drainEvents();
    }

    // What differs between each picker shown in the open windows and a picker made now beside it with the
    // same segments and choice: the colour inside each segment, clear of its border and its text.
    [[nodiscard]] QStringList stalePickers(const QString& when) const {
        QStringList faults;
        for (const QWidget* root : roots()) {
            for (SegmentedPicker* picker : root->findChildren<SegmentedPicker*>()) {
                if (!picker->isVisibleTo(root)) {
                    continue;
                }
                QList<SegmentedPicker::Segment> segments;
                for (qsizetype i = 0; i < picker->count(); ++i) {
                    segments.append(
                        {picker->button(i)->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                         QString::number(i)});
                }
                SegmentedPicker fresh(segments, picker->parentWidget());
                fresh.resize(picker->size());
                for (qsizetype i = 0; i < picker->count(); ++i) {
                    fresh.button(i)->setChecked(picker->button(i)->isChecked());
                }
                fresh.ensurePolished();
                const QImage shown = picker->grab().toImage();
                const QImage made = fresh.grab().toImage();
                for (qsizetype i = 0; i < picker->count(); ++i) {
                    const QPoint inside = picker->button(i)->geometry().topLeft() + QPoint(3, 3);
                    const QPoint freshInside = fresh.button(i)->geometry().topLeft() + QPoint(3, 3);
                    if (shown.pixelColor(inside) != made.pixelColor(freshInside)) {
                        faults.append(when + QStringLiteral(": ") + picker->button(i)->text() +
                                      QStringLiteral(" shows ") + shown.pixelColor(inside).name() +
                                      QStringLiteral(", a new one ") + made.pixelColor(freshInside).name());
                    }
                }
            }
        }
        return faults;
    }

    // The colour of every text shown under `root` and of what is behind it, by the widget's name and text.
    [[nodiscard]] static QMap<QString, QStringList> textColours(const QWidget* root) {
        QMap<QString, QStringList> colours;
        for (const ShownText& text : shownTextWidgets(root)) {
            const QString name = text.widget->objectName().isEmpty()
                                     ? QString::fromLatin1(text.widget->metaObject()->className())
                                     : text.widget->objectName();
            colours[name + QStringLiteral(" \"") + text.text.left(30) + QStringLiteral("\"")].append(
                text.color.name(QColor::HexArgb) + QStringLiteral(" on ") + text.background.name());
        }
        for (QStringList& list : colours) {
            list.sort();
        }
        return colours;
    }

    // The texts of the settings window's current tab that are coloured otherwise than in a settings window
    // opened now, in the look now in force, on the same tab.
    [[nodiscard]] QStringList staleSettingsTexts(const QString& when) {
        QStringList faults;
        SettingsWindow fresh(*m_state);
        fresh.resize(m_settings->size());
        fresh.tabs().setCurrentIndex(m_settings->tabs().currentIndex());
        fresh.show();
        settle();
        const QMap<QString, QStringList> shown = textColours(m_settings.get());
        const QMap<QString, QStringList> made = textColours(&fresh);
        for (auto it = made.cbegin(); it != made.cend(); ++it) {
            if (shown.contains(it.key()) && shown.value(it.key()) != it.value()) {
                faults.append(when + QStringLiteral(", ") +
                              m_settings->tabs().tabText(m_settings->tabs().currentIndex()) +
                              QStringLiteral(": ") + it.key() + QStringLiteral(" shows ") +
                              shown.value(it.key()).join(QStringLiteral(", ")) + QStringLiteral("; fresh ") +
                              it.value().join(QStringLiteral(", ")));
            }
        }
        return faults;
    }

    PaletteAppearance m_appearance;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SettingsWindow> m_settings;

private:
    QPalette m_savedPalette;
    QString m_savedStyle;
};

TEST_F(LiveAppearanceTest, LightToDarkAndBackLeavesEveryTextReadableInEveryView) {
    open();
    m_window->presentNewEventEditor(tokyo(2024, 3, 6, 10));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->modals().sheet() != nullptr; }, kTestPatienceMs));
    QStringList faults = unreadable(QStringLiteral("light at start"));
    for (const CalendarViewMode mode :
         {CalendarViewMode::month, CalendarViewMode::week, CalendarViewMode::day, CalendarViewMode::year,
          CalendarViewMode::agenda}) {
        m_state->switchViewMode(mode);
        settle();
        const QString view = toRaw(mode);
        for (const QString& theme : {kDarkTheme, kLightTheme}) {
            switchTheme(theme);
            faults += unreadable(view + QStringLiteral(" after switching to ") + theme);
            LineLimitedLabel* title = taskTitle();
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(
                title->textColor(),
                namedColor(NamedColor::label, theme == kDarkTheme ? ColorScheme::dark : ColorScheme::light))
                << view.toStdString() << " " << theme.toStdString();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The system look over a light desktop reached from a dark theme and back: the sidebar drawn in the
// window's own light colour with its headings readable on it, and each pane of the settings window, left
// showing through the switches, coloured as one opened in that look.
TEST_F(LiveAppearanceTest, TheSidebarAndEverySettingsPaneFollowSwitchesThroughTheSystemLook) {
    open();
    QStringList faults;
    for (int tab = 0; tab < m_settings->tabs().count(); ++tab) {
        m_settings->tabs().setCurrentIndex(tab);
        settle();
        for (const QString& theme : {kDarkTheme, QStringLiteral("system"), kDarkTheme, kLightTheme}) {
            switchTheme(theme);
            const QString when = QStringLiteral("after switching to ") + theme;
            SidebarView* sidebar = m_window->sidebar();
            const ColorScheme scheme = theme == kDarkTheme ? ColorScheme::dark : ColorScheme::light;
            EXPECT_EQ(colorSchemeOf(sidebar->palette()), scheme) << when.toStdString();
            const QImage drawn = sidebar->grab().toImage();
            EXPECT_EQ(colorSchemeOf(QPalette(drawn.pixelColor(2, 2), drawn.pixelColor(2, 2))), scheme)
                << when.toStdString();
            for (const QString& fault : lowContrastTexts(sidebar, 4.5)) {
                faults.append(when + QStringLiteral(": ") + fault);
            }
            faults += staleSettingsTexts(when);
        }
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// With the system look, the desktop turning dark and light again: the sidebar and the settings pane
// showing follow it as they follow a theme switch.
TEST_F(LiveAppearanceTest, TheSystemLookFollowsTheDesktopBothWays) {
    open();
    m_settings->tabs().setCurrentIndex(4);  // Booking Links
    switchTheme(QStringLiteral("system"));
    QStringList faults;
    for (const bool dark : {true, false}) {
        m_appearance.setDesktopDark(dark);
        settle();
        drainEvents();
        const QString when = dark ? QStringLiteral("desktop dark") : QStringLiteral("desktop light");
        SidebarView* sidebar = m_window->sidebar();
        const QImage drawn = sidebar->grab().toImage();
        EXPECT_EQ(colorSchemeOf(QPalette(drawn.pixelColor(2, 2), drawn.pixelColor(2, 2))),
                  dark ? ColorScheme::dark : ColorScheme::light)
            << when.toStdString();
        for (const QString& fault : lowContrastTexts(sidebar, 4.5)) {
            faults.append(when + QStringLiteral(": ") + fault);
        }
        faults += staleSettingsTexts(when);
    }
    m_appearance.setDesktopDark(false);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A sheet left open through switches both ways: the pasted text and what was found stay readable.
TEST_F(LiveAppearanceTest, ThePasteSheetFollowsSwitchesBothWays) {
    open();
    QGuiApplication::clipboard()->setText(QStringLiteral("Subject: Budget review\nTomorrow 3pm @Shibuya"));
    m_state->pasteToEventRequest = m_state->pasteToEventRequest.value() + 1;
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->modals().sheet() != nullptr; }, kTestPatienceMs));
    auto* sheet = qobject_cast<PasteToEventView*>(m_window->modals().sheet());
    ASSERT_NE(sheet, nullptr);
    settle();
    QStringList faults;
    for (const QString& theme : {kDarkTheme, kLightTheme, kDarkTheme}) {
        switchTheme(theme);
        const QString when = QStringLiteral("after switching to ") + theme;
        for (const QString& fault : lowContrastTexts(sheet, 4.5)) {
            faults.append(when + QStringLiteral(": ") + fault);
        }
        const QColor behind = sheet->palette().color(QPalette::Window);
        const QImage drawn = sheet->editor()->viewport()->grab().toImage();
        double strongest = 1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                strongest = std::max(strongest, contrastRatio(drawn.pixelColor(x, y), behind));
            }
        }
        if (strongest < 4.5) {
            faults.append(when + QStringLiteral(": the pasted text ") + QString::number(strongest));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LiveAppearanceTest, EverySegmentedPickerLooksAsANewOneAfterASwitch) {
    open();
    m_settings->tabs().setCurrentIndex(0);  // General: the week's start and the travel mode
    m_window->presentNewEventEditor(tokyo(2024, 3, 6, 10));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->modals().sheet() != nullptr; }, kTestPatienceMs));
    settle();
    QStringList faults;
    for (const QString& theme : {kDarkTheme, kLightTheme, kDarkTheme}) {
        switchTheme(theme);
        faults += stalePickers(QStringLiteral("after switching to ") + theme);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LiveAppearanceTest, TheTextSizeReachesTheTasksAndBackToStandard) {
    open();
    const int standard = taskTitle()->textFont().pixelSize();
    for (const CalendarViewMode mode : {CalendarViewMode::month, CalendarViewMode::agenda}) {
        m_state->switchViewMode(mode);
        m_state->fontScale = 1.5;
        settle();
        EXPECT_GT(taskTitle()->textFont().pixelSize(), standard * 1.4) << toRaw(mode).toStdString();
        m_state->fontScale = 1.0;
        settle();
        EXPECT_EQ(taskTitle()->textFont().pixelSize(), standard) << toRaw(mode).toStdString();
    }
    EXPECT_TRUE(unreadable(QStringLiteral("after the size changes")).isEmpty());
}

}  // namespace

}  // namespace live_appearance_test
