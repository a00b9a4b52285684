#include "views/style/symbol_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QStandardPaths>

namespace {

// Symbols drawn by the icon theme. Everything else has a drawing of its own under :/symbols/.
const QHash<QString, QString>& themeIconNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("airplane"), QStringLiteral("airplane-mode-symbolic")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("edit-undo-symbolic")},
        {QStringLiteral("arrow.right.to.line"), QStringLiteral("go-last-symbolic")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("emblem-synchronizing-symbolic")},
        {QStringLiteral("arrowtriangle.down.fill"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("arrowtriangle.up.fill"), QStringLiteral("pan-up-symbolic")},
        {QStringLiteral("bell.fill"), QStringLiteral("preferences-system-notifications-symbolic")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-default-symbolic")},
        {QStringLiteral("checkmark.square"), QStringLiteral("checkbox-checked-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down-symbolic")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("clock"), QStringLiteral("preferences-system-time-symbolic")},
        {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("weather-storm-symbolic")},
        {QStringLiteral("cloud.drizzle.fill"), QStringLiteral("weather-showers-scattered-symbolic")},
        {QStringLiteral("cloud.fill"), QStringLiteral("weather-overcast-symbolic")},
        {QStringLiteral("cloud.heavyrain.fill"), QStringLiteral("weather-showers-symbolic")},
        {QStringLiteral("cloud.rain.fill"), QStringLiteral("weather-showers-symbolic")},
        {QStringLiteral("cloud.sleet.fill"), QStringLiteral("weather-snow-symbolic")},
        {QStringLiteral("cloud.snow.fill"), QStringLiteral("weather-snow-symbolic")},
        {QStringLiteral("cloud.sun"), QStringLiteral("weather-few-clouds-symbolic")},
        {QStringLiteral("cloud.sun.fill"), QStringLiteral("weather-few-clouds-symbolic")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("computer-symbolic")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("eye"), QStringLiteral("view-reveal-symbolic")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-conceal-symbolic")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("heart.fill"), QStringLiteral("emote-love-symbolic")},
        {QStringLiteral("house"), QStringLiteral("go-home-symbolic")},
        {QStringLiteral("largecircle.fill.circle"), QStringLiteral("radio-checked-symbolic")},
        {QStringLiteral("link"), QStringLiteral("insert-link-symbolic")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-bullet-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("mappin.and.ellipse"), QStringLiteral("mark-location-symbolic")},
        {QStringLiteral("mappin.slash"), QStringLiteral("location-services-disabled-symbolic")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("minus.circle.fill"), QStringLiteral("dialog-error-symbolic")},
        {QStringLiteral("paintpalette"), QStringLiteral("preferences-color-symbolic")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("person"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("person.2"), QStringLiteral("system-users-symbolic")},
        {QStringLiteral("person.2.fill"), QStringLiteral("system-users-symbolic")},
        {QStringLiteral("person.badge.plus"), QStringLiteral("contact-new-symbolic")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("person.crop.circle.fill"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("insert-image-symbolic")},
        {QStringLiteral("photo.fill"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown-symbolic")},
        {QStringLiteral("repeat"), QStringLiteral("media-playlist-repeat-symbolic")},
        {QStringLiteral("shuffle"), QStringLiteral("media-playlist-shuffle-symbolic")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save-symbolic")},
        {QStringLiteral("square.grid.3x3"), QStringLiteral("view-app-grid-symbolic")},
        {QStringLiteral("square.on.square"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("sun.horizon.fill"), QStringLiteral("daytime-sunrise-symbolic")},
        {QStringLiteral("sun.max"), QStringLiteral("weather-clear-symbolic")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("weather-clear-symbolic")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left-symbolic")},
        {QStringLiteral("trash"), QStringLiteral("user-trash-symbolic")},
        {QStringLiteral("video"), QStringLiteral("camera-video-symbolic")},
        {QStringLiteral("video.fill"), QStringLiteral("camera-video-symbolic")},
        {QStringLiteral("wind"), QStringLiteral("weather-windy-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
    };
    return names;
}

// Drawings of our own that stand for a second name too.
const QHash<QString, QString>& drawingAliases() {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("questionmark.circle.fill"), QStringLiteral("questionmark.circle")},
    };
    return aliases;
}

QString drawingPath(const QString& symbolName) {
    return QStringLiteral(":/symbols/") + drawingAliases().value(symbolName, symbolName) +
           QStringLiteral(".svg");
}

// Offscreen and bare X sessions have no platform theme: Qt then searches only its resources and sets
// no theme name, so theme lookups find nothing. Make the system's icon folders searchable and let the
// lookup start from the base theme, from which it falls back to the fallback theme (Adwaita).
void makeIconThemeSearchable() {
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList systemFolders = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString& folder : systemFolders) {
            if (!paths.contains(folder)) {
                paths.append(folder);
            }
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName(QStringLiteral("hicolor"));
        }
        return true;
    }();
    Q_UNUSED(done);
}

// The untinted symbol: the theme's icon or our own drawing.
QIcon sourceIcon(const QString& symbolName) {
    const auto themeName = themeIconNames().constFind(symbolName);
    if (themeName != themeIconNames().cend()) {
        makeIconThemeSearchable();
        return QIcon::fromTheme(*themeName);
    }
    const QString path = drawingPath(symbolName);
    if (QFile::exists(path)) {
        return QIcon(path);
    }
    return {};
}

QPixmap tinted(const QIcon& source, const QString& symbolName, const QSize& size, const QColor& color,
               qreal devicePixelRatio) {
    const QSize pixels = size * devicePixelRatio;
    const QString key = QStringLiteral("symbol:%1:%2x%3:%4")
                            .arg(symbolName)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap result;
    if (QPixmapCache::find(key, &result)) {
        return result;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        source.paint(&painter, QRect(QPoint(0, 0), pixels));
        // Keep the drawing's coverage, replace its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

// Paints the symbol in the palette's text colour for the mode, looked up at paint time so the icon
// follows a change between light and dark.
class TintedSymbolEngine final : public QIconEngine {
public:
    TintedSymbolEngine(QString symbolName, QIcon source)
        : m_symbolName(std::move(symbolName)), m_source(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap image = tinted(m_source, m_symbolName, rect.size(), colorFor(mode), ratio);
        Q_UNUSED(state);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return tinted(m_source, m_symbolName, size, colorFor(mode), 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return tinted(m_source, m_symbolName, size / scale, colorFor(mode), scale);
    }

    [[nodiscard]] QIconEngine* clone() const override {
        return new TintedSymbolEngine(m_symbolName, m_source);
    }
    [[nodiscard]] QString key() const override { return QStringLiteral("daymosaic-symbol"); }
    [[nodiscard]] bool isNull() override { return m_source.isNull(); }
    [[nodiscard]] QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};
    }

private:
    static QColor colorFor(QIcon::Mode mode) {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
            case QIcon::Disabled:
                return palette.color(QPalette::Disabled, QPalette::WindowText);
            case QIcon::Selected:
                return palette.color(QPalette::Active, QPalette::HighlightedText);
            default:
                return palette.color(QPalette::Active, QPalette::WindowText);
        }
    }

    QString m_symbolName;
    QIcon m_source;
};

}  // namespace

QString directionalSymbol(const QString& symbolName, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft) {
        return symbolName;
    }
    static const QHash<QString, QString> mirrored = {
        {QStringLiteral("chevron.left"), QStringLiteral("chevron.right")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron.left")},
        {QStringLiteral("arrow.left"), QStringLiteral("arrow.right")},
        {QStringLiteral("arrow.right"), QStringLiteral("arrow.left")},
    };
    return mirrored.value(symbolName, symbolName);
}

bool isKnownSymbol(const QString& symbolName) {
    return themeIconNames().contains(symbolName) || QFile::exists(drawingPath(symbolName));
}

QIcon symbolIcon(const QString& symbolName) {
    QIcon source = sourceIcon(symbolName);
    if (source.isNull()) {
        return {};
    }
    return QIcon(new TintedSymbolEngine(symbolName, std::move(source)));
}

QPixmap symbolPixmap(const QString& symbolName, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    const QIcon source = sourceIcon(symbolName);
    if (source.isNull()) {
        return {};
    }
    return tinted(source, symbolName, QSize(pixelSize, pixelSize), color, devicePixelRatio);
}

std::optional<QColor> symbolOwnColor(const QString& symbolName) {
    // The colour that carries the picture's meaning; the monochrome drawings take it whole.
    if (symbolName.startsWith(QLatin1String("sun."))) {
        return QColor(0xFF, 0x9F, 0x0A);
    }
    if (symbolName.contains(QLatin1String("snow")) || symbolName.contains(QLatin1String("sleet"))) {
        return QColor(0x7F, 0xC8, 0xF8);
    }
    if (symbolName.contains(QLatin1String("rain")) || symbolName.contains(QLatin1String("drizzle"))) {
        return QColor(0x0A, 0x84, 0xFF);
    }
    if (symbolName == QLatin1String("cloud.sun.fill") || symbolName == QLatin1String("cloud.sun")) {
        return QColor(0xFF, 0xB3, 0x40);
    }
    if (symbolName.startsWith(QLatin1String("cloud."))) {
        return QColor(0x98, 0x98, 0x9D);
    }
    return std::nullopt;
}

QPixmap multicolorSymbolPixmap(const QString& symbolName, int pixelSize, const QColor& fallback,
                               qreal devicePixelRatio) {
    return symbolPixmap(symbolName, pixelSize, symbolOwnColor(symbolName).value_or(fallback),
                        devicePixelRatio);
}
