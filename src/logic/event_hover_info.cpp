/*
 * Turns an event into the texts of its hover card: title, status, time with duration, extra items
 * and a preview of the description. The functions keep no state between calls, and the current
 * time is passed in by the caller. timeText() builds on durationText(), which leaves units and
 * their wording to ICU, and descriptionPreview() strips HTML before cleanDescriptionPreview()
 * shortens links and blank lines. A text that does not apply comes back as none and not as an
 * empty string.
 */
#include "logic/event_hover_info.h"

#include "foundation/blank_trimming.h"
#include "foundation/date_formatting.h"
#include "foundation/date_texts.h"
#include "foundation/html_to_text.h"
#include "foundation/latin_digits.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "logic/weather_symbols.h"
#include "models/event_alert.h"

#include <QRegularExpression>
#include <QUrl>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kHoverCardWidth = 320;
constexpr double kMaximumCardGrowth = 1.4;
constexpr qint64 kCountdownWindowSeconds = 86400;
constexpr qsizetype kShortLinkLength = 45;

// Gives none for NaN, infinity and values too large for the cast, which would be undefined outside
// the range of qint64. As an integer, -0.4 becomes a plain 0 and never shows as "-0".
std::optional<qint64> roundedTemperature(double value) {
    const double rounded = std::round(value);  // halves away from zero
    if (!std::isfinite(rounded) || std::abs(rounded) > double(std::numeric_limits<qint64>::max() / 2)) {
        return std::nullopt;
    }
    return qint64(rounded);
}

// Abbreviated units as the locale writes them: "1 hr, 30 min" in English, "1 時間 30 分" in Japanese
// (the narrow width would give "1h30m" there).
enum class TimeUnit { day, hour, minute };

// Formats the parts in the given order in the app's own locale setting. Any ICU failure gives
// none, so callers must be able to do without the text.
std::optional<QString> formatMeasures(const QList<std::pair<qint64, TimeUnit>>& parts) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocaleOf(LocaleSettings::shared().code());
    const icu::MeasureFormat format(locale, UMEASFMT_WIDTH_SHORT, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::vector<icu::Measure> measures;
    measures.reserve(size_t(parts.size()));
    for (const auto& [amount, unit] : parts) {
        // The create functions hand over a new unit that belongs to this code until a Measure
        // takes it, so the failure path before that has to delete it.
        icu::MeasureUnit* adopted = unit == TimeUnit::day    ? icu::MeasureUnit::createDay(status)
                                    : unit == TimeUnit::hour ? icu::MeasureUnit::createHour(status)
                                                             : icu::MeasureUnit::createMinute(status);
        if (U_FAILURE(status)) {
            delete adopted;
            return std::nullopt;
        }
        measures.emplace_back(icu::Formattable(int64_t(amount)), adopted, status);  // takes the unit
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    if (U_FAILURE(status) || text.isEmpty()) {
        return std::nullopt;
    }
    // ICU strings are UTF-16 like QString, but the buffer need not end in a null, so the length is
    // passed along. QString copies the characters before `text` goes out of scope.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

namespace EventHoverTexts {

// Widens with the font but never narrows: 320 up to scale 1, 384 at 1.2, and 448 from 1.4 on.
double cardWidth(double fontScale) {
    return fontScale <= 1 ? kHoverCardWidth : kHoverCardWidth * std::min(fontScale, kMaximumCardGrowth);
}

QString title(const CalendarEvent& event) {
    const QString trimmed = event.summary.trimmed();
    return trimmed.isEmpty() ? L(QStringLiteral("（タイトル未入力）"), QStringLiteral("(no title yet)"))
                             : trimmed;
}

std::optional<QString> statusText(const CalendarEvent& event, const QDateTime& now) {
    if (event.isAllDay) {
        return std::nullopt;
    }
    // The end is tested before the start, so an event of zero length counts as ended at its very
    // moment. The start belongs to the event and the end does not.
    if (now >= event.end) {
        return L(QStringLiteral("終了"), QStringLiteral("Ended"));
    }
    if (now >= event.start) {
        return L(QStringLiteral("進行中"), QStringLiteral("In progress"));
    }
    // The window is open at its far end: an event exactly 86400 seconds away has no status yet.
    if (now.secsTo(event.start) < kCountdownWindowSeconds) {
        return countdownText(event.start, now);
    }
    return std::nullopt;
}

std::optional<QString> durationText(const CalendarEvent& event) {
    const qint64 seconds = event.start.secsTo(event.end);
    if (seconds <= 0) {
        return std::nullopt;
    }
    if (event.isAllDay) {
        // Calendar days, so that a span across a daylight-saving change still counts whole days.
        const AppCalendar calendar = AppCalendar::current();
        // The end day is not counted, unlike in the editor's schedule: from 3 May to 4 May is one
        // day, and an end on the start's own day gives none.
        const qint64 days = calendar.dateOf(event.start).daysTo(calendar.dateOf(event.end));
        if (days <= 0) {
            return std::nullopt;
        }
        return formatMeasures({{days, TimeUnit::day}});
    }
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    QList<std::pair<qint64, TimeUnit>> parts;
    if (hours > 0) {
        parts.append({hours, TimeUnit::hour});
    }
    // Zero minutes are left out after full hours, so 7200 seconds give only 2 hours and 5400 give
    // 1 hour and 30 minutes. Under a minute, the 0 minutes stay so that the list has a part to
    // format.
    if (minutes > 0 || hours == 0) {
        parts.append({minutes, TimeUnit::minute});
    }
    return formatMeasures(parts);
}

QString timeText(const CalendarEvent& event) {
    const QString separator = QStringLiteral("・");
    QString text = eventTimeRangeText(event.start, event.end, event.isAllDay);
    if (event.isAllDay) {
        text += separator + L(QStringLiteral("終日"), QStringLiteral("All day"));
    }
    // The duration comes last and is dropped together with its separator when there is none, as
    // for an event that ends at its start.
    if (const std::optional<QString> duration = durationText(event)) {
        text += separator + *duration;
    }
    return text;
}

QList<HoverExtraItem> extraItems(const EventHoverInfo& info) {
    QList<HoverExtraItem> items;
    const CalendarEvent& event = info.event;
    if (event.recurringEventId) {
        items.append({QStringLiteral("repeat"), L(QStringLiteral("繰り返し"), QStringLiteral("Repeat"))});
    }
    if (event.reminderMinutes && !event.reminderMinutes->isEmpty()) {
        // Only the first reminder in the list gets an item, in the list's own order and not by
        // which is earliest.
        const qint64 first = event.reminderMinutes->first();
        items.append({QStringLiteral("bell"),
                      event.isAllDay ? allDayReminderLabel(first) : reminderOffsetLabel(first)});
    }
    if (info.weather) {
        const std::optional<qint64> high = roundedTemperature(info.weather->tempMax);
        const std::optional<qint64> low = roundedTemperature(info.weather->tempMin);
        if (high && low) {  // a forecast that is not a number shows no chip
            items.append(
                {weatherSymbolName(info.weather->code), QString::number(*high) + QStringLiteral("°/") +
                                                            QString::number(*low) + QStringLiteral("°")});
        }
    }
    return items;
}

std::optional<QString> descriptionPreview(const CalendarEvent& event) {
    if (!event.description) {
        return std::nullopt;
    }
    const QString plain = htmlToPlainText(*event.description).trimmed();
    // Tested both here and after the cleaning, so markup without any text gives none and not an
    // empty preview.
    if (plain.isEmpty()) {
        return std::nullopt;
    }
    const QString cleaned = cleanDescriptionPreview(plain);
    if (cleaned.isEmpty()) {
        return std::nullopt;
    }
    return cleaned;
}

QString cleanDescriptionPreview(const QString& text) {
    // A link runs up to the next white space, so punctuation right behind it belongs to it. With
    // Unicode properties on, the ideographic space of Japanese text ends a link too.
    static const QRegularExpression link(QStringLiteral("https?://([^\\s]+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString shortened;
    qsizetype last = 0;
    QRegularExpressionMatchIterator matches = link.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        shortened += text.mid(last, match.capturedStart() - last);
        const QString address = match.captured();
        // A link of 44 characters stays as it is; from 45 on, only its host is named.
        if (address.size() < kShortLinkLength) {
            shortened += address;
        } else {
            const QUrl url(address);
            // An address that QUrl cannot read, or one without a host, is named in full so that
            // the text never has a gap.
            const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : address;
            shortened += Lf(QStringLiteral("%@ のリンク"), QStringLiteral("link to %@"), host);
        }
        last = match.capturedEnd();
    }
    // The rest after the last link, or the whole text when there was none.
    shortened += text.mid(last);

    QStringList kept;
    QString line;
    const auto keepLine = [&kept](const QString& raw) {
        const QString trimmed = trimmedOfSpacesAndTabs(raw);
        // A blank line is kept only after a line with text, which drops blank lines at the top and
        // shrinks a run of them to one: "a", two blank lines and "b" become "a", one blank line
        // and "b".
        if (!trimmed.isEmpty() || (!kept.isEmpty() && !kept.last().isEmpty())) {
            kept.append(trimmed);
        }
    };
    for (const QChar c : shortened) {
        if (isLineBreak(c)) {
            keepLine(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The last line has no break behind it, so the loop has not handed it over yet.
    keepLine(line);
    // One blank line can still stand at the end of the list; the trim removes it.
    return kept.join(QLatin1Char('\n')).trimmed();
}

}  // namespace EventHoverTexts
