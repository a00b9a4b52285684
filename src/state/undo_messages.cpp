#include "state/undo_messages.h"

#include "foundation/text_chooser.h"
#include "logic/undo_command.h"

QString undoNotMadeMessage(const UndoAction& action, const std::exception_ptr& failure, bool unknownIfMade,
                           bool overtaken) {
    if (overtaken) {
        if (unknownIfMade) {
            return L(
                QStringLiteral("Google から応答がなかったため、変更が保存されたかどうかわかりません。"),
                QStringLiteral("Google did not answer, so it is not known whether the change was saved."));
        }
        const QString title = undoneEventTitle(action);
        if (undoKind(action) == UndoKind::deletion) {
            return Lf(QStringLiteral("「%1$@」の削除は取り消されませんでした: %2$@"),
                      QStringLiteral("The deletion of “%1$@” was not undone: %2$@"), title,
                      writeRefusalReason(failure));
        }
        return Lf(QStringLiteral("「%1$@」の変更は取り消されませんでした: %2$@"),
                  QStringLiteral("The change to “%1$@” was not undone: %2$@"), title,
                  writeRefusalReason(failure));
    }
    if (unknownIfMade) {
        return L(QStringLiteral("Google から応答がなかったため、取り消しが行われたかどうかわかりません。"
                                "もう一度取り消しを試せます。"),
                 QStringLiteral("Google did not answer, so it is not known whether the undo was made. Undo "
                                "can be tried again."));
    }
    return Lf(QStringLiteral("取り消せませんでした: %@もう一度取り消しを試せます。"),
              QStringLiteral("Nothing was undone: %@ Undo can be tried again."), writeRefusalReason(failure));
}

QString seriesUndoneInPartMessage(const QString& seriesTitle, const QList<NamedFailure>& missing,
                                  const QStringList& unknown, bool triedAgain) {
    QStringList lines;
    if (!missing.isEmpty()) {
        const NamedFailures named = namedWithReasons(missing);
        const bool triedAgainHere = triedAgain && unknown.isEmpty();
        const QString message =
            triedAgainHere
                ? Lf(QStringLiteral("繰り返しの予定「%1$@」は戻りましたが、%2$@は戻りませんでした。%3$@"
                                    "もう一度取り消しを試せます。"),
                     QStringLiteral("The series “%1$@” is back, but %2$@ did not come back. %3$@ Undo can "
                                    "be tried again."),
                     seriesTitle, named.items, named.sharedReason)
                : Lf(QStringLiteral("繰り返しの予定「%1$@」は戻りましたが、%2$@は戻りませんでした。%3$@"),
                     QStringLiteral("The series “%1$@” is back, but %2$@ did not come back. %3$@"),
                     seriesTitle, named.items, named.sharedReason);
        // Without a shared reason (each name carries its own) the sentences close up.
        lines.append(message.simplified());
    }
    if (!unknown.isEmpty()) {
        const QString names = unknown.join(L(QStringLiteral("、"), QStringLiteral(", ")));
        lines.append(triedAgain
                         ? Lf(QStringLiteral("Google から応答がなかったため、%@が戻ったかどうかわかりま"
                                             "せん。もう一度取り消しを試せます。"),
                              QStringLiteral("Google did not answer, so it is not known whether %@ "
                                             "came back. Undo can be tried again."),
                              names)
                         : Lf(QStringLiteral("Google から応答がなかったため、%@が戻ったかどうかわかりま"
                                             "せん。"),
                              QStringLiteral("Google did not answer, so it is not known whether %@ "
                                             "came back."),
                              names));
    }
    return lines.join(u'\n');
}

QString occurrenceNamed(const QDateTime& start) {
    return Lf(QStringLiteral("%@の回"), QStringLiteral("the occurrence of %@"), seriesDayText(start));
}
