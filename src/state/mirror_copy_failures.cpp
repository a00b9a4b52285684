/*
 * Gathers one sentence for each copy of a mirror group that a change could not write, delete or
 * look up, and shows them together. Each call appends a finished line at once, so the failure
 * itself is not kept. The lines stay in the order of the calls until report joins them.
 */
#include "state/mirror_copy_failures.h"

#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"

void MirrorCopyFailures::notAdded(const QString& calendarName, const std::exception_ptr& failure) {
    // The arguments fill the placeholders by number: the calendar's name, then the reason. The
    // reason comes from writeRefusalReason, which says nothing of what was saved, since other
    // copies of the group may have been written.
    m_lines.append(Lf(QStringLiteral("「%1$@」への同時登録に失敗: %2$@"),
                      QStringLiteral("Adding to “%1$@” failed: %2$@"), calendarName,
                      writeRefusalReason(failure)));
}

void MirrorCopyFailures::notChanged(const QString& calendarName, const std::exception_ptr& failure) {
    m_lines.append(Lf(QStringLiteral("「%1$@」のコピーの変更に失敗: %2$@"),
                      QStringLiteral("Changing the copy in “%1$@” failed: %2$@"), calendarName,
                      writeRefusalReason(failure)));
}

void MirrorCopyFailures::notDeleted(const QString& calendarName, const std::exception_ptr& failure) {
    m_lines.append(Lf(QStringLiteral("「%1$@」のコピーの削除に失敗: %2$@"),
                      QStringLiteral("Deleting the copy in “%1$@” failed: %2$@"), calendarName,
                      writeRefusalReason(failure)));
}

namespace {

// Gives a phrase and not a sentence, as both callers set it inside a longer one.
QString copyIn(const QString& calendarName) {
    return Lf(QStringLiteral("「%@」のコピー"), QStringLiteral("the copy in “%@”"), calendarName);
}

}  // namespace

void MirrorCopyFailures::notKnownIfDeleted(const QString& calendarName) {
    m_lines.append(unknownDeletionMessage(copyIn(calendarName)));
}

void MirrorCopyFailures::notKnownIfSaved(const QString& calendarName) {
    m_lines.append(Lf(QStringLiteral("Google から応答がなかったため、%@が保存されたかどうかわかりません。"),
                      QStringLiteral("Google did not answer, so it is not known whether %@ was saved."),
                      copyIn(calendarName)));
}

void MirrorCopyFailures::notSearched(const QString& calendarName, const std::exception_ptr& failure) {
    m_lines.append(Lf(
        QStringLiteral("「%1$@」のコピーを探せなかったため、そこにあるコピーは元のままかもしれません: %2$@"),
        QStringLiteral("“%1$@” could not be searched for copies, so a copy there may be left as "
                       "it was: %2$@"),
        calendarName, writeRefusalReason(failure)));
}

void MirrorCopyFailures::report(AppState& state) const {
    // Without lines an earlier errorMessage stays as it is; with lines it is replaced. Two
    // failures give two lines of text.
    if (!m_lines.isEmpty()) {
        state.errorMessage = m_lines.join(u'\n');
    }
}
