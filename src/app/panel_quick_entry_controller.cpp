/*
 * Shows and hides one small top-level panel, driven by a system-wide key or by direct calls of
 * toggle(). configure() has to come first: it supplies the state without which toggle() cannot
 * make a panel. The first toggle() builds the panel and its view, and later ones reuse them, with
 * the position worked out again before each showing. The panel is dropped when the state is
 * destroyed.
 */
#include "app/panel_quick_entry_controller.h"

#include "logic/quick_entry_placement.h"
#include "services/speech_dictation.h"
#include "state/app_state.h"
#include "views/quick_entry_view.h"
#include "views/style/app_palette.h"
#include "views/style/state_view_style.h"
#include "views/style/view_environment.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr double kCornerRadius = 16;

}  // namespace

// The panel's window: frameless, above other windows, moved by dragging its background, and cut to the
// rounded shape of its view so that no compositor is needed for the corners.
class QuickEntryPanel final : public QWidget {
public:
    explicit QuickEntryPanel(QuickEntryView* view)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_view(view) {
        setObjectName(QStringLiteral("quickEntryPanel"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the panel the view's parent, so the view is deleted with the panel and
        // m_view stays valid for the panel's lifetime.
        layout->addWidget(view);
        fitToView();
    }

    [[nodiscard]] QuickEntryView* view() const { return m_view; }

    // Takes the width from the view's constant and the height from its size hint, then cuts the
    // mask to that size. It has to run again after anything that alters the hint, or the mask and
    // the fixed size no longer match the content.
    void fitToView() {
        const QSize size(QuickEntryView::kWidth, m_view->sizeHint().height());
        setFixedSize(size);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kCornerRadius, kCornerRadius);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // The window manager moves it where it can; elsewhere the panel follows the pointer itself.
        m_dragOffset.reset();
        // A refused system move, or a missing native window, leads to the manual drag. With the
        // pointer at (500, 300) and the panel at (420, 280) the offset is (80, 20); a pointer at
        // (510, 310) then puts the panel at (430, 290).
        if (!windowHandle() || !windowHandle()->startSystemMove()) {
            m_dragOffset = event->globalPosition().toPoint() - pos();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Without an offset the window manager is doing the move, and the panel must not be moved
        // a second time.
        if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
            move(event->globalPosition().toPoint() - *m_dragOffset);
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragOffset.reset(); }

private:
    QuickEntryView* m_view;
    std::optional<QPoint> m_dragOffset;
};

PanelQuickEntryController::PanelQuickEntryController(std::unique_ptr<HotKeyRegistrar> registrar,
                                                     QObject* parent)
    : QObject(parent), m_hotKey(std::move(registrar)) {}

// Defined here, where QuickEntryPanel is a complete type, as the unique_ptr needs it to delete the
// panel.
PanelQuickEntryController::~PanelQuickEntryController() = default;

QWidget* PanelQuickEntryController::panel() const {
    return m_panel.get();
}

QuickEntryView* PanelQuickEntryController::view() const {
    return m_panel ? m_panel->view() : nullptr;
}

void PanelQuickEntryController::configure(AppState& state) {
    // Only the first call counts. A later one, even with another state, changes nothing.
    if (m_configured) {
        return;
    }
    m_configured = true;
    m_app = &state;
    // The panel shows the state: it goes with it.
    connect(&state, &QObject::destroyed, this, [this] { m_panel.reset(); });
    QPointer<PanelQuickEntryController> self(this);
    m_hotKey.onPressed = [self] {
        if (self) {
            self->toggle(ActivationToken{self->m_hotKey.lastPressTime(), {}, {}});
        }
    };
    // The press handler above is set whether or not the key is registered here, so a registration
    // made later through hotKey() reaches toggle() as well.
    if (state.globalQuickEntryEnabled.value()) {
        m_hotKey.registerHotKey(GlobalHotKey::kQuickEntryKeyCode, GlobalHotKey::kQuickEntryModifiers);
        state.reportQuickEntryHotKey(false);
    }
}

void PanelQuickEntryController::toggle(const ActivationToken& token) {
    if (m_panel && m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    // Null before configure() and again once the state is gone; there is nothing to show then.
    if (!m_app) {
        return;
    }
    if (!m_panel) {
        makePanel(*m_app);
    }
    // Placed before it is shown, so that it does not appear in one spot and jump to another.
    // Activation comes last because the native window handle may not exist until show().
    positionPanel();
    m_panel->show();
    m_panel->raise();
    activateWindowWithToken(m_panel->windowHandle(), token);
}

void PanelQuickEntryController::hide() {
    if (m_panel) {
        m_panel->hide();
    }
}

void PanelQuickEntryController::disable() {
    // Only the key is given up and the panel hidden. The panel object is kept, and toggle() can
    // still show it.
    m_hotKey.unregister();
    hide();
}

void PanelQuickEntryController::makePanel(AppState& state) {
    QPointer<PanelQuickEntryController> self(this);
    auto* view = new QuickEntryView(
        state,
        [self] {
            if (self) {
                self->hide();
            }
        },
        makeDictation ? makeDictation() : nullptr);
    m_panel = std::make_unique<QuickEntryPanel>(view);
    // The theme as it is now; a later change of theme does not reach a panel already made.
    const ViewStyle style = viewStyleOf(state);
    setViewStyle(m_panel.get(), style);
    // A scheme set in the theme brings its own palette, otherwise the application's is used. An
    // accent then replaces just the highlight colour of either.
    QPalette palette = style.theme.scheme ? appPalette(*style.theme.scheme) : QApplication::palette();
    if (style.theme.accent) {
        palette.setColor(QPalette::Highlight, *style.theme.accent);
    }
    m_panel->setPalette(palette);
    // Fitted again because the style and palette were applied after the constructor's fit, and the
    // text scale can change the view's height.
    m_panel->fitToView();
}

void PanelQuickEntryController::positionPanel() {
    const QWidget* focused = QApplication::activeWindow();
    // The panel being active says nothing about where the user works, so it does not mark a screen
    // as focused. The same holds when no window of this application is active; the pointer's
    // position is passed on in either case.
    if (focused == m_panel.get()) {
        focused = nullptr;
    }
    QList<PanelScreen> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        screens.append(
            {screen->geometry(), screen->availableGeometry(), focused && focused->screen() == screen});
    }
    const std::optional<QPoint> origin = quickEntryPanelPosition(screens, QCursor::pos(), m_panel->size());
    // Without a position the panel stays where it was.
    if (origin) {
        m_panel->move(*origin);
    }
}
