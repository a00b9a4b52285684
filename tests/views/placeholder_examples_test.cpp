// The examples that the quick-entry panel, the tray's quick add and the command palette show in their
// empty fields, in both languages, read by the sentence parser: each must give what it says.
#include "logic/natural_language_event_parser.h"
#include "quick_entry_fixture.h"
#include "views/menu_bar/menu_bar_quick_add.h"
#include "views/palette/command_palette.h"
#include "views/palette/palette_text_field.h"
#include "views/quick_entry_view.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace placeholder_examples_test {

namespace {

// What an example says: the title, the day from today (absent: none named), the hour (absent: none
// named), the place and the wish for a Zoom meeting.
struct Says {
    const char16_t* example;
    const char16_t* title;
    std::optional<int> days;
    std::optional<int> hour;
    const char16_t* place = nullptr;
    bool zoom = false;
};

// Today is Monday 4 March 2024: Friday is four days on.
const Says kExamples[] = {
    {u"tomorrow 3pm review @Shibuya zoom", u"review", 1, 15, u"Shibuya", true},
    {u"tomorrow 3pm review @Shibuya", u"review", 1, 15, u"Shibuya"},
    {u"Meeting", u"Meeting", std::nullopt, std::nullopt},
    {u"Friday send the deck", u"send the deck", 4, std::nullopt},
    {u"tomorrow 6pm call", u"call", 1, 18},
    {u"明日15時 会議 @渋谷 zoom", u"会議", 1, 15, u"渋谷", true},
    {u"明日15時 会議 @渋谷", u"会議", 1, 15, u"渋谷"},
    {u"打ち合わせ", u"打ち合わせ", std::nullopt, std::nullopt},
    {u"金曜 資料提出", u"資料提出", 4, std::nullopt},
    {u"明日18時 電話", u"電話", 1, 18},
};

// The examples of a placeholder: what follows "for example:" or «例:», up to the closing bracket, split
// at the commas and slashes between them.
QStringList examplesOf(const QString& placeholder) {
    static const QRegularExpression kAfterLead(QStringLiteral("(?:for example|例)\\s*[:：]\\s*([^)）]*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kBetween(QStringLiteral("\\s*(?:,|、|/|／)\\s*"));
    const QRegularExpressionMatch match = kAfterLead.match(placeholder);
    return match.hasMatch() ? match.captured(1).trimmed().split(kBetween, Qt::SkipEmptyParts) : QStringList();
}

class PlaceholderExamples : public QuickEntryFixture {
protected:
    // Every placeholder of the three fields in the current language.
    QStringList placeholders() {
        m_state = makeState({});
        QStringList texts;
        QuickEntryView panel(
            *m_state, [] {}, dictation(std::make_unique<FakeAudioInput>(m_microphone)));
        MenuBarQuickAdd tray(*m_state, dictation(std::make_unique<FakeAudioInput>(m_microphone)));
        for (const bool task : {false, true}) {
            panel.setMode(task ? QuickEntryView::Mode::task : QuickEntryView::Mode::event);
            tray.setMode(task ? MenuBarQuickAdd::Mode::task : MenuBarQuickAdd::Mode::event);
            texts << panel.findChild<QLineEdit*>(QStringLiteral("textField"))->placeholderText()
                  << tray.findChild<QLineEdit*>(QStringLiteral("textField"))->placeholderText();
        }
        CommandPalette palette(*m_state, PaletteActions{[](const std::optional<ParsedEvent>&) {},
                                                        [](const CalendarEvent&) {}, [] {}, [] {}});
        texts << palette.textField()->placeholderText();
        return texts;
    }

    void expectEachExampleSaysWhatItShows(const QStringList& placeholders) {
        const QDateTime now = m_clock.now();
        const AppCalendar calendar(QTimeZone("Asia/Tokyo"));
        for (const QString& placeholder : placeholders) {
            const QStringList examples = examplesOf(placeholder);
            EXPECT_FALSE(examples.isEmpty()) << "no example in " << placeholder.toStdString();
            for (const QString& example : examples) {
                const auto says =
                    std::find_if(std::begin(kExamples), std::end(kExamples),
                                 [&](const Says& s) { return QString::fromUtf16(s.example) == example; });
                ASSERT_NE(says, std::end(kExamples))
                    << "a new example: say what it gives: " << example.toStdString();
                const ParsedEvent parsed = NaturalLanguageEventParser::parse(example, now, calendar, 60);
                const QDate today = calendar.dateOf(now);
                SCOPED_TRACE(example.toStdString());
                EXPECT_EQ(parsed.title, QString::fromUtf16(says->title));
                EXPECT_EQ(parsed.detectedDate, says->days.has_value());
                if (says->days) {
                    EXPECT_EQ(calendar.dateOf(parsed.start), today.addDays(*says->days));
                }
                EXPECT_EQ(parsed.detectedTime, says->hour.has_value());
                if (says->hour) {
                    EXPECT_EQ(parsed.start.toTimeZone(calendar.zone()).time(), QTime(*says->hour, 0));
                }
                EXPECT_EQ(parsed.location, says->place
                                               ? std::optional<QString>(QString::fromUtf16(says->place))
                                               : std::nullopt);
                EXPECT_EQ(parsed.isZoom, says->zoom);
            }
        }
    }
};

TEST_F(PlaceholderExamples, EnglishExamplesGiveWhatTheySay) {
    InterfaceLanguage english(QStringLiteral("en"));
    expectEachExampleSaysWhatItShows(placeholders());
}

TEST_F(PlaceholderExamples, JapaneseExamplesGiveWhatTheySay) {
    expectEachExampleSaysWhatItShows(placeholders());
}

}  // namespace

}  // namespace placeholder_examples_test
