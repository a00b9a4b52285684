// The like of the automatic background: the taste that later recommendations lean towards.
#include "state/app_state.h"

namespace {

// Once a like brings the list to this many tags, only the newest kLikedTagsKept stay.
constexpr qsizetype kLikedTagsTrimAt = 25;
constexpr qsizetype kLikedTagsKept = 24;

}  // namespace

void AppState::likeCurrentBackground() {
    if (currentAutoTags.isEmpty()) {
        return;
    }
    QStringList liked = likedBackgroundTags.value();
    for (const QString& tag : currentAutoTags) {
        if (!liked.contains(tag)) {
            liked.append(tag);
        }
    }
    if (liked.size() >= kLikedTagsTrimAt) {
        liked = liked.mid(liked.size() - kLikedTagsKept);
    }
    if (liked != likedBackgroundTags.value()) {
        likedBackgroundTags = liked;
    }
    currentBackgroundLiked = true;
}
