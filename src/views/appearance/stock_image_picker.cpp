/*
 * Holds the state behind the stock picker, without any widgets: query, filters, results, selection
 * and progress, with changed() telling the view to read them again. Results and selection are kept
 * separately for images and videos, and m_mode decides which pair the getters answer from. A
 * search goes through search(), which numbers it, and runSearch(), which awaits the service and
 * uses the number to drop late answers. apply() hands the selection to AppState and closes
 * afterwards. Both coroutines can outlive the picker, so they check for it after each wait.
 */
#include "views/appearance/stock_image_picker.h"

#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "services/stock_image_service.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

QString trimmedOfSpaces(const QString& text) {
    return trimmedWhere(text, isSpaceOrTab);
}

}  // namespace

StockImagePicker::StockImagePicker(AppState& app, std::function<void()> onClose, StockImageService* service,
                                   QObject* parent)
    : QObject(parent), m_app(app), m_onClose(std::move(onClose)), m_service(service) {
    // The texts are taken once, in the language in effect at construction. A keyword is also the
    // search text itself, so it is sent in that language.
    m_popular = {L(QStringLiteral("自然"), QStringLiteral("Nature")),
                 L(QStringLiteral("空"), QStringLiteral("Sky")),
                 L(QStringLiteral("海"), QStringLiteral("Sea")),
                 L(QStringLiteral("山"), QStringLiteral("Mountains")),
                 L(QStringLiteral("夜景"), QStringLiteral("Night view")),
                 L(QStringLiteral("ミニマル"), QStringLiteral("Minimal")),
                 L(QStringLiteral("桜"), QStringLiteral("Cherry blossom")),
                 L(QStringLiteral("パステル"), QStringLiteral("Pastel")),
                 L(QStringLiteral("花"), QStringLiteral("Flowers")),
                 L(QStringLiteral("森"), QStringLiteral("Forest"))};
    m_resolutions = {
        {L(QStringLiteral("指定なし"), QStringLiteral("Any size")), 0},
        {L(QStringLiteral("1280px以上"), QStringLiteral("1280px or wider")), 1280},
        {L(QStringLiteral("フルHD 1920px以上"), QStringLiteral("Full HD, 1920px or wider")), 1920},
        {L(QStringLiteral("2K 2560px以上"), QStringLiteral("2K, 2560px or wider")), 2560},
        {L(QStringLiteral("4K 3840px以上"), QStringLiteral("4K, 3840px or wider")), 3840}};
    m_durations = {{L(QStringLiteral("尺指定なし"), QStringLiteral("Any length")), 0},
                   {L(QStringLiteral("10秒以上"), QStringLiteral("10 seconds or longer")), 10},
                   {L(QStringLiteral("15秒以上"), QStringLiteral("15 seconds or longer")), 15},
                   {L(QStringLiteral("20秒以上"), QStringLiteral("20 seconds or longer")), 20},
                   {L(QStringLiteral("30秒以上"), QStringLiteral("30 seconds or longer")), 30}};
}

StockImagePicker::~StockImagePicker() = default;

StockImageService& StockImagePicker::service() const {
    return m_service ? *m_service : StockImageService::shared();
}

bool StockImagePicker::hasSelection() const {
    return m_mode == PickerMode::video ? m_selectedVideo.has_value() : m_selectedImage.has_value();
}

std::optional<QString> StockImagePicker::selectedCredit() const {
    if (m_mode == PickerMode::video) {
        return m_selectedVideo ? std::optional(m_selectedVideo->credit) : std::nullopt;
    }
    return m_selectedImage ? std::optional(m_selectedImage->credit) : std::nullopt;
}

qsizetype StockImagePicker::currentCount() const {
    return m_mode == PickerMode::video ? m_videoResults.size() : m_results.size();
}

bool StockImagePicker::hasQuery() const {
    return !trimmedOfSpaces(m_query).isEmpty();
}

std::optional<QUrl> StockImagePicker::previewVideoUrl() const {
    if (m_mode != PickerMode::video || !m_selectedVideo) {
        return std::nullopt;
    }
    const QUrl url(m_selectedVideo->videoURL, QUrl::StrictMode);
    return service().isAllowed(url) ? std::optional(url) : std::nullopt;
}

void StockImagePicker::setQuery(const QString& query) {
    m_query = query;
    Q_EMIT changed();
}

// The results of the other kind stay in their own list. Searched and error belong to the mode just
// left and are reset; if a query is there, it is run for the new kind.
void StockImagePicker::setMode(PickerMode mode) {
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    m_searched = false;
    m_errorText.reset();
    Q_EMIT changed();
    if (hasQuery()) {
        search(m_query);
    }
}

void StockImagePicker::setMinWidth(int minWidth) {
    if (minWidth == m_minWidth) {
        return;
    }
    m_minWidth = minWidth;
    Q_EMIT changed();
    // Repeats the search only after one has ended in this mode, and with the text now in the
    // field, which may differ from the text last searched.
    if (m_searched) {
        search(m_query);
    }
}

void StockImagePicker::setMinDuration(int minDuration) {
    if (minDuration == m_minDuration) {
        return;
    }
    m_minDuration = minDuration;
    Q_EMIT changed();
    if (m_searched) {
        search(m_query);
    }
}

void StockImagePicker::chooseKeyword(const QString& keyword) {
    m_query = keyword;
    search(keyword);
}

void StockImagePicker::selectImage(const StockImage& image) {
    m_selectedImage = image;
    Q_EMIT changed();
}

void StockImagePicker::selectVideo(const StockVideo& video) {
    m_selectedVideo = video;
    Q_EMIT changed();
}

// A blank text changes nothing: the earlier results, error and loading state stay.
void StockImagePicker::search(const QString& text) {
    const QString trimmed = trimmedOfSpaces(text);
    if (trimmed.isEmpty()) {
        return;
    }
    m_loading = true;
    m_errorText.reset();
    // Numbers run across both modes, and the newest is noted per mode. Say image search 1 is
    // followed by video search 2. When 1 returns it is still the newest for images and fills their
    // list, but it leaves the error alone, as the mode is now video, and loading stays on, as 1 is
    // not the latest number.
    const quint64 number = ++m_searches;
    (m_mode == PickerMode::video ? m_newestVideoSearch : m_newestImageSearch) = number;
    Q_EMIT changed();
    runSearch(trimmed, number);
}

// The text is passed by value because the coroutine goes on after search() has returned. Mode and
// filters are copied before the wait for the same reason: the user may change them meanwhile.
QCoro::Task<> StockImagePicker::runSearch(QString text, quint64 number) {
    QPointer<StockImagePicker> self(this);
    const PickerMode mode = m_mode;
    const int minWidth = m_minWidth;
    const int minDuration = m_minDuration;
    bool failed = false;
    if (mode == PickerMode::video) {
        const std::optional<QList<StockVideo>> found =
            co_await service().searchVideos(text, QStringLiteral("video"), minWidth, minDuration);
        // The picker may be gone after the wait, so no member may be touched before this check.
        if (!self) {
            co_return;
        }
        if (number == m_newestVideoSearch) {
            // A failed search empties the list as well, and the selection goes because it came
            // from the list being replaced.
            m_videoResults = found.value_or(QList<StockVideo>());
            m_selectedVideo.reset();
            failed = !found;
        }
    } else {
        const std::optional<QList<StockImage>> found =
            co_await service().searchImages(text, QStringLiteral("image"), minWidth, 0);
        if (!self) {
            co_return;
        }
        if (number == m_newestImageSearch) {
            m_results = found.value_or(QList<StockImage>());
            m_selectedImage.reset();
            failed = !found;
        }
    }
    const bool newestOfMode =
        number == (mode == PickerMode::video ? m_newestVideoSearch : m_newestImageSearch);
    if (newestOfMode && mode == m_mode) {
        m_searched = true;
        if (failed) {
            // With no service set up, the message says so instead of reporting a failed fetch.
            m_errorText = service().hasBackend() ? StockError::fetchFailed().description()
                                                 : StockImageService::noServiceText();
        }
    }
    if (number == m_searches) {
        m_loading = false;
    }
    Q_EMIT changed();
}

// Does nothing without a selection in the current mode, or while an earlier apply is still
// running, so a double click applies once.
void StockImagePicker::apply() {
    if (!hasSelection() || m_applying) {
        return;
    }
    runApply();
}

QCoro::Task<> StockImagePicker::runApply() {
    QPointer<StockImagePicker> self(this);
    QPointer<AppState> app(&m_app);
    m_applying = true;
    Q_EMIT changed();
    if (m_mode == PickerMode::image && m_selectedImage) {
        co_await m_app.applyStockImage(*m_selectedImage, false);
    } else if (m_mode == PickerMode::video && m_selectedVideo) {
        co_await m_app.applyStockVideo(*m_selectedVideo, false, false);
    }
    if (!self) {
        co_return;
    }
    m_applying = false;
    Q_EMIT changed();
    // Comes last because the callback may delete this object; nothing after it uses a member.
    close();
}

void StockImagePicker::close() {
    if (m_onClose) {
        m_onClose();
    }
}
