#include "views/menu_bar_window.h"

#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/style/symbol_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace {

constexpr int kWidth = 320;

QToolButton* footerButton(const char* name, const char* symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(symbolIcon(QLatin1String(symbol)));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

MenuBarWindow::MenuBarWindow(AppState& state, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_state(state),
      m_hooks(std::move(hooks)),
      m_openCalendar(footerButton("openCalendar", "calendar", this)),
      m_refresh(footerButton("refresh", "arrow.clockwise", this)),
      m_settings(footerButton("settings", "gearshape", this)),
      m_quit(footerButton("quit", "power", this)) {
    setObjectName(QStringLiteral("menuBarWindow"));
    setFixedWidth(kWidth);
    m_openCalendar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* footer = new QHBoxLayout(this);
    footer->setContentsMargins(14, 10, 14, 10);
    footer->setSpacing(12);
    footer->addWidget(m_openCalendar);
    footer->addStretch(1);
    footer->addWidget(m_refresh);
    footer->addWidget(m_settings);
    footer->addWidget(m_quit);

    connect(m_openCalendar, &QToolButton::clicked, this, [this] {
        hide();
        m_hooks.openCalendar();
    });
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        [](QPointer<AppState> state) -> QCoro::Task<> {
            if (state) {
                co_await state->refresh(true);
            }
        }(QPointer<AppState>(&m_state));
    });
    connect(m_settings, &QToolButton::clicked, this, [this] {
        hide();
        m_hooks.openSettings();
    });
    connect(m_quit, &QToolButton::clicked, this, [this] { m_hooks.quit(); });
    connect(&LocaleSettings::shared(), &LocaleSettings::changed, this, &MenuBarWindow::retitle);
    retitle();
}

void MenuBarWindow::retitle() {
    m_openCalendar->setText(L(QStringLiteral("カレンダーを開く"), QStringLiteral("Open Calendar")));
    m_refresh->setToolTip(L(QStringLiteral("更新"), QStringLiteral("Refresh")));
    m_settings->setToolTip(L(QStringLiteral("設定"), QStringLiteral("Settings")));
    m_quit->setToolTip(L(QStringLiteral("終了"), QStringLiteral("Quit")));
}

void MenuBarWindow::popUp(const QPoint& anchor) {
    adjustSize();
    QRect frame(QPoint(anchor.x() - width() / 2, anchor.y()), size());
    if (const QScreen* screen = QGuiApplication::screenAt(anchor) ? QGuiApplication::screenAt(anchor)
                                                                  : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A tray at the bottom of the screen: open upwards.
        if (frame.bottom() > area.bottom()) {
            frame.moveBottom(anchor.y());
        }
        frame.moveLeft(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    }
    move(frame.topLeft());
    show();
    raise();
}

void MenuBarWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    [](QPointer<AppState> state) -> QCoro::Task<> {
        if (state) {
            co_await state->syncIfStale(10.0);
        }
    }(QPointer<AppState>(&m_state));
}
