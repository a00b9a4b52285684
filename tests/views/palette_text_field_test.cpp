// The palette's query field: the keys it reports, the composition of an input method that it leaves
// alone and includes in the query, and changes of the query from outside.
#include "views/palette/palette_text_field.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace palette_text_field_test {

namespace {

// Sends key and input method events straight to a real field and records its signals in spies, so
// the tests can check both the text it holds and the query it publishes. The spies are declared
// after the field because they connect to it as they are built. Text still being composed belongs
// to the query but not to text(), and the tests follow it from composition to commit.
class PaletteTextFieldTest : public ::testing::Test {
protected:
    PaletteTextField m_field;
    QSignalSpy m_queries{&m_field, &PaletteTextField::queryChanged};
    QSignalSpy m_ups{&m_field, &PaletteTextField::moveUp};
    QSignalSpy m_downs{&m_field, &PaletteTextField::moveDown};
    QSignalSpy m_submits{&m_field, &PaletteTextField::submitted};
    QSignalSpy m_cancels{&m_field, &PaletteTextField::cancelled};

    // A preedit without a commit starts or continues a composition, and an empty preedit with a
    // commit ends it. sendEvent delivers at once, so the spies are up to date on return.
    void compose(const QString& preedit, const QString& commit = QString()) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(&m_field, &event);
    }
    [[nodiscard]] int keySignals() const {
        return int(m_ups.size() + m_downs.size() + m_submits.size() + m_cancels.size());
    }
    // Gives a null string, which compares equal to an empty query, when nothing has been published
    // yet.
    [[nodiscard]] QString lastQuery() const {
        return m_queries.isEmpty() ? QString() : m_queries.last().at(0).toString();
    }
};

TEST_F(PaletteTextFieldTest, ReportsArrowsReturnAndEscape) {
    QTest::keyClick(&m_field, Qt::Key_Up);
    QTest::keyClick(&m_field, Qt::Key_Down);
    QTest::keyClick(&m_field, Qt::Key_Down);
    QTest::keyClick(&m_field, Qt::Key_Return);
    QTest::keyClick(&m_field, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&m_field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&m_field, Qt::Key_Escape);
    EXPECT_EQ(m_ups.size(), 1);
    EXPECT_EQ(m_downs.size(), 2);
    ASSERT_EQ(m_submits.size(), 3);
    // The flag is true only for Ctrl+Return. The keypad modifier that comes with Enter does not
    // set it.
    EXPECT_EQ(m_submits[0].at(0).toBool(), false);
    EXPECT_EQ(m_submits[1].at(0).toBool(), true);
    EXPECT_EQ(m_submits[2].at(0).toBool(), false);
    EXPECT_EQ(m_cancels.size(), 1);

    // Other keys edit the text as usual.
    QTest::keyClicks(&m_field, QStringLiteral("abc"));
    // Left puts the cursor between b and c, so Backspace removes the b and "abc" becomes "ac".
    QTest::keyClick(&m_field, Qt::Key_Left);
    QTest::keyClick(&m_field, Qt::Key_Backspace);
    EXPECT_EQ(m_field.text(), QStringLiteral("ac"));
    EXPECT_EQ(lastQuery(), QStringLiteral("ac"));
}

TEST_F(PaletteTextFieldTest, TheCompositionIsInTheQueryAndKeepsTheKeys) {
    m_field.setText(QStringLiteral("明日"));
    compose(QStringLiteral("かいぎ"));
    EXPECT_TRUE(m_field.isComposing());
    EXPECT_EQ(lastQuery(), QStringLiteral("明日かいぎ"));
    EXPECT_EQ(m_field.text(), QStringLiteral("明日"));

    // During a composition these keys are meant for the input method, so none of them may move the
    // selection, submit or cancel.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(&m_field, key);
    }
    EXPECT_EQ(keySignals(), 0);
    // An outside change does not touch the field while composing.
    m_field.setQuery(QString());
    EXPECT_EQ(m_field.text(), QStringLiteral("明日"));

    // Counted before the commit, so that an extra query published between clearing the preedit and
    // inserting the text would show.
    const qsizetype published = m_queries.size();
    compose(QString(), QStringLiteral("会議"));
    EXPECT_FALSE(m_field.isComposing());
    EXPECT_EQ(m_queries.size(), published + 1);  // the commit is published once, whole
    EXPECT_EQ(lastQuery(), QStringLiteral("明日会議"));
    QTest::keyClick(&m_field, Qt::Key_Return);
    EXPECT_EQ(m_submits.size(), 1);
}

TEST_F(PaletteTextFieldTest, AnOutsideChangeKeepsTheInsertionPointWhereItCan) {
    m_field.setText(QStringLiteral("abcdef"));
    m_field.setCursorPosition(3);
    // Position 3 fits in the longer text and stays. With "ab" it is cut to the end, 2, and with an
    // empty text to 0.
    m_field.setQuery(QStringLiteral("abcdefgh"));
    EXPECT_EQ(m_field.text(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(m_field.cursorPosition(), 3);
    m_field.setQuery(QStringLiteral("ab"));
    EXPECT_EQ(m_field.cursorPosition(), 2);
    m_field.setQuery(QString());
    EXPECT_EQ(m_field.cursorPosition(), 0);
    EXPECT_EQ(lastQuery(), QString());
}

}  // namespace

}  // namespace palette_text_field_test
