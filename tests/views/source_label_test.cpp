// The names shown for sources and account groups: the local store's fixed titles in the interface
// language, every other title as stored.
#include "views/source_label.h"
#include "models/calendar_info.h"
#include "platform/vdir_calendar_store.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace source_label_test {

// Runs a table of stored titles through both interface languages, then gives the lookup whole
// sources, where the id decides as well as the title.
TEST(SourceDisplayName, TheLocalStoreTitlesFollowTheLanguageAndOthersStayAsStored) {
    struct Case {
        QString stored;
        QString japanese;
        QString english;
    };
    // The last title merely begins with the store's Japanese name and must stay untouched, so
    // matching on a prefix would fail here.
    const QList<Case> cases = {
        {VdirCalendarStore::sourceTitle(), QStringLiteral("このコンピュータ"),
         QStringLiteral("This computer")},
        {kCalendarWithoutSourceTitle, QStringLiteral("カレンダー"), QStringLiteral("Calendar")},
        {QStringLiteral("someone@example.com"), QStringLiteral("someone@example.com"),
         QStringLiteral("someone@example.com")},
        {QStringLiteral("このコンピュータの予定"), QStringLiteral("このコンピュータの予定"),
         QStringLiteral("このコンピュータの予定")},
    };
    // Each language is paired with a pointer to the table column holding its expected names, so
    // one loop serves both.
    for (const auto& [language, pick] : {std::pair{QStringLiteral("ja"), &Case::japanese},
                                         std::pair{QStringLiteral("en"), &Case::english}}) {
        // Holds for one pass of the loop, so each pass sees its own language.
        const InterfaceLanguage scope(language);
        for (const Case& c : cases) {
            EXPECT_EQ(sourceDisplayName(c.stored), c.*pick)
                << c.stored.toStdString() << " in " << language.toStdString();
        }
        const EventKitSource local{VdirCalendarStore::sourceId(), VdirCalendarStore::sourceTitle(),
                                   EventKitSourceKind::onThisMac};
        EXPECT_EQ(sourceDisplayName(local), sourceDisplayName(VdirCalendarStore::sourceTitle()));
        // Same title and kind as the local store but a different id, so the title stays as stored.
        const EventKitSource other{QStringLiteral("elsewhere"), VdirCalendarStore::sourceTitle(),
                                   EventKitSourceKind::onThisMac};
        EXPECT_EQ(sourceDisplayName(other), VdirCalendarStore::sourceTitle())
            << "another source with the same title is someone's own name";
    }
}

}  // namespace source_label_test
