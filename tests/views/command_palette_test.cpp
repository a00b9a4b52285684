// The command palette overlay on screen over a state that talks to the fake Google server: performing
// rows, keys, the mouse, the empty state and hints, and what closing leaves behind.
#include "logic/app_theme.h"
#include "state/event_changes_fixture.h"
#include "support/event_builder.h"

#include "support/patience.h"
#include "support/typing.h"
#include "views/palette/command_palette.h"
#include "views/palette/palette_row_list.h"
#include "views/palette/palette_text_field.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

namespace command_palette_test {

namespace {

class CommandPaletteTest : public EventChangesFixture {
protected:
    CommandPaletteTest() {
        m_clock.set(QDateTime(QDate(2026, 4, 15), QTime(12, 0), QTimeZone("Asia/Tokyo")).toUTC());
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_work.primary = true;
        m_state = makeChangingState({m_work});
    }
    ~CommandPaletteTest() override {
        m_palette.reset();
        settle();
    }

    void open() {
        m_palette = std::make_unique<CommandPalette>(
            *m_state,
            PaletteActions{[this](const std::optional<ParsedEvent>& parsed) { m_editor.append(parsed); },
                           [this](const CalendarEvent& event) { m_opened.append(event.id); },
                           [this] { ++m_closes; }, [] {}});
        m_palette->resize(900, 700);
        m_palette->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_palette.get()));
    }
    void type(const QString& text) { m_palette->textField()->setText(text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_palette->textField(), key, modifiers);
    }
    // Until the state's work has ended: a typed query fetches its corpus from the server.
    void settle() { waitUntilIdle(m_state.get()); }
    // Matches that the state holds already, so that a query fetches nothing.
    void holdCorpus(const QList<CalendarEvent>& events) {
        m_state->searchCorpus = events;
        m_state->searchCorpusKey = m_state->searchCorpusKeyText();
    }
    QRect rowRect(int row) const {
        QListView* list = m_palette->listView();
        return list->visualRect(list->model()->index(row, 0));
    }
    [[nodiscard]] QStringList posts() const {
        return writesSinceMark().filter(QRegularExpression(QStringLiteral("^POST ")));
    }

    CalendarInfo m_work;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<CommandPalette> m_palette;
    QList<std::optional<ParsedEvent>> m_editor;
    QStringList m_opened;
    int m_closes = 0;
};

TEST_F(CommandPaletteTest, ReturnOnTheEventRowCreatesItOnceAndCloses) {
    open();
    type(QStringLiteral("明日10時 会議"));
    ASSERT_TRUE(m_palette->rows().value(0).proposal());
    mark();
    key(Qt::Key_Return);
    key(Qt::Key_Return);  // before the owner has taken the palette away
    QTest::mouseClick(m_palette->listView()->viewport(), Qt::LeftButton, {}, rowRect(0).center());
    EXPECT_EQ(m_closes, 1);
    settle();
    ASSERT_EQ(posts().size(), 1);
    const QJsonObject body = bodiesSinceMark().value(0);
    EXPECT_EQ(body.value("summary").toString(), QStringLiteral("会議"));
    EXPECT_EQ(QDateTime::fromString(body.value("start").toObject().value("dateTime").toString(), Qt::ISODate),
              QDateTime(QDate(2026, 4, 16), QTime(10, 0), QTimeZone("Asia/Tokyo")));
    EXPECT_TRUE(m_editor.isEmpty());
}

TEST_F(CommandPaletteTest, CtrlReturnOnTheEventRowOpensTheEditorAndCreatesNothing) {
    open();
    type(QStringLiteral("明日10時 会議"));
    mark();
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_Return);
    settle();
    ASSERT_EQ(m_editor.size(), 1);
    EXPECT_EQ(m_editor.first()->title, QStringLiteral("会議"));
    EXPECT_EQ(m_closes, 0);  // the owner's editor action hides the palette
    EXPECT_TRUE(posts().isEmpty());
}

// An event the palette creates has no guests, so a typed address stays in its title; the editor, which has
// guests, is handed it as one.
TEST_F(CommandPaletteTest, AnAddressIsSavedInTheTitleAndHandedToTheEditorAsAGuest) {
    open();
    type(QStringLiteral("明日10時 会議 with ken@example.com"));
    mark();
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(m_editor.size(), 1);
    EXPECT_EQ(m_editor.first()->title, QStringLiteral("会議"));
    EXPECT_EQ(m_editor.first()->attendees, QStringList{QStringLiteral("ken@example.com")});

    m_editor.clear();
    m_palette.reset();
    open();
    type(QStringLiteral("明日10時 会議 with ken@example.com"));
    key(Qt::Key_Return);
    settle();
    ASSERT_EQ(posts().size(), 1);
    const QJsonObject body = bodiesSinceMark().value(0);
    EXPECT_EQ(body.value("summary").toString(), QStringLiteral("会議 with ken@example.com"));
    EXPECT_FALSE(body.contains("attendees"));
    EXPECT_TRUE(m_editor.isEmpty());
}

// Typed key by key, a sentence gives the row that Return then saves, whatever the words inside an address,
// the words that name the event or the hour it is typed at.
TEST_F(CommandPaletteTest, TheEventRowShowsWhatReturnSaves) {
    struct Case {
        const char* typed;  // pieces split at '|': ASCII key by key, Japanese committed whole
        QDateTime now;
        const char* title;
        QDateTime start;
    };
    const QTimeZone tokyo("Asia/Tokyo");
    const QDateTime morning(QDate(2026, 4, 15), QTime(10, 0), tokyo);  // a Wednesday
    const QDateTime noon(QDate(2026, 4, 15), QTime(12, 0), tokyo);
    const QDateTime tenAtNight(QDate(2026, 4, 15), QTime(22, 0), tokyo);
    const Case cases[] = {
        {"Call mon.chen@example.com at 3pm", noon, "Call mon.chen@example.com",
         QDateTime(QDate(2026, 4, 15), QTime(15, 0), tokyo)},
        {"Standup daily@example.com tomorrow 9am", noon, "Standup daily@example.com",
         QDateTime(QDate(2026, 4, 16), QTime(9, 0), tokyo)},
        {"Game night at 8", noon, "Game night", QDateTime(QDate(2026, 4, 15), QTime(20, 0), tokyo)},
        {"Dinner at 7:30 tomorrow night", noon, "Dinner",
         QDateTime(QDate(2026, 4, 16), QTime(19, 30), tokyo)},
        {"Drinks Friday night", noon, "Drinks", QDateTime(QDate(2026, 4, 17), QTime(19, 0), tokyo)},
        {"Call mom tonight", tenAtNight, "Call mom", QDateTime(QDate(2026, 4, 15), QTime(23, 0), tokyo)},
        // Parts of the day and meals apart from their clock time, 今夜 alone, typed as users type them
        // (Japanese committed a word at a time).
        {"日曜の|午後| |映画| |2時", noon, "映画", QDateTime(QDate(2026, 4, 19), QTime(14, 0), tokyo)},
        {"Saturday afternoon tennis at 2", noon, "tennis",
         QDateTime(QDate(2026, 4, 18), QTime(14, 0), tokyo)},
        {"夕食| |7時| |土曜", noon, "夕食", QDateTime(QDate(2026, 4, 18), QTime(19, 0), tokyo)},
        {"Dinner at 7", noon, "Dinner", QDateTime(QDate(2026, 4, 15), QTime(19, 0), tokyo)},
        {"今夜| |映画", tenAtNight, "映画", QDateTime(QDate(2026, 4, 15), QTime(23, 0), tokyo)},
        {"Call 4:30-5:30 tonight", noon, "Call", QDateTime(QDate(2026, 4, 15), QTime(16, 30), tokyo)},
        // No day from inside a word or a link.
        {"きょうぎかい| |土曜| |9時", noon, "きょうぎかい",
         QDateTime(QDate(2026, 4, 18), QTime(9, 0), tokyo)},
        {"Webinar https://example.com/mon/3pm at 5pm", noon, "Webinar https://example.com/mon/3pm",
         QDateTime(QDate(2026, 4, 15), QTime(17, 0), tokyo)},
        // Bare hours are the hours people mean, and a range converted by the input method starts at its first
        // number.
        {"来客| |４じ>４時| |明日", noon, "来客", QDateTime(QDate(2026, 4, 16), QTime(16, 0), tokyo)},
        {"会議| |１５ー１６じ>１５−１６時| |明日", noon, "会議",
         QDateTime(QDate(2026, 4, 16), QTime(15, 0), tokyo)},
        {"Meeting at 3 tomorrow", noon, "Meeting", QDateTime(QDate(2026, 4, 16), QTime(15, 0), tokyo)},
        {"歓迎会| |かいじょうよやく>会場予約| |１１じ>１１時| |明日", noon, "歓迎会 会場予約",
         QDateTime(QDate(2026, 4, 16), QTime(11, 0), tokyo)},
        // A bare hour is the next time the clock shows it that the words allow, typed at noon or at ten at
        // night.
        {"くすり>薬| |８じ>８時", noon, "薬", QDateTime(QDate(2026, 4, 15), QTime(20, 0), tokyo)},
        {"Standup at 9", tenAtNight, "Standup", QDateTime(QDate(2026, 4, 16), QTime(9, 0), tokyo)},
        {"しんやばいと>深夜バイト| |１じ>１時| |あした>明日", noon, "深夜バイト",
         QDateTime(QDate(2026, 4, 16), QTime(1, 0), tokyo)},
        {"そうべつかい>送別会| |ぷれぜんと>プレゼント| |かう>買う| |１１じ>１１時| |あした>明日", noon,
         "送別会 プレゼント 買う", QDateTime(QDate(2026, 4, 16), QTime(11, 0), tokyo)},
        {"Book club at 7", noon, "Book club", QDateTime(QDate(2026, 4, 15), QTime(19, 0), tokyo)},
        {"Bed at 1 tonight", tenAtNight, "Bed", QDateTime(QDate(2026, 4, 16), QTime(1, 0), tokyo)},
        {"Dinner 7 Saturday", noon, "Dinner", QDateTime(QDate(2026, 4, 18), QTime(19, 0), tokyo)},
        {"Call 3-4 with Ken tomorrow", noon, "Call with Ken",
         QDateTime(QDate(2026, 4, 16), QTime(15, 0), tokyo)},
        {"Submit report by 5 Friday", noon, "Submit report",
         QDateTime(QDate(2026, 4, 17), QTime(17, 0), tokyo)},
        {"Table for 4 Saturday", noon, "Table for 4", QDateTime(QDate(2026, 4, 18), QTime(10, 0), tokyo)},
        // A bare hour falls in the hours its kind of event is held, typed in the morning, at noon or at
        // night: a meeting's or an errand's morning by day, a call's the next one, a child's pick-up and the
        // evening's their own, a task about an evening out by day; a number after a label word stays.
        {"かいぎ>会議| |１０じ>１０時", tenAtNight, "会議",
         QDateTime(QDate(2026, 4, 16), QTime(10, 0), tokyo)},
        {"Meeting at 10", noon, "Meeting", QDateTime(QDate(2026, 4, 16), QTime(10, 0), tokyo)},
        {"でんわ>電話| |７じ>７時", noon, "電話", QDateTime(QDate(2026, 4, 15), QTime(19, 0), tokyo)},
        {"でんわ>電話| |７じ>７時", tenAtNight, "電話", QDateTime(QDate(2026, 4, 16), QTime(7, 0), tokyo)},
        {"おむかえ>お迎え| |１１じ>１１時| |ようちえん>幼稚園", morning, "お迎え 幼稚園",
         QDateTime(QDate(2026, 4, 15), QTime(11, 0), tokyo)},
        {"Pick up prescription at 10 tomorrow", noon, "Pick up prescription",
         QDateTime(QDate(2026, 4, 16), QTime(10, 0), tokyo)},
        {"Daycare at 8 tomorrow", morning, "Daycare", QDateTime(QDate(2026, 4, 16), QTime(8, 0), tokyo)},
        {"らいぶ>ライブ| |６じはん>６時半| |きんよう>金曜", morning, "ライブ",
         QDateTime(QDate(2026, 4, 17), QTime(18, 30), tokyo)},
        {"じゅく>塾|の|めんだん>面談| |１１じ>１１時| |どよう>土曜", morning, "塾の面談",
         QDateTime(QDate(2026, 4, 18), QTime(11, 0), tokyo)},
        {"えいが>映画| |ちけっと>チケット| |よやく>予約| |１０じ>１０時", tenAtNight, "映画 チケット 予約",
         QDateTime(QDate(2026, 4, 16), QTime(10, 0), tokyo)},
        {"Round 3 tonight", noon, "Round 3", QDateTime(QDate(2026, 4, 15), QTime(19, 0), tokyo)},
        // The word that names the event decides: a haircut, a practice, a call to an office, the booking of a
        // party's venue at 11.
        {"さんぱつ>散髪| |６じはん>６時半", morning, "散髪",
         QDateTime(QDate(2026, 4, 15), QTime(18, 30), tokyo)},
        {"Choir practice at 7 Tuesday", noon, "Choir practice",
         QDateTime(QDate(2026, 4, 21), QTime(19, 0), tokyo)},
        {"でんわ>電話| |しやくしょ>市役所| |９じ>９時", noon, "電話 市役所",
         QDateTime(QDate(2026, 4, 16), QTime(9, 0), tokyo)},
        {"Party venue booking at 11", morning, "Party venue booking",
         QDateTime(QDate(2026, 4, 15), QTime(11, 0), tokyo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_clock.set(c.now.toUTC());
        m_palette.reset();
        open();
        typeAsUser(m_palette->textField(), QString::fromUtf8(c.typed));
        const std::optional<ParsedEvent> shown =
            m_palette->rows().isEmpty() || !m_palette->rows().first().proposal()
                ? std::nullopt
                : std::optional<ParsedEvent>(*m_palette->rows().first().proposal());
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->title, QString::fromUtf8(c.title));
        EXPECT_EQ(shown->start, c.start);
        EXPECT_EQ(shown->recurrence, RecurrenceRule::none);
        EXPECT_EQ(shown->location, std::nullopt);

        mark();
        key(Qt::Key_Return);
        settle();
        ASSERT_EQ(posts().size(), 1);
        const QJsonObject body = bodiesSinceMark().value(0);
        EXPECT_EQ(body.value("summary").toString(), shown->title);
        EXPECT_EQ(
            QDateTime::fromString(body.value("start").toObject().value("dateTime").toString(), Qt::ISODate),
            shown->start);
        EXPECT_EQ(
            QDateTime::fromString(body.value("end").toObject().value("dateTime").toString(), Qt::ISODate),
            shown->end);
        EXPECT_FALSE(body.contains("recurrence"));
        EXPECT_FALSE(body.contains("location"));
    }
}

TEST_F(CommandPaletteTest, ReturnOnALoadedEventOpensItAndCtrlReturnOnACommandRunsIt) {
    holdCorpus(
        {eventAt(QStringLiteral("standup-1"), QStringLiteral("Standup"), m_clock.now().addDays(1), kA, kA)});
    open();
    type(QStringLiteral("standup"));
    ASSERT_TRUE(m_palette->rows().value(0).existingEvent());
    key(Qt::Key_Return);
    EXPECT_EQ(m_opened, QStringList{"standup-1"});
    EXPECT_EQ(m_closes, 1);

    open();
    type(QStringLiteral("taller hours"));
    const double before = m_state->hourHeight.value();
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_state->hourHeight.value(), before + 8);
    EXPECT_EQ(m_closes, 2);
}

TEST_F(CommandPaletteTest, ASelectionPastTheEndSelectsNothingUntilTheNextArrow) {
    const QDateTime tomorrow = m_clock.now().addDays(1);
    // A word that no command holds, not even spread out.
    holdCorpus({eventAt(QStringLiteral("s1"), QStringLiteral("Zyzzyva"), tomorrow, kA, kA),
                eventAt(QStringLiteral("s2"), QStringLiteral("Zyzzyva"), tomorrow.addDays(1), kA, kA)});
    open();
    type(QStringLiteral("zyzzyva"));
    ASSERT_EQ(m_palette->rows().size(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(m_palette->selection(), 1);
    m_state->searchResults = QList<CalendarEvent>{m_state->searchResults->first()};
    ASSERT_EQ(m_palette->rows().size(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(m_closes, 0);
    EXPECT_TRUE(m_opened.isEmpty());
    key(Qt::Key_Down);  // back onto the last row
    EXPECT_EQ(m_palette->selection(), 0);
}

TEST_F(CommandPaletteTest, ArrowsClampAndTypingGoesBackToTheFirstRow) {
    open();
    const auto count = int(m_palette->rows().size());
    key(Qt::Key_Up);
    EXPECT_EQ(m_palette->selection(), 0);
    for (int i = 0; i < count + 3; ++i) {
        key(Qt::Key_Down);
    }
    EXPECT_EQ(m_palette->selection(), count - 1);
    QTest::keyClicks(m_palette->textField(), QStringLiteral("h"));
    EXPECT_EQ(m_palette->selection(), 0);

    type(QStringLiteral("zzqqxxjj"));
    EXPECT_TRUE(m_palette->rows().isEmpty());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(m_palette->selection(), 0);
    EXPECT_EQ(m_closes, 0);
}

TEST_F(CommandPaletteTest, EmptyStateAndTheEditDetailsHint) {
    open();
    EXPECT_FALSE(m_palette->editDetailsHint()->isVisible());
    type(QStringLiteral("zzqqxxjj"));
    EXPECT_TRUE(m_palette->emptyLabel()->isVisible());
    EXPECT_EQ(m_palette->emptyLabel()->text(), QStringLiteral("No matching commands"));
    EXPECT_FALSE(m_palette->listView()->isVisible());
    EXPECT_FALSE(m_palette->editDetailsHint()->isVisible());

    type(QStringLiteral("tomorrow 3pm sync"));
    EXPECT_FALSE(m_palette->emptyLabel()->isVisible());
    key(Qt::Key_Down);  // a command is highlighted: the hint follows the first row, not the selection
    EXPECT_TRUE(m_palette->editDetailsHint()->isVisible());
}

TEST_F(CommandPaletteTest, EachOpeningStartsFreshAndClosingClearsTheSearch) {
    holdCorpus({eventAt(QStringLiteral("s1"), QStringLiteral("Standup"), m_clock.now().addDays(1), kA, kA)});
    open();
    type(QStringLiteral("standup"));
    EXPECT_EQ(m_state->searchQuery, QStringLiteral("standup"));
    EXPECT_EQ(m_state->searchResults->size(), 1);
    m_palette.reset();
    EXPECT_EQ(m_state->searchQuery, QString());
    EXPECT_TRUE(m_state->searchResults->isEmpty());

    open();
    EXPECT_EQ(m_palette->textField()->text(), QString());
    EXPECT_EQ(m_palette->selection(), 0);
    EXPECT_EQ(m_palette->rows().value(0).id(), QStringLiteral("new-event"));
}

TEST_F(CommandPaletteTest, HoverSelectsAClickPerformsTheBackdropCloses) {
    open();
    QWidget* viewport = m_palette->listView()->viewport();
    QTest::mouseMove(viewport, rowRect(2).center());
    EXPECT_EQ(m_palette->selection(), 2);
    QTest::mouseMove(m_palette.get(), QPoint(5, 5));  // leaving the row keeps it selected
    EXPECT_EQ(m_palette->selection(), 2);

    // A click on the card outside the rows does nothing; one on the backdrop closes.
    QTest::mouseClick(m_palette->card(), Qt::LeftButton, {}, QPoint(m_palette->card()->width() - 4, 4));
    EXPECT_EQ(m_closes, 0);
    QTest::mouseClick(m_palette.get(), Qt::LeftButton, {}, QPoint(10, 600));
    EXPECT_EQ(m_closes, 1);

    open();
    const QString today = m_palette->rows().value(2).id();
    ASSERT_EQ(today, QStringLiteral("today"));
    m_state->anchorDate = m_clock.now().addDays(40);
    QTest::mouseClick(viewport = m_palette->listView()->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    EXPECT_EQ(m_closes, 2);
    EXPECT_EQ(m_state->anchorDate.value(), m_clock.now());
}

TEST_F(CommandPaletteTest, TheSelectedRowEndsInTheMiddleOfTheList) {
    open();
    QListView* list = m_palette->listView();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < 10; ++i) {
        key(Qt::Key_Down);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return m_palette->scrollAnimation()->state() == QAbstractAnimation::Stopped; },
        kTestPatienceMs));
    const QRect row = rowRect(10);
    EXPECT_NEAR(row.center().y(), list->viewport()->height() / 2, 2);
}

// The strongest contrast any pixel in `area` has against `background`.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background) {
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            strongest = std::max(strongest, AppTheme::contrastRatio(image.pixelColor(x, y), background));
        }
    }
    return strongest;
}

// The list is see-through over the card: its rows' texts take the card's light or dark look, not the
// transparent colour the list's style sheet leaves in its own palette.
TEST_F(CommandPaletteTest, TheRowsReadOnTheCardInALightAndADarkLook) {
    const QPalette saved = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(appPalette(scheme));
        open();
        QListView* list = m_palette->listView();
        ASSERT_GT(list->model()->rowCount(), 3);
        const QImage shown = m_palette->grab().toImage();
        // Row 0 is highlighted; the others lie straight on the card.
        for (int row = 1; row < 4; ++row) {
            const QRect rect(list->viewport()->mapTo(m_palette.get(), rowRect(row).topLeft()),
                             rowRect(row).size());
            const QColor behind = shown.pixelColor(rect.left() + 2, rect.center().y());
            EXPECT_EQ(colorSchemeOf(QPalette(behind, behind)), scheme);
            EXPECT_GE(strongestContrast(shown, rect.adjusted(40, 2, -120, -2), behind), 4.5) << "row " << row;
        }
        m_palette.reset();
    }
    QApplication::setPalette(saved);
}

// Open through a switch of look, the list and its scroll bar take the new look: nothing pins them to the
// one the palette was opened in.
TEST_F(CommandPaletteTest, TheListAndItsScrollBarFollowASwitchOfLook) {
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(appPalette(ColorScheme::light));
    open();
    QListView* list = m_palette->listView();
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        QApplication::setPalette(appPalette(scheme));
        QCoreApplication::processEvents();
        EXPECT_EQ(colorSchemeOf(list->verticalScrollBar()->palette()), scheme);
        EXPECT_EQ(list->verticalScrollBar()->palette().color(QPalette::Button),
                  appPalette(scheme).color(QPalette::Button));
        EXPECT_EQ(colorSchemeOf(list->viewport()), scheme);
    }
    m_palette.reset();
    QApplication::setPalette(saved);
}

// The row painter alone, on white, with a pure red accent.
class PaletteRowPaint : public ::testing::Test {
protected:
    PaletteRowModel m_model;
    PaletteRowDelegate m_delegate;
    QListView m_host;  // for the palette the rows are painted with

    QImage paint(const PaletteRow& row, bool selected) {
        m_model.setAccent(QColor(255, 0, 0));
        m_model.setRows({row});
        m_model.setSelection(selected ? 0 : -1);
        QStyleOptionViewItem option;
        option.widget = &m_host;
        option.rect = QRect(0, 0, 600, 60);
        option.rect.setHeight(m_delegate.sizeHint(option, m_model.index(0)).height());
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_delegate.paint(&painter, option, m_model.index(0));
        return image;
    }
    static bool hasReddish(const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 120 && c.blue() < 120) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(PaletteRowPaint, HighlightOpacityAccentIconAndDefaultBadge) {
    const AppCommand command{QStringLiteral("sync"),
                             QStringLiteral("Reload"),
                             std::nullopt,
                             QStringLiteral("arrow.clockwise"),
                             std::nullopt,
                             {},
                             [] {}};
    CalendarEvent event;
    event.summary = QStringLiteral("Standup");
    event.start = QDateTime(QDate(2026, 4, 16), QTime(1, 0), QTimeZone::utc());
    ParsedEvent parsed;
    parsed.start = event.start;
    parsed.end = event.start.addSecs(3600);

    const struct {
        const char* kind;
        PaletteRow row;
        double opacity;
    } cases[] = {{"command", PaletteRow{command}, 0.14},
                 {"event", PaletteRow{event}, 0.16},
                 {"proposal", PaletteRow{parsed}, 0.16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QImage selected = paint(c.row, true);
        const QColor plate = selected.pixelColor(5, selected.height() / 2);
        EXPECT_EQ(plate.red(), 255);
        EXPECT_NEAR(plate.green(), qRound(255 * (1 - c.opacity)), 2);
        EXPECT_EQ(paint(c.row, false).pixelColor(5, selected.height() / 2), QColor(Qt::white));
    }

    // The command's symbol takes the accent only when its row is highlighted.
    const QRect iconFrame(12, 0, 24, 40);
    EXPECT_TRUE(hasReddish(paint(PaletteRow{command}, true), iconFrame));
    EXPECT_FALSE(hasReddish(paint(PaletteRow{command}, false), iconFrame));

    // An event without a colour has the default blue badge.
    const QImage badge = paint(PaletteRow{event}, false);
    EXPECT_EQ(badge.pixelColor(12 + 3, badge.height() / 2), QColor(0x42, 0x85, 0xF4));
}

}  // namespace

}  // namespace command_palette_test
