/*
 * Turns typed text into a QuickSentence and passes it to the state as an event or a task, with a
 * small coroutine that waits for the result and reports it.
 */
#include "views/quick_sentence.h"

#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "services/event_text_parser.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

// Takes its parameters by value, because it can outlive the call that started it and references to
// the caller's arguments would dangle after the first wait.
QCoro::Task<> awaitCreation(QCoro::Task<bool> creation, QPointer<const QObject> receiver,
                            std::function<void(bool)> ended) {
    const bool created = co_await std::move(creation);
    // Checked after the wait, as the receiver may be deleted meanwhile.
    if (receiver) {
        ended(created);
    }
}

}  // namespace

std::optional<QuickSentence> QuickSentence::read(const QString& typed, bool asEvent, const AppState& state) {
    QuickSentence sentence;
    sentence.text = trimmedOfSpacesAndTabs(typed);
    if (sentence.text.isEmpty()) {
        return std::nullopt;
    }
    if (asEvent) {
        sentence.parsed = EventTextParser::shared().parseWithoutGuests(
            sentence.text, Clock::shared().now(), AppCalendar::current(),
            state.defaultEventDurationMinutes.value());
    }
    return sentence;
}

void createQuickSentence(AppState& state, const QuickSentence& sentence, const QObject* receiver,
                         std::function<void(bool created)> ended) {
    // Whether parsed is set decides the kind.
    QCoro::Task<bool> creation =
        sentence.parsed ? state.createEvent(*sentence.parsed) : state.addTaskFromText(sentence.text);
    awaitCreation(std::move(creation), QPointer<const QObject>(receiver), std::move(ended));
}
