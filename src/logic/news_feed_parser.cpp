/*
 * Reads a feed as a stream of XML events and gathers its headlines. parseNewsFeed passes each
 * event to a FeedItems, which collects text while an item is open, files it under the element that
 * ends, and appends the finished item at its end tag. Each item's date goes through parseFeedDate,
 * which tries the RSS form and then ISO 8601. The parse keeps its state to itself, except for one
 * ICU format shared by all threads behind a mutex.
 */
#include "logic/news_feed_parser.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <memory>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// What one parse has gathered so far.
class FeedItems {
public:
    explicit FeedItems(int limit) : m_limit(limit) {}

    // A new item starts with every field cleared; otherwise an item without a link or date would
    // inherit the previous one's.
    void elementStarted(const QXmlStreamReader& reader) {
        const QStringView name = reader.qualifiedName();
        if (name == u"item" || name == u"entry") {
            m_inItem = true;
            m_title.clear();
            m_link.clear();
            m_source.clear();
            m_dateText.clear();
            m_atomHref.clear();
        }
        if (m_inItem && name == u"link") {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.hasAttribute(QStringLiteral("href"))) {
                // An Atom link counts unless it names a relation other than the page itself.
                if (!attributes.hasAttribute(QStringLiteral("rel")) ||
                    attributes.value(QStringLiteral("rel")) == u"alternate") {
                    // With several such links in an entry, the last one wins.
                    m_atomHref = attributes.value(QStringLiteral("href")).toString();
                }
            }
        }
    }

    // Appends, because the reader may deliver one element's text in several pieces. Text outside
    // an item is dropped, which keeps the channel's own title out of the headlines.
    void text(QStringView characters) {
        if (m_inItem) {
            m_buffer += characters;
        }
    }

    void elementEnded(QStringView name) {
        const QString text = m_buffer.trimmed();
        // Emptied at every end tag, even for elements not read here, so that their text does not
        // run into the next field.
        m_buffer.clear();
        if (!m_inItem) {
            return;
        }
        if (name == u"title") {
            m_title = text;
        } else if (name == u"link") {
            // An Atom link carries its address in href and ends with no text; it must not wipe out
            // a link already read as text.
            if (!text.isEmpty()) {
                m_link = text;
            }
        } else if (name == u"source") {
            m_source = text;
        } else if (name == u"pubDate" || name == u"published" || name == u"updated" || name == u"dc:date") {
            // The first date with any text is kept, whichever of the four names it has: an entry
            // giving "updated" before "published" keeps "updated".
            if (m_dateText.isEmpty()) {
                m_dateText = text;
            }
        } else if (name == u"item" || name == u"entry") {
            closeItem();
        }
    }

    // Moves the list out, so it is called once, when the reading is over.
    [[nodiscard]] QList<NewsItem> take() { return std::move(m_items); }

private:
    // Untitled items are left out and do not count towards the limit. A limit of zero or less lets
    // nothing in.
    void closeItem() {
        m_inItem = false;
        if (m_title.isEmpty() || m_items.size() >= m_limit) {
            return;
        }
        // A link given as text goes before an Atom href; with neither, the link is an empty
        // string.
        m_items.append(NewsItem{m_title, m_link.isEmpty() ? m_atomHref : m_link,
                                m_source.isEmpty() ? std::nullopt : std::optional<QString>(m_source),
                                parseFeedDate(m_dateText)});
    }

    int m_limit;
    QList<NewsItem> m_items;
    bool m_inItem = false;
    QString m_buffer;
    QString m_title;
    QString m_link;
    QString m_source;
    QString m_dateText;
    QString m_atomHref;
};

// The RFC 822 form, made once; ICU formats may not parse on two threads at once.
struct Rfc822Format {
    Rfc822Format() {
        UErrorCode status = U_ZERO_ERROR;
        // The fixed English locale makes "Tue" and "Jan" readable whatever the system language.
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEE, dd MMM yyyy HH:mm:ss Z"),
                                                         icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) {
            // Without a format parseRfc822 finds nothing, and only ISO 8601 dates are read.
            format.reset();
        } else {
            // The format takes ownership of the zone.
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
        }
    }

    std::mutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

Rfc822Format& rfc822Format() {
    static Rfc822Format shared;
    return shared;
}

std::optional<QDateTime> parseRfc822(const QString& text) {
    Rfc822Format& shared = rfc822Format();
    if (!shared.format) {
        return std::nullopt;
    }
    const icu::UnicodeString input(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    const std::lock_guard lock(shared.mutex);
    icu::ParsePosition position(0);
    const UDate parsed = shared.format->parse(input, position);
    // The whole text must be the date.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(parsed), Qt::UTC);
}

std::optional<QDateTime> parseIso8601(const QString& text) {
    // Checked before Qt parses, since Qt::ISODate is more lenient: it would also take a time
    // without a zone, as local time.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:?\d{2})$)"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    // The form checks digits only; "2024-02-30T00:00:00Z" passes it and is turned away here.
    if (!moment.isValid()) {
        return std::nullopt;
    }
    // "2024-01-02T03:04:05+09:00" becomes 18:04:05 on 1 January.
    return moment.toUTC();
}

}  // namespace

QList<NewsItem> parseNewsFeed(const QByteArray& body, int limit) {
    FeedItems items(limit);
    QXmlStreamReader reader(body);
    // Prefixes are then plain parts of the names, and one the feed never declared does not stop
    // the reading.
    reader.setNamespaceProcessing(false);
    // Also true after an XML error, which is how a broken document ends the loop with its finished
    // items kept.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                items.elementStarted(reader);
                break;
            case QXmlStreamReader::EndElement:
                items.elementEnded(reader.qualifiedName());
                break;
            case QXmlStreamReader::Characters:  // CDATA sections too
                items.text(reader.text());
                break;
            default:
                break;
        }
    }
    return items.take();
}

std::optional<QDateTime> parseFeedDate(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (std::optional<QDateTime> moment = parseRfc822(text)) {
        return moment;
    }
    return parseIso8601(text);
}
