// The paste-to-event sheet offscreen: its text from the clipboard, the preview of what the parser read,
// and its two ways out, over a state with a real local calendar.
#include "views/paste_to_event/paste_to_event_view.h"
#include "state/event_changes_fixture.h"
#include "support/await_task.h"
#include "support/named_child.h"
#include "support/patience.h"
#include "support/widget_tree_audit.h"
#include "views/paste_to_event/paste_to_event_preview.h"
#include "views/style/app_palette.h"
#include "views/style/named_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace paste_to_event_view_test {

namespace {

// Opens the paste sheet over a state with one local calendar and a fixed clock, and follows the
// text from the clipboard through the editor to the preview and the buttons. An event created by
// the sheet is read back from the local calendar, one sent on for editing lands in m_handedOver,
// and requests to close are counted in m_dismissals. Each open() replaces the sheet in m_view,
// which child() searches, but the two records carry on until the test ends.
class PasteToEventViewTest : public EventChangesFixture {
protected:
    PasteToEventViewTest() {
        // Every relative day in the tests counts from here: "tomorrow" is Tuesday, March 5.
        m_clock.set(tokyo(2024, 3, 4, 9));  // a Monday
        m_local = grantedLocalCalendar();
        m_state = makeState({m_local});
    }
    PasteToEventView& open(const QString& clipboard) {
        // The clipboard must be filled before the sheet is built, since the sheet takes its text
        // from there as it opens.
        QGuiApplication::clipboard()->setText(clipboard);
        m_view = std::make_unique<PasteToEventView>(
            *m_state, [this](const ParsedEvent& event) { m_handedOver.append(event); },
            [this] { ++m_dismissals; });
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }
    template <typename Widget = QWidget>
    Widget* child(const char* name) const {
        return namedChild<Widget>(*m_view, name);
    }
    // Reads back the titles stored in March 2024, waiting for the calendar's answer. The range has
    // to cover the days on which the tests create events.
    [[nodiscard]] QStringList storedTitles() {
        QStringList titles;
        for (const CalendarEvent& event :
             awaitTask(m_localService.events({m_local.id}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)))) {
            titles.append(event.summary);
        }
        return titles;
    }

    CalendarInfo m_local;
    // Declared before m_view so that it is destroyed after the sheet, which was given a reference
    // to it.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<PasteToEventView> m_view;
    QList<ParsedEvent> m_handedOver;
    int m_dismissals = 0;
};

TEST_F(PasteToEventViewTest, TheClipboardFillsTheTextUnlessItIsBlank) {
    const QString mail = QStringLiteral("\n\n  会議 明日10時  \n");
    open(mail);
    EXPECT_EQ(m_view->editor()->toPlainText(), mail) << "unchanged, blank lines and spaces included";
    EXPECT_TRUE(m_view->hasText());
    EXPECT_FALSE(child("pastePlaceholder")->isVisible());
    EXPECT_TRUE(child("clear")->isVisible());
    QTest::mouseClick(child<QPushButton>("clear"), Qt::LeftButton);
    EXPECT_TRUE(m_view->editor()->toPlainText().isEmpty());
    EXPECT_TRUE(child("pastePlaceholder")->isVisible());

    // A blank clipboard is ignored on opening, but pressing Paste takes the very same text.
    open(QStringLiteral(" \n\t"));
    EXPECT_TRUE(m_view->editor()->toPlainText().isEmpty());
    QTest::mouseClick(child<QPushButton>("paste"), Qt::LeftButton);
    EXPECT_EQ(m_view->editor()->toPlainText(), QStringLiteral(" \n\t")) << "Paste takes even a blank text";
    // The editor now holds three characters, all of them white space. That counts as no text, so
    // the placeholder stays, Clear is hidden and neither way out is enabled.
    EXPECT_FALSE(m_view->hasText());
    EXPECT_TRUE(child("pastePlaceholder")->isVisible());
    EXPECT_FALSE(child("clear")->isVisible());
    EXPECT_FALSE(child<QPushButton>("createEvent")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("editDetails")->isEnabled());
    EXPECT_TRUE(m_view->preview()->showsPrompt());
    QTest::keyClick(m_view->editor(), Qt::Key_Return, Qt::ControlModifier);
    // Creating is asynchronous, so a short wait gives an event started by mistake time to reach
    // the calendar before the check.
    QTest::qWait(20);
    EXPECT_TRUE(storedTitles().isEmpty());
}

TEST_F(PasteToEventViewTest, ThePreviewShowsWhatWasFound) {
    // One pasted text and the preview expected for it. The loop below uses the index of each
    // preview row in values, so every case needs an entry for each row, empty ones included.
    struct Case {
        QString text;
        QStringList values;  // title, date, place, guests, meeting, repeat, alert; empty: hidden
        QString muted;       // rows shown muted: "t" title, "d" date
        bool note;
    };
    const Case cases[] = {
        {QStringLiteral(
             "件名: 週次定例\n明日 15時〜16時 @渋谷 zoom 毎週 10分前\nken@example.com mai@example.com"),
         {QStringLiteral("週次定例"), QStringLiteral("Tue, Mar 5 3:00\u202fPM–4:00\u202fPM"),
          QStringLiteral("渋谷"), QStringLiteral("ken@example.com\nmai@example.com"),
          QStringLiteral("Zoom meeting found"), QStringLiteral("Every week"),
          QStringLiteral("10 min before")},
         QString(),
         false},
        {QStringLiteral("定例会議のお知らせ"),
         {QStringLiteral("定例会議のお知らせ"),
          QStringLiteral("Mon, Mar 4 10:00\u202fAM–11:00\u202fAM"),
          {},
          {},
          {},
          {},
          {}},
         QStringLiteral("d"),
         true},
    };
    open(QString());
    const QList<PasteToEventPreview::Row>& rows = m_view->preview()->rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_view->editor()->setPlainText(c.text);
        EXPECT_FALSE(m_view->preview()->showsPrompt());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].box->isVisible(), !c.values[i].isEmpty());
            if (!c.values[i].isEmpty()) {
                EXPECT_EQ(rows[i].value->text(), c.values[i]);
            }
        }
        // The muted colour is taken from the sheet itself, so the comparison holds in whatever
        // look the test runs.
        const QColor muted = faintTextColor(m_view.get());
        EXPECT_EQ(rows[0].value->palette().color(QPalette::WindowText) == muted, c.muted.contains(u't'));
        EXPECT_EQ(rows[1].value->palette().color(QPalette::WindowText) == muted, c.muted.contains(u'd'));
        EXPECT_EQ(m_view->preview()->missingDateNote()->isVisible(), c.note);
        // QLabel would otherwise guess the format, and a pasted title that looks like markup would
        // be rendered instead of shown as written.
        EXPECT_EQ(rows[0].value->textFormat(), Qt::PlainText);
    }

    // What no text here gives: no title, an all-day day, an empty alert list.
    ParsedEvent untitled;
    // Built by hand: start and end are the same midnight and the date counts as detected, so the
    // date row is not muted although the missing title is.
    untitled.start = tokyo(2024, 3, 8);
    untitled.end = untitled.start;
    untitled.isAllDay = true;
    untitled.detectedDate = true;
    // An alert list that is present but empty, unlike one that was never set.
    untitled.alertMinutes = QList<qint64>();
    m_view->preview()->showParsed(untitled, true);
    EXPECT_EQ(rows[0].value->text(), QStringLiteral("(not found)"));
    EXPECT_EQ(rows[0].value->palette().color(QPalette::WindowText), faintTextColor(m_view.get()));
    EXPECT_EQ(rows[1].value->text(), QStringLiteral("Fri, Mar 8 (all day)"));
    EXPECT_NE(rows[1].value->palette().color(QPalette::WindowText), faintTextColor(m_view.get()));
    EXPECT_FALSE(rows[6].box->isVisible()) << "an empty alert list shows no row";
    EXPECT_FALSE(m_view->preview()->missingDateNote()->isVisible());
    // Switched only after the English checks. dateText is static and formats the event anew, so
    // the sheet need not be rebuilt.
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(PasteToEventPreview::dateText(untitled), QStringLiteral("3月8日(金)（終日）"));
}

TEST_F(PasteToEventViewTest, TwoQuickCreatesMakeOneEvent) {
    open(QStringLiteral("ジム\n明日 10時"));
    QApplication::setActiveWindow(m_view.get());
    m_view->editor()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    QTest::keyClick(m_view->editor(), Qt::Key_Return, Qt::ControlModifier);
    // The buttons go off with the first press, before the event is known to be stored. The second
    // Ctrl+Return and the click below fall into that gap and must not create another event.
    EXPECT_FALSE(child<QPushButton>("createEvent")->isEnabled()) << "after the first press";
    EXPECT_FALSE(child<QPushButton>("editDetails")->isEnabled());
    QTest::keyClick(m_view->editor(), Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(child<QPushButton>("createEvent"), Qt::LeftButton);
    // The sheet asks to be closed once the creation is through, so the calendar is read only after
    // this.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_dismissals == 1; }, kTestPatienceMs));
    EXPECT_EQ(storedTitles(), QStringList{QStringLiteral("ジム")});
    EXPECT_TRUE(m_handedOver.isEmpty());
    EXPECT_EQ(m_view->editor()->toPlainText(), QStringLiteral("ジム\n明日 10時"))
        << "Ctrl+Return added no line";
}

TEST_F(PasteToEventViewTest, EditDetailsHandsOverTheParsedEventOnce) {
    open(QStringLiteral("Subject: Budget review\nTomorrow 3pm"));
    // The first click disables the button, so the second has no effect and one event is handed
    // over.
    QTest::mouseClick(child<QPushButton>("editDetails"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("editDetails"), Qt::LeftButton);
    ASSERT_EQ(m_handedOver.size(), 1);
    EXPECT_EQ(m_handedOver.first().title, QStringLiteral("Budget review"));
    // Tomorrow at 3pm, counted from Monday, March 4, is March 5 at 15:00. The "Subject:" label is
    // not part of the title.
    EXPECT_EQ(m_handedOver.first().start, tokyo(2024, 3, 5, 15));
    EXPECT_FALSE(child<QPushButton>("createEvent")->isEnabled());
    EXPECT_EQ(m_dismissals, 0) << "the presenter closes the sheet";
    EXPECT_TRUE(storedTitles().isEmpty());

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTest::mouseClick(child<QPushButton>("close"), Qt::LeftButton);
    // Two ways out were used one after the other, yet only the first is reported, so the presenter
    // is not asked to close the same sheet twice.
    EXPECT_EQ(m_dismissals, 1);
}

// Opened in one look and left open while the application turns to the other: the pasted text and what
// was found read on the sheet as they did before.
TEST_F(PasteToEventViewTest, TheTextAndWhatWasFoundFollowASwitchOfLook) {
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette saved = QApplication::palette();
    for (const ColorScheme from : {ColorScheme::dark, ColorScheme::light}) {
        const ColorScheme to = from == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        // Set before opening, so that the sheet is built in the old look and has to adapt to the
        // new one.
        QApplication::setPalette(appPalette(from));
        open(QStringLiteral("Subject: Budget review\nTomorrow 3pm @Shibuya"));
        QApplication::setPalette(appPalette(to));
        // Lets pending palette changes and repaints arrive before any colour is measured.
        QCoreApplication::processEvents();
        const QColor sheet = m_view->palette().color(QPalette::Window);
        QStringList faults = lowContrastTexts(m_view.get(), 4.5);
        // The pasted text is judged by its drawn pixels, because the colour used for a document's
        // text can differ from the widget's palette.
        const QImage drawn = m_view->editor()->viewport()->grab().toImage();
        // Starts at 1, the contrast of a colour with itself, and rises to the strongest contrast
        // of any pixel with the sheet's new background. Text left in the colour of the old look
        // would blend in and keep it below 4.5.
        double strongest = 1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                strongest = std::max(strongest, contrastRatio(drawn.pixelColor(x, y), sheet));
            }
        }
        if (strongest < 4.5) {
            faults.append(QStringLiteral("pasted text %1").arg(strongest));
        }
        EXPECT_TRUE(faults.isEmpty()) << (from == ColorScheme::dark ? "dark to light: " : "light to dark: ")
                                      << faults.join(QLatin1Char('\n')).toStdString();
    }
    QApplication::setPalette(saved);
}

}  // namespace

}  // namespace paste_to_event_view_test
