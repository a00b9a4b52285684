#pragma once

#include "models/calendar_info.h"

#include <QHash>
#include <QList>
#include <QWidget>

class AccountReauthNotice;
class AppState;
class CalendarToggleRow;
class QAbstractButton;
class QAction;
class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SidebarGroupHeader;
class SidebarView;

// One group of the sidebar: a Google account or a source of the local calendars. Its header collapses
// it, names it, offers a menu and a context menu and is the handle that reorders the groups; below it
// the account's re-authorisation notice, the calendar rows and, for an account whose sign-in cannot
// list every calendar, a button that signs in again.
//
// An account group is placed and collapsed by the address; a source group is placed by the source's
// title and collapsed by its identifier. The group is updated in place from the state: rows are keyed
// by the calendar's identifier, and rows that go away are deleted once the current event has run.
class SidebarGroup final : public QWidget {
    Q_OBJECT

public:
    SidebarGroup(AppState& state, SidebarView& sidebar, const GoogleAccount& account,
                 QWidget* parent = nullptr);
    SidebarGroup(AppState& state, SidebarView& sidebar, const EventKitSource& source,
                 QWidget* parent = nullptr);

    [[nodiscard]] bool isAccount() const { return m_isAccount; }
    [[nodiscard]] const QString& orderKey() const { return m_orderKey; }
    [[nodiscard]] const QString& collapseKey() const { return m_collapseKey; }
    // The name in the header: the display name, or the source's title ("This computer" for the local one).
    [[nodiscard]] const QString& title() const { return m_title; }

    // Takes the account's or source's current record and the calendars that belong to the group, in
    // the order of the state's list, and reads everything else from the state and the sidebar.
    void setAccount(const GoogleAccount& account);
    void setSource(const EventKitSource& source);
    void refresh(const QList<CalendarInfo>& calendars);
    // Fonts, colours and texts again (the language, the font family or the theme changed).
    void restyle();

    [[nodiscard]] SidebarGroupHeader* header() const { return m_header; }
    [[nodiscard]] QAbstractButton* collapseButton() const { return m_collapse; }
    [[nodiscard]] QToolButton* menuButton() const { return m_menuButton; }
    [[nodiscard]] QMenu* menu() const { return m_menu; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel* hiddenBadge() const { return m_badge; }
    [[nodiscard]] QLabel* groupIcon() const { return m_icon; }
    [[nodiscard]] AccountReauthNotice* notice() const { return m_notice; }
    [[nodiscard]] QPushButton* fullAuthButton() const { return m_fullAuth; }
    [[nodiscard]] QList<CalendarToggleRow*> rows() const;
    [[nodiscard]] bool isCollapsed() const { return m_collapsed; }
    // The header is drawn faded while the account's events are hidden.
    [[nodiscard]] bool looksHidden() const;

private:
    void build();
    void fillMenu();
    void addCalendar();
    void toggleRow(const QString& calendarId);
    void syncRows(const QList<CalendarInfo>& calendars);
    void removeNotice();
    void updateIcon();

    AppState& m_state;
    SidebarView& m_sidebar;
    bool m_isAccount;
    QString m_orderKey;
    QString m_collapseKey;
    QString m_title;
    QString m_iconShown;
    bool m_collapsed = false;
    bool m_hidden = false;
    SidebarGroupHeader* m_header = nullptr;
    QAbstractButton* m_collapse = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QLabel* m_chevron = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_badge = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_contextAddCalendar = nullptr;
    AccountReauthNotice* m_notice = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QHash<QString, CalendarToggleRow*> m_rows;
    QPushButton* m_fullAuth = nullptr;
};
