/*
 * Puts the settings panes into tabs and fits the window's height to the tab in front. The rows of
 * `kPanes` give the tabs their order, names and icons, and `retitle` relies on a tab and its row
 * having the same index. Changes of tab, settings or screen and the opening of the Zoom
 * credentials all lead to `fitHeight`, which gets its number from `wantedHeight`.
 */
#include "views/settings_window.h"

#include "foundation/app_language.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "logic/settings_window_height.h"
#include "logic/window_fit.h"
#include "state/app_state.h"
#include "views/appearance/appearance_pane.h"
#include "views/settings/accounts_pane.h"
#include "views/settings/booking_pane.h"
#include "views/settings/general_pane.h"
#include "views/settings/language_pane.h"
#include "views/settings/zoom_pane.h"
#include "views/style/language_texts.h"
#include "views/style/symbol_icons.h"

#include <QAction>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// One row for each tab, in tab order. `name` picks the class in the constructor and becomes the
// pane's object name; a name not handled there gets an empty widget.
struct Pane {
    const char* name;
    const char16_t* japanese;
    const char16_t* english;
    const char* symbol;
    bool scrollsItself;  // its columns are scroll areas of their own
};

// clang-format off
constexpr Pane kPanes[] = {
    {"general", u"一般", u"General", "gearshape", false},
    {"appearance", u"外観", u"Appearance", "paintpalette", true},
    {"accounts", u"アカウント", u"Accounts", "person.2", false},
    {"zoom", u"Zoom", u"Zoom", "video", false},
    {"booking", u"予約リンク", u"Booking Links", "link", false},
    {"language", u"言語", u"Language", "globe", false},
};
// clang-format on

}  // namespace

SettingsWindow::SettingsWindow(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("settingsWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    for (const Pane& pane : kPanes) {
        const QLatin1String name(pane.name);
        QWidget* content = nullptr;
        if (name == QLatin1String("general")) {
            content = new GeneralPane(m_state);
        } else if (name == QLatin1String("accounts")) {
            content = new AccountsPane(m_state);
        } else if (name == QLatin1String("zoom")) {
            // Kept in a member because `wantedHeight` and a connection below use it without a null
            // check, so the table has to keep its "zoom" row.
            m_zoom = new ZoomPane(m_state);
            content = m_zoom;
        } else if (name == QLatin1String("appearance")) {
            content = new AppearancePane(m_state);
        } else if (name == QLatin1String("booking")) {
            content = new BookingPane(m_state);
        } else if (name == QLatin1String("language")) {
            content = new LanguagePane(m_state);
        } else {
            content = new QWidget;
        }
        content->setObjectName(name);
        if (pane.scrollsItself) {
            m_tabs->addTab(content, symbolIcon(QLatin1String(pane.symbol)), QString());
            continue;
        }
        // A tab capped by a small screen scrolls rather than cutting its content off.
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setObjectName(QString(name) + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The pane takes the width of the scroll area. As the horizontal bar is off, parts of a
        // wider pane could not be scrolled to.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        m_tabs->addTab(scroll, symbolIcon(QLatin1String(pane.symbol)), QString());
    }
    // Connected only after the tabs are in: adding the first one makes it current and emits this
    // signal, and `fitHeight` would then run before the Zoom pane exists.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { fitHeight(true); });
    connect(&m_state, &AppState::settingsChanged, this, [this] { fitHeight(false); });
    connect(m_zoom, &ZoomPane::zoomShowOverrideChanged, this, [this] { fitHeight(false); });
    LanguageTexts::follow(this, [this] { retitle(); });
    auto* closeWindow = new QAction(this);
    closeWindow->setObjectName(QStringLiteral("closeSettings"));
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    closeWindow->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
    retitle();
    fitHeight(true);
}

// Undoes the wrapping done in the constructor, so callers get the pane whether or not it sits in a
// scroll area. An index out of range gives null.
QWidget* SettingsWindow::pane(int index) const {
    QWidget* tab = m_tabs->widget(index);
    const auto* scroll = qobject_cast<QScrollArea*>(tab);
    return scroll ? scroll->widget() : tab;
}

int SettingsWindow::wantedHeight() const {
    // `currentIndex` is -1 when there are no tabs, hence the lower bound of 0. The cast needs the
    // values of `SettingsTab` to follow the order of `kPanes`.
    const auto tab = static_cast<SettingsTab>(std::max(0, m_tabs->currentIndex()));
    const int preferred =
        settingsTabPreferredHeight(tab, m_state.showNews.value(), m_zoom->zoomShowOverride());
    // The window's own screen, else the primary one (QWidget::screen falls back to it).
    const QScreen* shownOn = screen();
    return settingsWindowHeight(
        preferred, shownOn ? std::optional(shownOn->availableGeometry().height()) : std::nullopt);
}

// Without `force`, the window is resized only when the wanted height differs from the last one
// fitted. If 500 was fitted and the window has since been dragged to 600, a settings change that
// still wants 500 leaves it at 600, while a change of tab fits it anew.
void SettingsWindow::fitHeight(bool force) {
    const int height = wantedHeight();
    if (!force && height == m_fittedHeight) {
        return;
    }
    m_fittedHeight = height;
    // A screen narrower than the window's width gets a window that fits it.
    const QScreen* shownOn = screen();
    const QRect available = shownOn ? shownOn->availableGeometry() : QRect();
    // Only the width is taken from the result, as `wantedHeight` has already weighed the height
    // against the screen.
    resize(fittedWindowSize({kWidth, height}, {0, height}, available).width(), height);
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWindow* window = windowHandle();
    // The native window may not exist before the first showing and can be replaced later.
    // Remembering the watched one keeps repeated showings from connecting the same window twice.
    if (window && window != m_watchedWindow) {
        m_watchedWindow = window;
        connect(window, &QWindow::screenChanged, this, [this] { fitHeight(false); });
    }
    fitHeight(false);
}

void SettingsWindow::retitle() {
    setWindowTitle(L(QStringLiteral("設定"), QStringLiteral("Settings")));
    for (int index = 0; index < m_tabs->count(); ++index) {
        const Pane& pane = kPanes[index];
        // "Zoom" is the service's name in every language.
        m_tabs->setTabText(index,
                           QLatin1String(pane.name) == QLatin1String("zoom")
                               ? QString::fromUtf16(pane.english)
                               : L(QString::fromUtf16(pane.japanese), QString::fromUtf16(pane.english)));
    }
    // Set on the window, the direction also reaches the child widgets that have none of their own.
    setLayoutDirection(isRightToLeftLanguage(LocaleSettings::shared().code()) ? Qt::RightToLeft
                                                                              : Qt::LeftToRight);
}
