#pragma once

#include "models/calendar_subscription.h"
#include "views/sheet_dialog.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>

class AppState;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SidebarActionButton;

// One subscribed feed in the sidebar: its colour's swatch (hollow while switched off) and its name, with a
// warning mark and tooltip while its last fetch failed. A click switches the feed on or off; the context
// menu unsubscribes without asking.
class SubscriptionRow final : public QAbstractButton {
    Q_OBJECT

public:
    SubscriptionRow(AppState& state, CalendarSubscription subscription, QWidget* parent = nullptr);

    [[nodiscard]] const CalendarSubscription& subscription() const { return m_subscription; }
    void setSubscription(const CalendarSubscription& subscription);
    // `showsEventsReadBefore`: the events of an earlier fetch are shown meanwhile, and the tooltip says so.
    void setFailed(bool failed, bool showsEventsReadBefore);
    [[nodiscard]] bool isFailed() const { return m_failed; }
    // The tooltip of a failed fetch, in the interface language.
    void updateFailureText();
    // The context menu's one entry, "Unsubscribe".
    [[nodiscard]] QAction* unsubscribeAction() const { return m_unsubscribe; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarSubscription m_subscription;
    QAction* m_unsubscribe = nullptr;
    bool m_failed = false;
    bool m_showsEventsReadBefore = false;
};

// The small sheet in which a feed is subscribed by its address. Its two fields write through to the
// drafts of the section that shows it; Escape and closing the window leave them as they are.
class SidebarSubscribeSheet final : public SheetDialog {
    Q_OBJECT

public:
    SidebarSubscribeSheet(QString draftName, QString draftURL, std::function<void()> onDismiss,
                          QWidget* parent);

    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] QLineEdit* urlField() const { return m_url; }
    [[nodiscard]] QPushButton* addButton() const { return m_add; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    // Enables Add while neither text is blank once spaces and tabs are taken from its ends.
    void setCanAdd(bool canAdd);

Q_SIGNALS:
    void nameEdited(const QString& text);
    void urlEdited(const QString& text);
    void addClicked();
    void cancelClicked();

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_url = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_add = nullptr;
};

// The sidebar's subscribed calendars: a row per subscription, an "Add ..." row per suggested feed that
// is not subscribed yet (compared by the exact address text), and "Subscribe by URL", which opens the
// subscribe sheet. Made once; its drafts outlive the sheet and every change of the list.
class SidebarSubscriptionsSection final : public QWidget {
    Q_OBJECT

public:
    // The colour of every feed subscribed through the sheet.
    static inline const QString kAddedFeedColor = QStringLiteral("#0B84FF");

    explicit SidebarSubscriptionsSection(AppState& state, QWidget* parent = nullptr);
    ~SidebarSubscriptionsSection() override;

    [[nodiscard]] QLabel* header() const { return m_header; }
    [[nodiscard]] QList<SubscriptionRow*> rows() const;
    // The rows of the suggested feeds that are shown.
    [[nodiscard]] QList<SidebarActionButton*> presetRows() const;
    [[nodiscard]] SidebarActionButton* subscribeButton() const { return m_subscribe; }

    [[nodiscard]] const QString& draftName() const { return m_draftName; }
    [[nodiscard]] const QString& draftURL() const { return m_draftURL; }
    [[nodiscard]] bool isShowingAddSheet() const { return m_sheet != nullptr; }
    [[nodiscard]] SidebarSubscribeSheet* addSheet() const { return m_sheet; }

    void openAddSheet();
    // The sheet's Add: trims both drafts of spaces and tabs and, when neither is empty, subscribes to the
    // address under the name, empties the drafts and closes the sheet.
    void addFromSheet();
    // The sheet's Cancel: empties the drafts and closes the sheet.
    void cancelSheet();

private:
    void updateRows();
    void restyle();
    [[nodiscard]] bool canAdd() const;
    void closeSheet();

    AppState& m_state;
    QString m_draftName;
    QString m_draftURL;
    QLabel* m_header = nullptr;
    QWidget* m_rowBox = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QHash<QString, SubscriptionRow*> m_rows;   // by id
    QList<SidebarActionButton*> m_presetRows;  // in the order of the suggested feeds
    SidebarActionButton* m_subscribe = nullptr;
    QPointer<SidebarSubscribeSheet> m_sheet;
};
