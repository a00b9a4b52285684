// The add-calendar sheet on its own (the blank-name rule, the swatch ring, one creation per sheet, the
// colour chooser) and as the sidebar presents it: closed first, then the calendar made in a Google
// account or as a collection of the local store.
#include "views/sidebar/sidebar_add_calendar_sheet.h"
#include "support/patience.h"

#include "platform/vdir_calendar_store.h"
#include "sidebar_state_fixture.h"
#include "support/await_task.h"
#include "views/sidebar/sidebar_view.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace sidebar_add_calendar_sheet_test {

namespace {

const QString kAlice = QStringLiteral("alice@example.com");
const QColor kBlue(0x42, 0x85, 0xF4);
const QColor kPurple(0x8E, 0x24, 0xAA);

struct SheetFixture : ::testing::Test {
    int created = 0;
    int cancelled = 0;
    QString boundName = QStringLiteral("unchanged");
    std::unique_ptr<SidebarAddCalendarSheet> sheet;

    void open(const QString& name = {}, const QColor& color = kBlue) {
        sheet = std::make_unique<SidebarAddCalendarSheet>(
            QStringLiteral("alice@example.com"), name, color, [this] { ++created; }, [this] { ++cancelled; },
            SidebarAddCalendarSheet::presetColors(), nullptr);
        QObject::connect(sheet.get(), &SidebarAddCalendarSheet::nameChanged,
                         [this](const QString& text) { boundName = text; });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->nameField()->setFocus();
    }
    // As typed or pasted: spaces of any kind and tabs go into the field.
    void type(const QString& text) { sheet->nameField()->insert(text); }
    void clearName() {
        sheet->nameField()->selectAll();
        QTest::keyClick(sheet->nameField(), Qt::Key_Backspace);
    }
};

TEST_F(SheetFixture, AddNeedsANameThatIsNotBlank) {
    open();
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    const struct {
        QString name;
        bool enabled;
    } cases[] = {
        {QStringLiteral("   "), false},
        {QStringLiteral("\t\u3000"), false},
        {QStringLiteral("  W"), true},
        {QStringLiteral(" Work "), true},
    };
    for (const auto& c : cases) {
        clearName();
        type(c.name);
        EXPECT_EQ(sheet->addButton()->isEnabled(), c.enabled) << c.name.toStdString();
        EXPECT_EQ(sheet->canCreate(), c.enabled);
    }
    EXPECT_EQ(boundName, QStringLiteral(" Work ")) << "the sheet leaves the spaces to its presenter";
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_EQ(created, 1);
}

TEST_F(SheetFixture, TheRingFollowsTheColourAndTheTintsTakeIt) {
    open();
    QSignalSpy picked(sheet.get(), &SidebarAddCalendarSheet::colorChanged);
    EXPECT_EQ(sheet->ringedSwatch(), 0);
    ASSERT_EQ(sheet->swatches().size(), 8);
    const QImage unringed = sheet->swatches().at(3)->grab().toImage();

    QTest::mouseClick(sheet->swatches().at(3), Qt::LeftButton);
    EXPECT_EQ(sheet->ringedSwatch(), 3);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().value<QColor>(), kPurple);
    EXPECT_EQ(sheet->addButton()->palette().color(QPalette::Button), kPurple);
    const QImage symbol = sheet->titleSymbol()->pixmap().toImage();
    bool purpleDrawn = false;
    for (int y = 0; y < symbol.height() && !purpleDrawn; ++y) {
        for (int x = 0; x < symbol.width() && !purpleDrawn; ++x) {
            const QColor pixel = symbol.pixelColor(x, y);
            purpleDrawn = pixel.alpha() == 255 && pixel.rgb() == kPurple.rgb();
        }
    }
    EXPECT_TRUE(purpleDrawn) << "the title symbol is drawn in the new colour";

    // The ring is painted around the chosen swatch, and gone from the first.
    const QImage ringed = sheet->swatches().at(3)->grab().toImage();
    EXPECT_NE(ringed.pixelColor(ringed.width() / 2, 0), unringed.pixelColor(unringed.width() / 2, 0));
    EXPECT_EQ(ringed.pixelColor(ringed.width() / 2, ringed.height() / 2), kPurple);
}

TEST_F(SheetFixture, TheColourChooserWithoutOpacityAndAColourOfNoPreset) {
    std::optional<QColor> offered;
    SidebarAddCalendarSheet::setColorPicker(
        [&offered](QWidget*, const QColor& current, std::function<void(const QColor&)> chosen) {
            offered = current;
            chosen(QColor(0x12, 0x34, 0x56, 80));
        });
    open();
    QTest::mouseClick(sheet->colorWell(), Qt::LeftButton);
    SidebarAddCalendarSheet::setColorPicker({});

    EXPECT_EQ(offered, kBlue);
    EXPECT_EQ(sheet->color(), QColor(0x12, 0x34, 0x56)) << "no opacity is taken";
    EXPECT_EQ(sheet->ringedSwatch(), -1);
    QTest::mouseClick(sheet->swatches().at(7), Qt::LeftButton);
    EXPECT_EQ(sheet->ringedSwatch(), 7);
}

TEST_F(SheetFixture, OneCreationPerSheetWhateverIsPressed) {
    open(QStringLiteral("Work"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(sheet->isCreating());
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(SheetFixture, EscapeAndClosingCancelAndChangeNothingElse) {
    open(QStringLiteral("Work"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(boundName, QStringLiteral("unchanged"));
    EXPECT_FALSE(sheet->isVisible());

    open(QStringLiteral("Work"));
    sheet->close();
    EXPECT_EQ(cancelled, 2);
}

class SidebarAddCalendarTest : public SidebarStateFixture {
protected:
    std::unique_ptr<SidebarView> m_view;

    void SetUp() override {
        m_state = std::make_unique<AppState>(services());
        m_api.lists.insert(kAlice, QList<CalendarInfo>{googleCalendar(kAlice, kAlice, true, true)});
        m_oauth.storedAccounts = {kAlice};
        awaitTask(m_state->loadAccounts());
        awaitTask(m_state->loadCalendars());
        m_view = std::make_unique<SidebarView>(*m_state, [] {});
        m_view->resize(260, 700);
        m_view->show();
    }
    void TearDown() override {
        m_view.reset();
        drainEvents();
    }

    SidebarAddCalendarSheet* openSheet(std::optional<QString> google, std::optional<QString> source) {
        m_view->beginAddCalendar(std::move(google), std::move(source), QStringLiteral("Target"));
        SidebarAddCalendarSheet* sheet = m_view->addCalendarSheet();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
            EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("targetLabel"))->text(), "Target");
        }
        return sheet;
    }
};

TEST_F(SidebarAddCalendarTest, AddClosesTheSheetFirstAndMakesOneTrimmedCalendar) {
    SidebarAddCalendarSheet* sheet = openSheet(kAlice, std::nullopt);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), QStringLiteral(" Work "));
    EXPECT_EQ(m_view->addCalName(), QStringLiteral(" Work "));
    std::optional<qsizetype> madeWhenClosed;
    QObject::connect(sheet, &QDialog::finished, [&] { madeWhenClosed = m_api.created.size(); });

    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_EQ(madeWhenClosed, 0) << "hidden before the calendar is asked for";
    EXPECT_FALSE(m_view->addCalTarget().has_value());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_state->calendars->size() == 2; }, kTestPatienceMs));
    EXPECT_EQ(m_api.created, (QList<FakeCalendarAPI::Created>{{kAlice, QStringLiteral("Work"), "#4285F4"}}));
    EXPECT_EQ(m_view->addCalendarSheet(), nullptr);
}

TEST_F(SidebarAddCalendarTest, ALocalTargetBecomesACollectionOfTheStore) {
    awaitTask(m_state->requestCalendarAccess());
    const qsizetype before = awaitTask(m_local.calendars()).size();
    SidebarAddCalendarSheet* sheet = openSheet(std::nullopt, VdirCalendarStore::sourceId());
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Garden"));
    QTest::mouseClick(sheet->swatches().at(1), Qt::LeftButton);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return awaitTask(m_local.calendars()).size() == before + 1; },
                                kTestPatienceMs));
    const QList<CalendarInfo> calendars = awaitTask(m_local.calendars());
    const auto garden = std::find_if(calendars.begin(), calendars.end(), [](const CalendarInfo& c) {
        return c.summary == QStringLiteral("Garden");
    });
    ASSERT_NE(garden, calendars.end());
    EXPECT_EQ(garden->backgroundColorHex, QStringLiteral("#0B8043"));
    EXPECT_TRUE(QDir(m_home.dataHome() + QStringLiteral("/daymosaic/calendars/") + garden->id).exists());
    EXPECT_TRUE(m_api.created.isEmpty());
}

TEST_F(SidebarAddCalendarTest, EscapeClosesTheSheetAndKeepsTheTypedName) {
    SidebarAddCalendarSheet* sheet = openSheet(kAlice, std::nullopt);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Half"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);

    EXPECT_FALSE(m_view->addCalTarget().has_value());
    EXPECT_EQ(m_view->addCalendarSheet(), nullptr);
    EXPECT_EQ(m_view->addCalName(), QStringLiteral("Half"));
    drainEvents();
    EXPECT_TRUE(m_api.created.isEmpty());
    // The next opening starts afresh.
    sheet = openSheet(kAlice, std::nullopt);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());
    EXPECT_EQ(sheet->ringedSwatch(), 0);
}

}  // namespace

}  // namespace sidebar_add_calendar_sheet_test
