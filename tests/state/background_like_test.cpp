// Liking the automatic background: the tags join the liked list (saved at once), the list keeps its newest
// 24 once it reaches 25, and the heart turns on; without tags nothing changes.
#include "state/state_fakes.h"

#include <QSignalSpy>

namespace background_like_test {

namespace {

class BackgroundLike : public StateFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();

    // For example, "old" and 3 give old0, old1, old2, so the oldest tag has the lowest number.
    static QStringList tags(const char* prefix, int count) {
        QStringList list;
        for (int i = 0; i < count; ++i) {
            list.append(QString::fromLatin1(prefix) + QString::number(i));
        }
        return list;
    }
    // Reads the preferences store directly, past the state, so it shows what was really saved. No
    // stored value and a stored empty list look the same.
    [[nodiscard]] QStringList stored() const {
        const std::optional<QVariant> value = m_store.value(QStringLiteral("likedBackgroundTags"));
        return value ? value->toStringList() : QStringList();
    }
};

TEST_F(BackgroundLike, NewTagsAreAppendedAndTheOldestGoAtTwentyFive) {
    const QStringList earlier = tags("old", 24);
    m_state->likedBackgroundTags = earlier;
    // old3 is among the 24 already, so only beach and sunset are new.
    m_state->currentAutoTags = {QStringLiteral("beach"), QStringLiteral("old3"), QStringLiteral("sunset")};

    m_state->likeCurrentBackground();

    // 24 and 2 make 26; cut back to 24, the list begins at old2, and old3 keeps its place rather
    // than moving to the end.
    const QStringList expected = earlier.mid(2) + QStringList{"beach", "sunset"};
    EXPECT_EQ(m_state->likedBackgroundTags.value(), expected) << "26 tags, the two oldest dropped";
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(m_state->currentBackgroundLiked.value());
}

TEST_F(BackgroundLike, TagsAlreadyLikedOnlyTurnTheHeartOn) {
    m_state->likedBackgroundTags = QStringList{"beach", "night"};
    // The same tags in the opposite order, so a list rebuilt from the background would show up as
    // a changed order.
    m_state->currentAutoTags = {QStringLiteral("night"), QStringLiteral("beach")};

    m_state->likeCurrentBackground();
    EXPECT_EQ(m_state->likedBackgroundTags.value(), (QStringList{"beach", "night"}));
    EXPECT_TRUE(m_state->currentBackgroundLiked.value());

    m_state->likeCurrentBackground();  // no unlike
    EXPECT_TRUE(m_state->currentBackgroundLiked.value());
    EXPECT_EQ(m_state->likedBackgroundTags.value(), (QStringList{"beach", "night"}));
}

TEST_F(BackgroundLike, WithoutTagsNothingChanges) {
    m_state->likedBackgroundTags = QStringList{"beach"};
    // Created after the list is filled in, so that assignment does not count as a change.
    QSignalSpy changes(m_state.get(), &AppState::changed);

    m_state->likeCurrentBackground();

    EXPECT_EQ(m_state->likedBackgroundTags.value(), QStringList{"beach"});
    EXPECT_FALSE(m_state->currentBackgroundLiked.value());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(BackgroundLike, ASmallListKeepsEveryTagInOrder) {
    // t1 comes twice, so four tags go in and t0, t1, t2 are kept.
    m_state->currentAutoTags = tags("t", 3) + QStringList{"t1"};
    m_state->likeCurrentBackground();
    EXPECT_EQ(m_state->likedBackgroundTags.value(), tags("t", 3))
        << "each tag once, in the background's order";
}

}  // namespace

}  // namespace background_like_test
