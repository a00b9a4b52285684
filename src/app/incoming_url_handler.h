#pragma once

#include <QUrl>

#include <functional>

class AppState;

// Addresses of the application's own scheme "daymosaic", handed in by the desktop or by a second launch.
// Every call is logged with host and path (never the query). The only thing an address can do is finish
// a Zoom connection that the user started here: a hand-off value ("handoff", with the sign-in's "state")
// is redeemed only while such a connection waits, only with that connection's state, and only once; no
// address starts a sign-in by itself.
class IncomingURLHandler {
public:
    // `showSettings` brings the application and its settings window to the front.
    IncomingURLHandler(AppState& state, std::function<void()> showSettings);

    void open(const QUrl& url);

    // Whether a hand-off is being redeemed right now.
    [[nodiscard]] bool isRedeeming() const { return m_redeeming; }

private:
    void redeem(QString handoff, QString signInState);

    AppState& m_state;
    std::function<void()> m_showSettings;
    bool m_redeeming = false;
};
