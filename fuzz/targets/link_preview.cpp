// A linked page as the headline's preview card reads it: title, picture and summary from its meta tags.
#include "fuzz_target.h"
#include "logic/link_preview.h"

DAYMOSAIC_FUZZ_TARGET(link_preview) {
    const std::optional<NewsPreview> preview = extractLinkPreview(input);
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
