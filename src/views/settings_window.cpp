#include "views/settings_window.h"

#include "foundation/app_language.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/appearance/appearance_pane.h"
#include "views/settings/booking_pane.h"
#include "views/settings/zoom_pane.h"
#include "views/style/symbol_icons.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

struct Pane {
    const char* name;
    const char16_t* japanese;
    const char16_t* english;
    const char* symbol;
};

// clang-format off
constexpr Pane kPanes[] = {
    {"general", u"一般", u"General", "gearshape"},
    {"appearance", u"外観", u"Appearance", "paintpalette"},
    {"accounts", u"アカウント", u"Accounts", "person.2"},
    {"zoom", u"Zoom", u"Zoom", "video"},
    {"booking", u"予約リンク", u"Booking Links", "link"},
    {"language", u"言語", u"Language", "globe"},
};
// clang-format on

constexpr int kWidth = 1040;
constexpr int kPreferredHeight = 880;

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
        if (name == QLatin1String("zoom")) {
            content = new ZoomPane(m_state, m_tabs);
        } else if (name == QLatin1String("appearance")) {
            content = new AppearancePane(m_state, m_tabs);
        } else if (name == QLatin1String("booking")) {
            content = new BookingPane(m_state, nullptr, m_tabs);
        } else {
            content = new QWidget(m_tabs);
        }
        content->setObjectName(name);
        m_tabs->addTab(content, symbolIcon(QLatin1String(pane.symbol)), QString());
    }
    int height = kPreferredHeight;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int available = screen->availableGeometry().height() - 80;
        if (available > 200) {
            height = std::min(available, height);
        }
    }
    resize(kWidth, height);
    connect(&LocaleSettings::shared(), &LocaleSettings::changed, this, &SettingsWindow::retitle);
    retitle();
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
    setLayoutDirection(isRightToLeftLanguage(LocaleSettings::shared().code()) ? Qt::RightToLeft
                                                                              : Qt::LeftToRight);
}
