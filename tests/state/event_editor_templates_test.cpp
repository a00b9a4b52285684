// Event templates from the editor, in a temporary home: filling the form from one, saving the form as
// one, and the file they are kept in.
#include "event_editor_fixture.h"

#include "foundation/blank_trimming.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace event_editor_templates_test {

namespace {

class EditorTemplatesTest : public EventEditorFixture {
protected:
    // A plain template without a place, all-day or Zoom. Its id and title are derived from the
    // name, so templates with different names can be told apart in the list and in the file.
    static EventTemplate named(const QString& name, qint64 minutes = 30) {
        return EventTemplate{QStringLiteral("ID-") + name,
                             name,
                             QStringLiteral("Title ") + name,
                             minutes,
                             std::nullopt,
                             false,
                             false};
    }
    [[nodiscard]] QString filePath() const {
        return QDir(AppState::appSupportDirectory()).filePath(QStringLiteral("event_templates.json"));
    }
    // Reads the file afresh, so it shows what was written and not what the state holds. A failed
    // open is reported without ending the helper, which then returns an empty array; the caller's
    // check of the size stops the test before an element is used.
    [[nodiscard]] QJsonArray fileArray() const {
        QFile file(filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    // The model of a new event from 10:00 to 11:00 on Monday 20 April.
    std::unique_ptr<EventEditorModel> atTen() {
        auto model = openNew();
        // moveToSlot sets both ends without marking the end as edited; the rows that expect
        // endEdited to stay false rely on that.
        model->moveToSlot({at("Asia/Tokyo", 2026, 4, 20, 10), at("Asia/Tokyo", 2026, 4, 20, 11)});
        return model;
    }

    // As a member of the derived class it is built after the base fixture and removed before it,
    // so the base fixture's constructor runs without this home.
    TempHome m_tempHome;
};

// applyTemplate takes over the title, but the place only if the template has one and Zoom only
// while it is connected. The length is counted from the form's start, which does not move, and is
// at least 15 minutes: 5 minutes from 10:00 end at 10:15.
TEST_F(EditorTemplatesTest, ApplyingFillsTitlePlaceAllDayZoomAndTheEnd) {
    const QDateTime ten = at("Asia/Tokyo", 2026, 4, 20, 10);
    struct Case {
        const char* name;
        EventTemplate applied;
        bool zoomConnected;
        QString location;
        bool allDay;
        bool zoom;
        QDateTime end;
        bool endEdited;
    };
    EventTemplate placed = named("placed", 45);
    placed.location = QStringLiteral("Room 1");
    EventTemplate allDay = named("allDay", 45);
    allDay.isAllDay = true;
    EventTemplate zoom = named("zoom", 45);
    zoom.isZoom = true;
    // The end counts as edited just where the template has set it. An all-day template and a
    // length too large to work out an end from both leave 11:00 and the flag as they were.
    const Case cases[] = {
        {"45 minutes from 10:00", placed, false, "Room 1", false, false, ten.addSecs(45 * 60), true},
        {"no place keeps the form's", named("bare", 45), false, "Kept", false, false, ten.addSecs(45 * 60),
         true},
        {"below 15 minutes counts as 15", named("short", 5), false, "Kept", false, false,
         ten.addSecs(15 * 60), true},
        {"all day keeps start and end", allDay, false, "Kept", true, false, ten.addSecs(3600), false},
        {"Zoom while connected", zoom, true, "Kept", false, true, ten.addSecs(45 * 60), true},
        {"Zoom while not connected", zoom, false, "Kept", false, false, ten.addSecs(45 * 60), true},
        {"a length no date can follow leaves the end", named("huge", std::numeric_limits<qint64>::max()),
         false, "Kept", false, false, ten.addSecs(3600), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->zoomConfigured = c.zoomConnected;
        const auto model = atTen();
        // A place entered beforehand, to tell a template that keeps the form's place from one that
        // would clear it.
        model->location = QStringLiteral("Kept");
        model->applyTemplate(c.applied);
        EXPECT_EQ(model->summary.value(), c.applied.title);
        EXPECT_EQ(model->location.value(), c.location);
        EXPECT_EQ(model->isAllDay.value(), c.allDay);
        EXPECT_EQ(model->isZoomMeeting.value(), c.zoom);
        EXPECT_EQ(model->start.value(), ten);
        EXPECT_EQ(model->end.value(), c.end);
        EXPECT_EQ(model->endEdited.value(), c.endEdited);
    }
}

TEST_F(EditorTemplatesTest, SavingNamesTheTemplateAndWritesTheWholeList) {
    m_state->eventTemplates = QList<EventTemplate>{named("one"), named("two")};
    struct Case {
        const char* name;
        QString title;
        QString typedName;
        int minutes;
        QString location;
        QString savedName;
        qint64 savedMinutes;
        std::optional<QString> savedLocation;
    };
    // The name is the first of these that is not blank: the typed name, the title, then a numbered
    // default, which is Template 3 because two are in the list already. Blanks and line breaks
    // around it are cut off. A length of 10 minutes is saved as 15, the same floor that applying
    // has.
    const Case cases[] = {
        {"blank name and title: the default", " \t", "", 60, "", "Template 3", 60, std::nullopt},
        // A place of blanks is no place: applied, it would blank out the place of the form.
        {"blank name: the trimmed title", "  Standup ", " \n\u3000", 10, " \t ", "Standup", 15, std::nullopt},
        {"a typed name", "Review", " Weekly\n", 50, " Room 2\t", "Weekly", 50, "Room 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each save adds to the list, so it goes back to two here; otherwise the size and the
        // numbered name would depend on the rows before.
        m_state->eventTemplates = QList<EventTemplate>{named("one"), named("two")};
        const auto model = atTen();
        model->summary = c.title;
        model->location = c.location;
        model->editEnd(model->start->addSecs(c.minutes * 60));
        model->beginSaveTemplate();
        EXPECT_TRUE(model->showSaveTemplate.value());
        EXPECT_EQ(model->templateName.value(), c.title) << "the alert opens with the title as typed";
        model->templateName = c.typedName;
        model->saveAsTemplate();
        EXPECT_FALSE(model->showSaveTemplate.value());
        EXPECT_TRUE(model->templateName->isEmpty());

        ASSERT_EQ(m_state->eventTemplates->size(), 3);
        const EventTemplate saved = m_state->eventTemplates->last();
        EXPECT_EQ(saved.name, c.savedName);
        EXPECT_EQ(saved.durationMinutes, c.savedMinutes);
        EXPECT_EQ(saved.location, c.savedLocation);
        EXPECT_EQ(saved.id.size(), 36);
        EXPECT_EQ(saved.id, saved.id.toUpper());

        const QJsonArray file = fileArray();
        // The file holds the whole list, including the two templates that were only set in the
        // state and never saved one by one.
        ASSERT_EQ(file.size(), 3);
        const QJsonObject written = file.last().toObject();
        EXPECT_EQ(written.value("id").toString(), saved.id);
        EXPECT_EQ(written.value("title").toString(), trimmedOfSpacesAndTabs(c.title));
        // Without a place the key is left out of the file rather than written with an empty value.
        EXPECT_EQ(written.contains("location"), c.savedLocation.has_value());
        EXPECT_EQ(written.value("durationMinutes").toInteger(), c.savedMinutes);
        EXPECT_EQ(file.first().toObject().value("name").toString(), QStringLiteral("one"));
    }

    const auto cancelled = atTen();
    cancelled->summary = QStringLiteral("Retro");
    cancelled->beginSaveTemplate();
    // Cancelling empties the name, so the next opening starts from the title again and not from an
    // abandoned entry.
    cancelled->cancelTemplateName();
    EXPECT_FALSE(cancelled->showSaveTemplate.value());
    EXPECT_TRUE(cancelled->templateName->isEmpty());
    cancelled->beginSaveTemplate();
    EXPECT_EQ(cancelled->templateName.value(), QStringLiteral("Retro"));
}

TEST_F(EditorTemplatesTest, AFailedWriteIsReportedAndTheTemplateStaysUsable) {
    // A file left at this path would make mkpath fail, so it goes first. With a folder in its
    // place the file cannot be opened for writing, which brings about the failed save.
    QFile::remove(filePath());
    ASSERT_TRUE(QDir().mkpath(filePath()));  // a folder where the file should be
    const auto model = atTen();
    model->summary = QStringLiteral("Standup");
    model->beginSaveTemplate();
    model->saveAsTemplate();
    // The list in memory grows although nothing reached the disk, so the template can still be
    // applied while the program runs.
    ASSERT_EQ(m_state->eventTemplates->size(), 1);
    EXPECT_EQ(m_state->eventTemplates->first().name, QStringLiteral("Standup"));
    // Ends the test here if there is no message, because the lines below dereference the optional.
    ASSERT_TRUE(m_state->errorMessage->has_value());
    EXPECT_TRUE(
        m_state->errorMessage.value()->startsWith(QStringLiteral("The template could not be saved: ")))
        << m_state->errorMessage.value()->toStdString();
}

}  // namespace

}  // namespace event_editor_templates_test
