#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class BusyIndicator;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The settings window's Zoom tab: the connection's status, the browser sign-in and sign-out, and the
// user's own server-to-server credentials in a group that opens on demand. It shows `zoomConfigured` and
// `zoomAccountEmail` of the state and calls the state's Zoom operations; its own fields live here.
//
// Each time it is shown it asks for the status, the stored credentials and the account; what those answer
// after it was hidden again is dropped. The buttons' work runs to its end even when the window closes.
class ZoomPane final : public QWidget {
    Q_OBJECT
    // Whether the credentials group is open (the settings window makes the tab taller then).
    Q_PROPERTY(
        bool zoomShowOverride READ zoomShowOverride WRITE setZoomShowOverride NOTIFY zoomShowOverrideChanged)

public:
    explicit ZoomPane(AppState& state, QWidget* parent = nullptr);

    [[nodiscard]] QString zoomAccountId() const;
    [[nodiscard]] QString zoomClientId() const;
    [[nodiscard]] QString zoomClientSecret() const;
    [[nodiscard]] bool zoomTesting() const { return m_testing; }
    // Why saving the credentials by hand failed (shown in their group) / why Connect failed (beside it).
    [[nodiscard]] const std::optional<QString>& zoomError() const { return m_error; }
    [[nodiscard]] const std::optional<QString>& zoomConnectError() const { return m_connectError; }
    [[nodiscard]] bool zoomShowOverride() const { return m_showOverride; }
    void setZoomShowOverride(bool open);
    // A user connection exists (as last asked: on showing, after a sign-in or a sign-out).
    [[nodiscard]] bool zoomConnected() const { return m_connected; }

Q_SIGNALS:
    void zoomShowOverrideChanged(bool open);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> appear(QPointer<ZoomPane> pane, quint64 showing);
    static QCoro::Task<> signIn(QPointer<ZoomPane> pane, QPointer<AppState> state);
    static QCoro::Task<> signOut(QPointer<ZoomPane> pane, QPointer<AppState> state);
    static QCoro::Task<> saveCredentials(QPointer<ZoomPane> pane, QPointer<AppState> state);
    static QCoro::Task<> removeCredentials(QPointer<ZoomPane> pane, QPointer<AppState> state);
    // Whether the showing that started an appearing task is still the current one.
    [[nodiscard]] static bool stillShowing(const QPointer<ZoomPane>& pane, quint64 showing);

    void setTesting(bool testing);
    void setError(std::optional<QString> error);
    void setConnectError(std::optional<QString> error);
    void setConnected(bool connected);
    void retitle();
    void recolor();
    void refresh();

    AppState& m_state;
    bool m_testing = false;
    std::optional<QString> m_error;
    std::optional<QString> m_connectError;
    bool m_showOverride = false;
    bool m_connected = false;
    quint64 m_showing = 0;  // counts showings and hidings

    QLabel* m_connectionHeader;
    QLabel* m_statusIcon;
    QLabel* m_statusText;
    QLabel* m_statusCaption;
    QPushButton* m_signInButton;
    BusyIndicator* m_signInProgress;
    QPushButton* m_disconnectButton;
    QLabel* m_connectErrorText;
    QLabel* m_browserCaption;
    QToolButton* m_disclosure;
    QWidget* m_credentialsGroup;
    QLineEdit* m_accountId;
    QLineEdit* m_clientId;
    QLineEdit* m_clientSecret;
    QPushButton* m_saveButton;
    BusyIndicator* m_saveProgress;
    QPushButton* m_removeButton;
    QLabel* m_errorText;
    QLabel* m_footer;
};
