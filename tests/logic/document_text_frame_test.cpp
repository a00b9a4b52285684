// The answer of the document reader process: a text comes back whole, and anything that is not one
// whole answer is refused.
#include "logic/document_text_frame.h"

#include <gtest/gtest.h>

namespace document_text_frame_test {

namespace {

TEST(DocumentTextFrame, TextsComeBackWhole) {
    for (const QString& text : {QString(), u"3/20 Party\n"_qs, u"\uFEFF4月10日\t入学式\r\n\n"_qs,
                                QString(70'000, u'x') + u"😀"_qs}) {
        const QByteArray frame = documentTextFrame(text);
        EXPECT_EQ(textOfDocumentTextFrame(frame), std::optional<QString>(text)) << frame.left(40).constData();
    }
    EXPECT_EQ(documentTextFrame(u"äb"_qs), QByteArray("daymosaic-document-text 3\n\xC3\xA4"
                                                      "b"));
}

TEST(DocumentTextFrame, AnythingButOneWholeAnswerIsRefused) {
    const QByteArray cases[] = {
        "",
        "Segmentation fault\n",
        "daymosaic-document-text 11\n3/20 Party",           // cut short
        "daymosaic-document-text 3\n3/20 Party",            // longer than it says
        "daymosaic-document-text 10\n3/20 Party\n",         // one more byte than it says
        "daymosaic-document-text\n",                        // no length
        "daymosaic-document-text -1\n",                     // no length
        "daymosaic-document-text +0\n",                     // no length
        "daymosaic-document-text 0",                        // no line end
        "daymosaic-document-text 99999999999999999999\nx",  // no length of ours
        "daymosaic-document-text 2\n\xC3\x28",              // no UTF-8
        "warning: something\ndaymosaic-document-text 0\n",  // not at the start
        "daymosaic-document-text 0\ndaymosaic-document-text 0\n",
    };
    for (const QByteArray& answer : cases) {
        EXPECT_EQ(textOfDocumentTextFrame(answer), std::nullopt) << answer.constData();
    }
}

}  // namespace

}  // namespace document_text_frame_test
