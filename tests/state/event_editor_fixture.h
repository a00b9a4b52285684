/*
 * Builds event editor models for tests and keeps what they depend on in one object. The
 * constructor fills the state with calendars, open() creates a model on that state and loads it,
 * and what the model asks for lands in m_actions, where a test can inspect it. A test that needs
 * other calendars or settings changes m_state before calling open(), so that loading sees them.
 * The model receives a pointer to m_actions, so it must not outlive the fixture.
 */
#pragma once

// The event editor's model over a state object with three Google calendars and a local one, its
// changes recorded instead of carried out. The clock stands at noon in Tokyo on Wednesday 15 April 2026.

#include "behaviour_fakes.h"

#include "state/event_editor_model.h"
#include "support/recording_editor_actions.h"

#include <QSignalSpy>

class EventEditorFixture : public BehaviourFixture {
protected:
    static inline const QString kA = QStringLiteral("a@example.com");
    static inline const QString kB = QStringLiteral("b@example.com");

    // The calendar members are already built here, since default member initialisers run before
    // the constructor's body.
    EventEditorFixture() {
        m_state = makeState();
        m_state->calendars = QList<CalendarInfo>{m_work, m_team, m_home, m_local};
    }

    static CalendarInfo calendar(const QString& account, const QString& id, const QString& summary,
                                 bool primary, CalendarProvider provider = CalendarProvider::google) {
        // Starts from a Google calendar and then overwrites the provider, so the local calendar
        // comes from the same builder.
        CalendarInfo info = googleCalendar(account, id, true, primary);
        info.summary = summary;
        info.provider = provider;
        return info;
    }

    std::unique_ptr<EventEditorModel> open(std::optional<CalendarEvent> event,
                                           QDateTime initialDate = at("Asia/Tokyo", 2026, 4, 20, 0),
                                           std::optional<ParsedEvent> prefill = std::nullopt,
                                           NewEventTime initialTime = NewEventTime::editorsHour) {
        auto model = std::make_unique<EventEditorModel>(*m_state, std::move(event), std::move(initialDate),
                                                        initialTime, std::move(prefill), &m_actions);
        model->loadInitialState();
        return model;
    }
    std::unique_ptr<EventEditorModel> openNew() { return open(std::nullopt); }

    // A timed event of Work, 10:00 to 11:00 in Tokyo on 20 April 2026.
    CalendarEvent workEvent(const QString& summary = QStringLiteral("Review")) const {
        // The two kA arguments match the account and id of m_work, which ties the event to Work.
        return eventAt(QStringLiteral("ev1"), summary, at("Asia/Tokyo", 2026, 4, 20, 10), kA, kA);
    }

    static Attendee guest(const QString& email, std::optional<QString> name = std::nullopt) {
        Attendee attendee;
        attendee.email = email;
        attendee.displayName = std::move(name);
        return attendee;
    }

    InterfaceLanguage m_language{QStringLiteral("en")};
    const CalendarInfo m_work = calendar(kA, kA, QStringLiteral("Work"), true);
    const CalendarInfo m_team =
        calendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"), false);
    const CalendarInfo m_home = calendar(kB, kB, QStringLiteral("Home"), true);
    const CalendarInfo m_local = calendar(QStringLiteral("このコンピュータ"), QStringLiteral("local-1"),
                                          QStringLiteral("Local"), false, CalendarProvider::eventKit);
    RecordingEditorActions m_actions;
    std::unique_ptr<AppState> m_state;
};
