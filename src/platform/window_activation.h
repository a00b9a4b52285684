#pragma once

#include <QByteArray>
#include <QtGlobal>

class QWindow;

// Proof of a recent user action that lets a window of ours take the keyboard focus when the request
// came from outside the application (a system-wide key, a launch from a key binding): window managers
// refuse focus to a window that cannot show one.
struct ActivationToken {
    // The X server time of the key press (0: none).
    quint32 xTime = 0;
    // The startup-notification id of an X launch (DESKTOP_STARTUP_ID).
    QByteArray startupId;
    // The xdg-activation token of a Wayland launch (XDG_ACTIVATION_TOKEN).
    QByteArray waylandToken;

    bool operator==(const ActivationToken&) const = default;

    // The token this process was launched with: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID. Read it
    // before the application object exists: the display connection takes them out of the environment.
    [[nodiscard]] static ActivationToken ofLaunch();
    // One line of text without spaces, for the hand-over to a running instance ("" for no token).
    [[nodiscard]] QByteArray encoded() const;
    [[nodiscard]] static ActivationToken decoded(const QByteArray& text);
    // The time to present to an X window manager: the press's, else the one a startup id carries.
    [[nodiscard]] quint32 effectiveXTime() const;
};

// Activates a shown window with the token: on X11 the window manager receives the activation request
// with the token's time and the launch's startup notification is completed; on Wayland the compositor
// receives the activation token. Without a token it is a plain activation request.
void activateWindowWithToken(QWindow* window, const ActivationToken& token);

// Moves a shown window that sits on another virtual desktop to the one on the screen (on X11, through
// the window manager; elsewhere nothing), so that a question asked over it is seen where the user is.
void moveWindowToCurrentDesktop(QWindow* window);
