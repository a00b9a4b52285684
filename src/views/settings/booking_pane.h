#pragma once

#include "models/booking_link.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppState;
class BookingLinkService;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class BusyIndicator;
class QPushButton;
class QVBoxLayout;

// The settings window's "Booking Links" pane: per connected Google account, the booking page on the
// product's booking service is turned on or off, and for the managed account new booking links are
// created, listed, copied and deleted. Its state lives as long as the pane; it reads the accounts of the
// state object, the Google tokens through the state's token manager, and talks to the service through
// the booking client.
//
// Turning a page off asks first (a question box that does not block; tests answer it through
// turnOffQuestion()), then deletes the account's links on the service and only then forgets its owner
// token, so that no public page keeps taking bookings into a calendar nobody manages any more.
class BookingPane final : public QWidget {
    Q_OBJECT

public:
    struct State {
        QStringList bookingEnabledAccounts;   // accounts with an owner token, as the client last said
        QString bookingSelectedAccount;       // the account being managed; empty for none
        bool bookingWorking = false;          // a page is being turned on
        std::optional<QString> bookingError;  // the pane's error line
        QList<BackendCalendar> backendCalendars;
        QList<BookingLink> bookingLinks;
        QString newLinkTitle;
        QString newLinkOwner;
        int newLinkDuration = 30;
        int newLinkWorkStart = 10;
        int newLinkWorkEnd = 17;
        bool newLinkWeekdaysOnly = true;
        int newLinkDays = 14;
        QString newLinkCalId;          // the calendar that receives bookings
        QSet<QString> newLinkBusyIds;  // calendars ticked as checked for conflicts
        bool creatingLink = false;
        std::optional<QString> lastCreatedURL;
        QSet<QString> turningOff;  // accounts whose page is being turned off
    };

    // The progress indicators of the account rows and the create row, beside their controls.
    static constexpr qreal kInlineProgressScale = 0.6;

    // `service`: the shared booking client unless given.
    explicit BookingPane(AppState& state, BookingLinkService* service = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_s; }
    // The managed account: the selected one while its page is on.
    [[nodiscard]] bool isManaged(const QString& account) const;
    // The question of the turn-off on screen, or null.
    [[nodiscard]] QMessageBox* turnOffQuestion() const { return m_turnOffQuestion; }

    // What the pane's buttons start; each changes the state on the main thread only.
    QCoro::Task<> enableBookingPage(QString account);
    void disableBookingPage(const QString& account);  // asks; "Turn Off" then runs turnOffBookingPage
    QCoro::Task<> turnOffBookingPage(QString account);
    QCoro::Task<> selectBookingAccount(QString account);
    QCoro::Task<> loadBackendCalendars();
    QCoro::Task<> createBookingLink();
    QCoro::Task<> deleteBookingLink(QString linkId);
    // What runs each time the pane comes on screen.
    QCoro::Task<> appear();

    // The draft that "Create Link" sends now.
    [[nodiscard]] BookingLinkDraft newLinkDraft() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildNewLinkForm();
    // Redraws on the next turn of the event loop, once however many changes come before it (and never
    // inside the handler of a button that the redraw replaces).
    void render();
    void renderNow();
    void renderAccounts();
    void renderNewLinkSection();
    void renderLinks();
    QCoro::Task<> loadBookingLinks(QString account);
    // Sets the booking calendar; a new non-empty one is ticked for conflicts while the form is shown.
    void setNewLinkCalId(const QString& calendarId);
    void setConflictChecked(const QString& calendarId, bool checked);
    void showError(const std::exception_ptr& error);
    [[nodiscard]] BookingLinkService& service() const;

    AppState& m_state;
    BookingLinkService* m_service;
    State m_s;
    QPointer<QMessageBox> m_turnOffQuestion;
    bool m_renderPending = false;

    QGroupBox* m_accountSection;
    QLabel* m_noAccounts;
    QWidget* m_accountRows;
    QLabel* m_error;
    QLabel* m_accountFooter;

    QGroupBox* m_newLinkSection;
    QLabel* m_titleLabel;
    QLineEdit* m_title;
    QLabel* m_ownerLabel;
    QLineEdit* m_owner;
    QLabel* m_durationLabel;
    QComboBox* m_duration;
    QLabel* m_hoursLabel;
    QComboBox* m_workStart;
    QLabel* m_hoursSeparator;
    QComboBox* m_workEnd;
    QCheckBox* m_weekdaysOnly;
    QLabel* m_daysLabel;
    QComboBox* m_days;
    QLabel* m_calendarLabel;
    QComboBox* m_calendar;
    QLabel* m_conflictHeading;
    QWidget* m_conflictRows;
    QPushButton* m_create;
    BusyIndicator* m_creating;
    QWidget* m_created;
    QLabel* m_createdIcon;
    QLabel* m_createdUrl;
    QPushButton* m_copyCreated;
    QLabel* m_createdNote;
    QLabel* m_newLinkFooter;

    QGroupBox* m_linksSection;
    QVBoxLayout* m_linkRows;
};
