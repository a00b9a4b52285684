// A linked page as the headline's preview card reads it: title, picture and summary from its meta tags.
#include "logic/link_preview.h"
#include "fuzz_target.h"

namespace {

// What the two patterns of a meta tag find searched over the whole page.
std::optional<QString> wholePageSearch(const QString& html, const QString& attribute, const QString& value) {
    const QString before =
        QStringLiteral(R"(<meta[^>]+%1=["']%2["'][^>]+content=["']([^"']*)["'])").arg(attribute, value);
    if (std::optional<QString> content = firstRegexCapture(html, before)) {
        return content;
    }
    return firstRegexCapture(
        html,
        QStringLiteral(R"(<meta[^>]+content=["']([^"']*)["'][^>]+%1=["']%2["'])").arg(attribute, value));
}

// Within the reader's limits (short tags, few repeats of an attribute) a page is read tag by tag with
// the result of the whole-page search.
void compareWithWholePageSearch(const QString& html) {
    const auto repeats = [&html](const char* text) {
        return html.count(QLatin1String(text), Qt::CaseInsensitive);
    };
    if (html.size() > 8192 || repeats("content=") > 4) {
        return;
    }
    const struct {
        const char* attribute;
        const char* value;
    } searches[] = {{"property", "og:title"}, {"property", "og:image"}, {"name", "description"}};
    for (const auto& search : searches) {
        const QString attribute = QLatin1String(search.attribute);
        const QString value = QLatin1String(search.value);
        if (repeats(search.attribute) > 4) {
            continue;
        }
        const std::optional<QString> read =
            attribute == u"name" ? metaNameContent(html, value) : metaPropertyContent(html, value);
        if (read != wholePageSearch(html, attribute, value)) {
            qFatal("link_preview: reading tag by tag differs from the whole-page search for %s",
                   search.value);
        }
    }
}

}  // namespace

DAYMOSAIC_FUZZ_TARGET(link_preview) {
    const std::optional<NewsPreview> preview = extractLinkPreview(input);
    compareWithWholePageSearch(QString::fromUtf8(input));
    if (!preview) {
        return;
    }
    if (preview->imageURL && preview->imageURL->trimmed().isEmpty()) {
        qFatal("link_preview: a blank picture address was kept");
    }
    if ((preview->title.isEmpty() || preview->title == QStringLiteral("Google News")) &&
        (preview->imageURL || preview->summary)) {
        qFatal("link_preview: a page without its own title was read past it");
    }
}
