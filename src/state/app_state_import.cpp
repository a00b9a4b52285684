// The import of dated events from a document or a web page: read it, offer the dated lines as
// candidates, and add the ticked ones to one calendar. One run at a time: a read or an add started
// while another is under way does nothing.
#include "foundation/app_error.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/document_kind.h"
#include "logic/web_page_address.h"
#include "platform/regular_file.h"
#include "services/document_text_reader.h"
#include "services/event_kit_service.h"
#include "services/event_text_parser.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/pending_google_writes.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace {

// Handed to the extractor as its limit; nothing here counts the candidates again.
constexpr int kMaximumCandidates = 300;

// Nothing when the reader process failed, ran out of time or was stopped.
QCoro::Task<std::optional<QString>> readableDocumentText(QString path, QPointer<DocumentReaderStop> stop) {
    DocumentReaderOutcome outcome =
        co_await DocumentTextReader::shared().readDocumentText(std::move(path), std::move(stop));
    if (outcome.result != DocumentReaderOutcome::Result::read) {
        co_return std::nullopt;
    }
    // The text is a member of the outcome, which co_return would copy without the move.
    co_return std::move(outcome.text);
}

// The address is taken by value so that the coroutine's frame holds it while the fetch waits.
QCoro::Task<std::optional<QString>> webPageText(QUrl url) {
    co_return co_await DocumentTextReader::shared().fetchWebPageText(std::move(url));
}

}  // namespace

// Each check ends the call before runImport, so a refused file leaves the candidates of the
// previous run listed. The kind comes first because the size limit depends on it.
QCoro::Task<> AppState::importDocumentFile(QString path) {
    if (importing.value()) {
        co_return;
    }
    const std::optional<DocumentKind> kind = documentKindOf(path);
    if (!kind) {
        importError = L(QStringLiteral("対応していないファイル形式です（PDF・画像・Word・Excel）。"),
                        QStringLiteral("That file type is not supported (PDF, image, Word, Excel)."));
        co_return;
    }
    // Something that is no regular file reads as nothing and ends in the no-events message.
    const std::optional<qint64> size = regularFileSize(documentContentPath(path));
    // Only a known size is compared, and a file of exactly the limit still passes.
    if (size && *size > documentSizeLimit(*kind)) {
        importError =
            Lf(QStringLiteral("ファイルが大きすぎます（%d MB まで）。"),
               QStringLiteral("The file is too large (at most %d MB)."), documentSizeLimitMegabytes(*kind));
        co_return;
    }
    // Made apart from the call: g++ 12 destroys a converted temporary argument of a coroutine twice.
    QPointer<DocumentReaderStop> stop = new DocumentReaderStop(this);
    // Kept in the state for two users: stopDocumentRead, which sets it off, and runImport, which
    // asks it after the read.
    m_documentReadStop = stop;
    // The lambda is no coroutine itself: calling it copies the path and the stop object into the
    // parameters of readableDocumentText, whose frame keeps them during the read.
    std::function<QCoro::Task<std::optional<QString>>()> source = [path, stop] {
        return readableDocumentText(path, stop);
    };
    co_await runImport(std::move(source));
    // Only now, since runImport still asks the stop object after the read. If the object is
    // already gone, the pointer is null and the delete does nothing.
    delete stop.data();
}

// This only asks for the stop: `importing` stays true until the read returns and runImport sees
// the request.
void AppState::stopDocumentRead() {
    if (m_documentReadStop) {
        m_documentReadStop->stop();
    }
}

QCoro::Task<> AppState::importWebPage(QString text) {
    if (importing.value()) {
        co_return;
    }
    const std::optional<QUrl> url = webPageAddress(text);
    if (!url) {
        importError = L(QStringLiteral("URLが正しくありません。"), QStringLiteral("That URL is not valid."));
        co_return;
    }
    std::function<QCoro::Task<std::optional<QString>>()> source = [url = *url] { return webPageText(url); };
    co_await runImport(std::move(source));
}

// The part shared by files and web pages. `importing` is set before the first wait, so a second
// start finds it true, and each return after that clears it again.
QCoro::Task<> AppState::runImport(std::function<QCoro::Task<std::optional<QString>>()> source) {
    if (importing.value()) {
        co_return;
    }
    importing = true;
    importError = std::nullopt;
    importCandidates = QList<DocumentEventExtractor::Candidate>();

    const std::optional<QString> read = co_await source();
    // Asked before the missing text: a stopped read also brings nothing, and would otherwise be
    // reported as a damaged file.
    if (m_documentReadStop && m_documentReadStop->isStopped()) {
        importing = false;  // the sheet that asked for it has closed
        co_return;
    }
    if (!read) {
        importError = L(
            QStringLiteral(
                "ファイルを読み込めませんでした。壊れているか、読み取りに時間またはメモリがかかりすぎます。"),
            QStringLiteral("The file could not be read: it may be damaged, or reading it takes too long or "
                           "too much memory."));
        importing = false;
        co_return;
    }
    const QString text = *read;
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    // Every line of a long document goes through the sentence parser: off the GUI thread, with what the
    // parser reads from outside taken here.
    const NaturalLanguageEventParser::Environment environment =
        NaturalLanguageTextParser::currentEnvironment();
    // The worker gets copies of the text, time, calendar and environment and touches no member of
    // the state. The inner lambda may refer to the environment because it is used only while the
    // extraction runs.
    QFuture<QList<DocumentEventExtractor::Candidate>> extraction = QtConcurrent::run([=] {
        return DocumentEventExtractor::extract(text, now, calendar, kMaximumCandidates,
                                               [&environment](const QString& line, const QDateTime& reference,
                                                              const AppCalendar& lineCalendar, int minutes) {
                                                   return NaturalLanguageEventParser::parse(
                                                       line, reference, lineCalendar, minutes, environment);
                                               });
    });
    const QList<DocumentEventExtractor::Candidate> candidates = co_await extraction;
    importCandidates = candidates;

    // A calendar chosen earlier stays chosen; only an empty key is filled, and it remains empty
    // when there is no default.
    if (importTargetCalendarKey->isEmpty()) {
        const std::optional<CalendarInfo> fallback = defaultTargetCalendar();
        importTargetCalendarKey = fallback ? fallback->calendarKey() : QString();
    }
    if (candidates.isEmpty()) {
        importError =
            L(QStringLiteral("日付付きの予定を見つけられませんでした。別のファイル/ページをお試しください。"),
              QStringLiteral("No dated events were found. Try another file or page."));
    }
    importing = false;
}

// The result tells whether an add was run, not whether each event was written: a failed write
// shows in `errorMessage` while the result is still true.
QCoro::Task<bool> AppState::addImportCandidates() {
    if (importing.value()) {
        co_return false;
    }
    std::optional<CalendarInfo> target;
    for (const CalendarInfo& calendar : calendars.value()) {
        if (calendar.calendarKey() == importTargetCalendarKey.value()) {
            target = calendar;
            break;
        }
    }
    // The chosen key may be empty or no longer in the list; the default calendar then takes its
    // place.
    if (!target) {
        target = defaultTargetCalendar();
    }
    if (!target) {
        importError = L(QStringLiteral("登録先のカレンダーがありません。"),
                        QStringLiteral("There is no calendar to add the events to."));
        co_return false;
    }
    QList<EventDraft> drafts;
    for (const DocumentEventExtractor::Candidate& candidate : importCandidates.value()) {
        if (candidate.enabled) {
            drafts.append(
                draftFromParsed(candidate.event, L(QStringLiteral("予定"), QStringLiteral("Event"))));
        }
    }
    // With nothing ticked the candidates stay as they are, since nothing has been changed yet.
    if (drafts.isEmpty()) {
        co_return false;
    }
    importing = true;
    // Each is waited for on quitting from the start, also those still to be sent.
    const PendingGoogleWrites::Kind kind = target->provider == CalendarProvider::google
                                               ? PendingGoogleWrites::Kind::google
                                               : PendingGoogleWrites::Kind::local;
    // Runs parallel to `drafts`: entry i belongs to draft i. Of three drafts where the second
    // fails, entry 1 is marked failed, and the third is still sent and settles entry 2.
    std::vector<PendingGoogleWrites::Write> pending;
    for (const EventDraft& draft : drafts) {
        pending.push_back(PendingGoogleWrites::of(*this).begin(draft.summary, kind));
    }
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        const bool added = co_await addImportedDraft(*target, drafts[i]);
        if (added) {
            pending[std::size_t(i)].done();
        } else {
            pending[std::size_t(i)].failed();
        }
    }
    // The whole list goes, ticked or not. `importing` is held until the reload has ended, so no
    // new run starts in between.
    importCandidates = QList<DocumentEventExtractor::Candidate>();
    co_await refresh(true);
    importing = false;
    co_return true;
}

// Turns whatever a write throws into false, so that the caller's loop goes on. A later failure
// replaces the message of an earlier one.
QCoro::Task<bool> AppState::addImportedDraft(CalendarInfo calendar, EventDraft draft) {
    try {
        if (calendar.provider == CalendarProvider::eventKit) {
            co_await eventKit().createEvent(draft, calendar.id);
        } else {
            co_await EventWrites::postEvent(
                calendarAPI(), calendar.accountEmail, calendar.id, draft,
                GoogleCalendarAPI::writeQueryItems(QStringLiteral("none"), false));
        }
    } catch (...) {
        errorMessage = errorDescription(std::current_exception());
        co_return false;
    }
    co_return true;
}
