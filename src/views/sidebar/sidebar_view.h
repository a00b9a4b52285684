#pragma once

#include "foundation/persisted.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AppState;
class BusyIndicator;
class QComboBox;
class QLabel;
class QScrollArea;
class SidebarActionButton;
class SidebarAddCalendarSheet;
class QVBoxLayout;
class SidebarGroup;

// The sidebar column of the main window: a scrolling list of sections (New Event and Import, the
// tasks, the account shown, a group per Google account, a group per source of the local calendars,
// the subscriptions, the news, and the buttons that connect more calendars), with a status bar below
// that tells how the accounts stand.
//
// It owns the collapsed state of the groups (the setting "collapsedCalGroups"), the progress of its two
// connect buttons and the add-calendar target. Everything else comes from the state, whose signals it
// follows (never the events'): groups and rows are updated in place, keyed as the state identifies
// them, so that a widget whose click changed the state survives the update it caused.
class SidebarView final : public QWidget {
    Q_OBJECT

public:
    // Where a new calendar is to be made: a Google account (`google`) or a local source.
    struct AddCalTarget {
        QUuid id;  // new for every opening of the sheet
        std::optional<QString> google;
        std::optional<QString> eventKitSourceId;
        QString label;  // the account or source name the sheet shows under "Add to"

        bool operator==(const AddCalTarget&) const = default;
    };

    // The places of the sections that are made elsewhere, in the list's order: tasks after the two
    // header buttons, subscriptions after the source groups, news after the subscriptions.
    enum class Slot { tasks, subscriptions, news };

    SidebarView(AppState& state, std::function<void()> onAddEvent, QWidget* parent = nullptr);
    ~SidebarView() override;

    // A section made once, which keeps its own state; it decides itself whether it shows anything.
    void placeSection(Slot slot, QWidget* section);
    [[nodiscard]] QWidget* slotWidget(Slot slot) const;

    // The collapse keys stored in "collapsedCalGroups", and one key toggled there (saved at once).
    [[nodiscard]] QSet<QString> collapsedGroups() const;
    void toggleGroupCollapsed(const QString& key);

    // Empties the name, resets the colour to "#4285F4" and sets a new target, which the sheet shows.
    void beginAddCalendar(std::optional<QString> google, std::optional<QString> eventKitSourceId,
                          QString label);
    [[nodiscard]] const std::optional<AddCalTarget>& addCalTarget() const { return m_addCalTarget; }
    [[nodiscard]] const QString& addCalName() const { return m_addCalName; }
    void setAddCalName(const QString& name) { m_addCalName = name; }
    [[nodiscard]] const QColor& addCalColor() const { return m_addCalColor; }
    void setAddCalColor(const QColor& color) { m_addCalColor = color; }

    // The sheet's Add: closes the sheet, then creates the calendar named as typed (the state trims it)
    // in the colour's "#RRGGBB" text, in the target's account or source, in a task of its own.
    void commitAddCalendar();
    // The sheet's Cancel (also Escape and closing it): no target any more; name and colour stay.
    void cancelAddCalendar();
    // The sheet shown for the current target, if any.
    [[nodiscard]] SidebarAddCalendarSheet* addCalendarSheet() const;

    // The picture in an account's header: the profile picture (20 by 20, round) for the own address
    // (the default account, else the first) once one is loaded, else the person symbol.
    [[nodiscard]] QPixmap accountAvatar(const QString& email) const;
    [[nodiscard]] bool showsProfilePicture(const QString& email) const;

    // The connect buttons' work: a Google sign-in, and access to the local calendars. Each button is
    // disabled and shows progress until its operation returns, whatever the outcome.
    void startAddAccount();
    void startUseLocalCalendars();
    [[nodiscard]] bool isAddingAccount() const { return m_addingAccount; }
    [[nodiscard]] bool isAddingSystemCalendars() const { return m_addingSystemCalendars; }

    // The parts, in order.
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }
    [[nodiscard]] SidebarActionButton* newEventButton() const { return m_newEvent; }
    [[nodiscard]] SidebarActionButton* importButton() const { return m_import; }
    [[nodiscard]] QWidget* pickerSection() const { return m_pickerSection; }
    [[nodiscard]] QComboBox* accountPicker() const { return m_picker; }
    [[nodiscard]] QList<SidebarGroup*> accountGroups() const;
    [[nodiscard]] QList<SidebarGroup*> sourceGroups() const;
    [[nodiscard]] SidebarActionButton* addAccountButton() const { return m_addAccount; }
    [[nodiscard]] BusyIndicator* addAccountProgress() const { return m_addAccountProgress; }
    [[nodiscard]] SidebarActionButton* useLocalCalendarsButton() const { return m_useLocal; }
    [[nodiscard]] QWidget* statusBar() const { return m_statusBar; }
    [[nodiscard]] QLabel* statusLabel() const { return m_statusLabel; }
    [[nodiscard]] QColor statusDotColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateGroups();
    void updatePicker();
    void updateConnectButtons();
    void updateStatus();
    [[nodiscard]] QStringList localSourcesInUse() const;
    void restyle();
    void setAddingAccount(bool adding);
    void setAddingSystemCalendars(bool adding);
    void presentAddCalendarSheet(const AddCalTarget& target);
    void closeAddCalendarSheet();

    AppState& m_state;
    std::function<void()> m_onAddEvent;
    Persisted<QString, SidebarView> m_collapsedGroupsRaw;
    bool m_addingAccount = false;
    bool m_addingSystemCalendars = false;
    std::optional<AddCalTarget> m_addCalTarget;
    QString m_addCalName;
    QColor m_addCalColor;
    QPointer<SidebarAddCalendarSheet> m_addCalSheet;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_sections = nullptr;
    SidebarActionButton* m_newEvent = nullptr;
    SidebarActionButton* m_import = nullptr;
    std::array<QWidget*, 3> m_slots{};  // by Slot
    QWidget* m_pickerSection = nullptr;
    QComboBox* m_picker = nullptr;
    QWidget* m_accountBox = nullptr;
    QVBoxLayout* m_accountLayout = nullptr;
    QHash<QString, SidebarGroup*> m_accountGroups;  // by address
    QWidget* m_sourceBox = nullptr;
    QVBoxLayout* m_sourceLayout = nullptr;
    QHash<QString, SidebarGroup*> m_sourceGroups;  // by source identifier
    SidebarActionButton* m_addAccount = nullptr;
    BusyIndicator* m_addAccountProgress = nullptr;
    QWidget* m_useLocalRow = nullptr;
    SidebarActionButton* m_useLocal = nullptr;
    BusyIndicator* m_useLocalProgress = nullptr;
    QWidget* m_statusBar = nullptr;
    QWidget* m_statusDot = nullptr;
    QLabel* m_statusLabel = nullptr;
};
