/*
 * Brings a window to the front, or to the current desktop, using launch credentials that can be
 * read from the environment and passed on as one line of text. A token comes from the environment
 * or from decoded text, and activation then uses whichever part suits the running platform: the
 * Wayland token goes back into the environment before Qt's own request, while on X11 extra
 * messages follow that request. The X11 helpers borrow Qt's connection and address the window
 * manager through client messages sent to the root window. Their lookups wait for a server reply,
 * but their messages are only queued until the final flush.
 */
#include "platform/window_activation.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const QByteArray kStartupIdField = QByteArrayLiteral("startup-id=");
const QByteArray kWaylandTokenField = QByteArrayLiteral("xdg-activation-token=");

// The connection belongs to Qt and must not be closed here. The result is null without an
// application object or when Qt does not run on X11.
xcb_connection_t* qtX11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 passed for only-if-exists makes the server create a missing atom, so XCB_ATOM_NONE comes
// back only when the request fails. Each call costs a round trip.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A tree query reports the root along with the children, which finds the right root on a display
// with several screens. XCB_WINDOW_NONE means the query failed, for instance because the window is
// gone.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return root;
}

// The window that carries the user time of `window` (_NET_WM_USER_TIME_WINDOW), else the window itself.
xcb_window_t userTimeWindow(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom(connection, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW,
                         0, 1),
        nullptr);
    xcb_window_t result = window;
    // A missing property or one of another type yields a length of 0, so the value is read only
    // when exactly one 32-bit item arrived.
    if (reply && xcb_get_property_value_length(reply) == 4) {
        result = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return result;
}

// The event goes to the root, where the substructure masks let the window manager receive it,
// while `window` inside the message names the window concerned. `format` is the item width in
// bits, which the server needs to swap bytes correctly for clients of another byte order.
void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const quint8 (&data)[20], quint8 format) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = format;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data8, data, sizeof data);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// The startup-notification "remove" message: the launch that carried the id is complete.
void completeStartup(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                     const QByteArray& id) {
    QByteArray text = QByteArrayLiteral("remove: ID=\"");
    // Quotes and backslashes would end or distort the quoted value, so each gets a backslash: a"b
    // is sent as a\"b.
    for (const char c : id) {
        if (c == '"' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    text += "\"";
    // The terminating zero is part of the payload, as it tells the receiver where the text ends.
    text += '\0';
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // A client message holds 20 bytes, so longer text is split. A 10-character id gives 12 + 10 +
    // 1 + 1 = 24 bytes: a first message of 20 and a second of 4, padded with zeros. Only the first
    // uses the BEGIN type, which marks where a new text starts.
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        quint8 chunk[20] = {};
        std::memcpy(chunk, text.constData() + offset, size_t(qMin<qsizetype>(20, text.size() - offset)));
        sendToRoot(connection, root, window, offset == 0 ? begin : more, chunk, 8);
    }
}

void activateOnX11(xcb_connection_t* connection, QWindow* window, const ActivationToken& token) {
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE) {
        return;
    }
    // Without a timestamp no activation message is sent, but the startup sequence below is still
    // completed. The user time is written before the request so that the window manager already
    // sees it when judging the request.
    if (const quint32 time = token.effectiveXTime()) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, userTimeWindow(connection, id),
                            atom(connection, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &time);
        const quint32 request[5] = {1 /* from an application */, time, 0, 0, 0};
        quint8 data[20];
        std::memcpy(data, request, sizeof data);
        sendToRoot(connection, root, id, atom(connection, "_NET_ACTIVE_WINDOW"), data, 32);
    }
    if (!token.startupId.isEmpty()) {
        completeStartup(connection, root, id, token.startupId);
    }
    // Sending only fills the connection's output buffer; the flush gets it to the server now
    // instead of at some later request.
    xcb_flush(connection);
}

// A CARDINAL property of one value, or nullopt when the window has none.
std::optional<quint32> cardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<quint32> result;
    if (reply && xcb_get_property_value_length(reply) == 4) {
        result = *static_cast<const quint32*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return result;
}

void moveToCurrentDesktopOnX11(xcb_connection_t* connection, QWindow* window) {
    constexpr quint32 kAllDesktops = 0xFFFFFFFF;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE) {
        return;
    }
    const xcb_atom_t desktopAtom = atom(connection, "_NET_WM_DESKTOP");
    const std::optional<quint32> current =
        cardinalProperty(connection, root, atom(connection, "_NET_CURRENT_DESKTOP"));
    const std::optional<quint32> own = cardinalProperty(connection, id, desktopAtom);
    // Nothing is sent if either desktop is unknown, if the window is already there, or if it is
    // shown on all desktops, since a move would pin it to one. With current 2 and own 0, the
    // request below starts with 2, 1.
    if (!current || !own || *own == *current || *own == kAllDesktops) {
        return;
    }
    const quint32 request[5] = {*current, 1 /* from an application */, 0, 0, 0};
    quint8 data[20];
    std::memcpy(data, request, sizeof data);
    sendToRoot(connection, root, id, desktopAtom, data, 32);
    xcb_flush(connection);
}

}  // namespace

ActivationToken ActivationToken::ofLaunch() {
    ActivationToken token;
    token.waylandToken = qgetenv("XDG_ACTIVATION_TOKEN");
    // The X11 id is read only when there is no Wayland token, so a launch token never carries
    // both.
    if (token.waylandToken.isEmpty()) {
        token.startupId = qgetenv("DESKTOP_STARTUP_ID");
    }
    return token;
}

// Percent-encoding turns a comma inside a value into %2C, so the joining comma stays an
// unambiguous separator: the id a,b becomes startup-id=a%2Cb. Empty parts are left out, and
// `xTime` is not written.
QByteArray ActivationToken::encoded() const {
    QByteArrayList fields;
    if (!startupId.isEmpty()) {
        fields.append(kStartupIdField + startupId.toPercentEncoding());
    }
    if (!waylandToken.isEmpty()) {
        fields.append(kWaylandTokenField + waylandToken.toPercentEncoding());
    }
    return fields.join(',');
}

// Reverses encoded(). Unknown fields are skipped, a repeated field overwrites the earlier one, and
// empty text sets neither value.
ActivationToken ActivationToken::decoded(const QByteArray& text) {
    ActivationToken token;
    for (const QByteArray& field : text.split(',')) {
        if (field.startsWith(kStartupIdField)) {
            token.startupId = QByteArray::fromPercentEncoding(field.mid(kStartupIdField.size()));
        } else if (field.startsWith(kWaylandTokenField)) {
            token.waylandToken = QByteArray::fromPercentEncoding(field.mid(kWaylandTokenField.size()));
        }
    }
    return token;
}

// An explicit `xTime` wins; otherwise the digits ending the startup id are used, so app-1_TIME4821
// gives 4821. The result is 0, meaning no time, when the suffix is missing or its number exceeds
// 32 bits.
quint32 ActivationToken::effectiveXTime() const {
    if (xTime != 0) {
        return xTime;
    }
    static const QRegularExpression kTime(QStringLiteral("_TIME(\\d+)$"));
    const QRegularExpressionMatch match = kTime.match(QString::fromUtf8(startupId));
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

void activateWindowWithToken(QWindow* window, const ActivationToken& token) {
    if (!window) {
        return;
    }
    if (!token.waylandToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        // The compositor plugin hands this variable over with the next activation request.
        qputenv("XDG_ACTIVATION_TOKEN", token.waylandToken);
    }
    // This must come after the token is placed in the environment, and it runs on every platform,
    // even with an empty token.
    window->requestActivate();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (xcb_connection_t* connection = qtX11Connection()) {
            activateOnX11(connection, window, token);
        }
    }
}

// Does nothing for a null window or on platforms other than X11.
void moveWindowToCurrentDesktop(QWindow* window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    if (xcb_connection_t* connection = qtX11Connection()) {
        moveToCurrentDesktopOnX11(connection, window);
    }
}
