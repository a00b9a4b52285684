/*
 * Keeps parsed calendar items in one binary file, so that a later run can load them instead of
 * parsing again. Writing first collects the zones into a table, then sends the head, the stamps,
 * that table and the records through DigestWriter and a hashing device, and ends with the hash.
 * Reading goes over the mapped file: hash, head, stamps, zones, then records, which name their
 * zones by number. The put and get functions mirror each other field by field, so the two sides
 * change together, and kFormat with them. A mismatch found while reading drops the whole file.
 */
#include "platform/store_digest_file.h"

#include "foundation/private_files.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <sys/stat.h>

namespace {

constexpr quint32 kMagic = 0x444D4447;  // "DMDG"
// Changes whenever what a digest holds changes; a program of another build reads older files as none
// anyway (programStamp).
constexpr quint32 kFormat = 3;

enum KindBits : quint8 { kHoldsEvents = 1, kHoldsTodos = 2 };
// The file ends with this hash of everything before it: a damaged file, whose records might hold values no
// parse gives, reads as none.
constexpr QCryptographicHash::Algorithm kChecksum = QCryptographicHash::Blake2b_160;
// The hash has a fixed length, 20 bytes for 160 bits, so the reader finds it by counting back from
// the file's end.
const qint64 kChecksumSize = QCryptographicHash::hashLength(kChecksum);

// Writes through to the file and hashes what it writes.
class HashingWriter final : public QIODevice {
public:
    // The device opens itself here, as QIODevice refuses writes until it is open. The target must
    // be open by the first write and must outlive this object, which keeps only a reference.
    explicit HashingWriter(QIODevice& target) : m_target(target), m_hash(kChecksum) {
        open(QIODevice::WriteOnly);
    }
    [[nodiscard]] QByteArray checksum() const { return m_hash.result(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        m_hash.addData(QByteArrayView(data, size));
        return m_target.write(data, size);
    }

private:
    QIODevice& m_target;
    QCryptographicHash m_hash;
};

// Gives "size:seconds.nanoseconds", such as "420:90.5"; stamps are only compared for equality, so
// the nanoseconds need no leading zeros. A path that cannot be examined gives "-", which equals
// itself on the next run, so a missing path alone does not throw the digests away.
QByteArray statStamp(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        return "-";
    }
    return QByteArray::number(qint64(status.st_size)) + ':' +
           QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(status.st_mtim.tv_nsec));
}

// The build that wrote the digests: another one may digest differently, and lays out libical's records
// as its own headers say.
QByteArray programStamp() {
    // The size of the recurrence record counts because DigestWriter stores that struct byte for
    // byte: bytes of another layout must not be copied back. The stat follows the link to the
    // running executable, so a rebuilt program gets another stamp as its size or modification time
    // changes.
    return QByteArray(ICAL_VERSION) + '/' + QByteArray::number(qulonglong(sizeof(icalrecurrencetype))) + '/' +
           statStamp("/proc/self/exe");
}

// The zone rules that placed the instants: an update of the system's zone data may move them.
QByteArray zoneDataStamp() {
    return statStamp("/usr/share/zoneinfo/tzdata.zi") + '/' + statStamp("/usr/share/zoneinfo");
}

enum class ZoneKind : quint8 { utc = 1, builtin = 2, definition = 3 };

// Each zone that digests point to, written once; digests name it by its place in this table, 0 for none.
class ZoneTable {
public:
    explicit ZoneTable(const IcalZoneRegistry& zones) : m_zones(zones) {}

    // False when the zone is of no kind that can be found again.
    bool add(const icaltimezone* zone) {
        // No zone needs no entry, and numberOf gives 0 for it. A zone is known by its address, so
        // the same object met again keeps its first number.
        if (!zone || m_numbers.contains(zone)) {
            return true;
        }
        if (zone == icaltimezone_get_utc_timezone()) {
            return append(zone, ZoneKind::utc, {});
        }
        auto* mutableZone = const_cast<icaltimezone*>(zone);
        // A zone defined inside a calendar can carry the location of a builtin one yet have other
        // rules. Only when the lookup by that location returns this very object is the name enough
        // to find it again; otherwise the full definition is stored below.
        if (const char* location = icaltimezone_get_location(mutableZone);
            location && icaltimezone_get_builtin_timezone(location) == zone) {
            return append(zone, ZoneKind::builtin, QByteArray(location));
        }
        const QByteArray definition = m_zones.definitionOf(zone);
        return !definition.isEmpty() && append(zone, ZoneKind::definition, definition);
    }
    [[nodiscard]] quint32 numberOf(const icaltimezone* zone) const {
        return zone ? m_numbers.value(zone) : 0;
    }
    template <typename Writer>
    void write(Writer& out) const {
        out.put(quint32(m_entries.size()));
        for (const auto& [kind, text] : m_entries) {
            out.put(quint8(kind));
            out.put(text);
        }
    }

private:
    bool append(const icaltimezone* zone, ZoneKind kind, QByteArray text) {
        m_entries.append({kind, std::move(text)});
        m_numbers.insert(zone, quint32(m_entries.size()));
        return true;
    }

    const IcalZoneRegistry& m_zones;
    QHash<const icaltimezone*, quint32> m_numbers;
    QList<std::pair<ZoneKind, QByteArray>> m_entries;
};

// ---- writing

bool addZonesOf(ZoneTable& table, const IcalSeries& series) {
    bool known = table.add(series.zone) && table.add(series.start.zone);
    for (const icaltimetype& date : series.extraDates) {
        known = known && table.add(date.zone);
    }
    for (const icalrecurrencetype& rule : series.rules) {
        // The rule is stored as raw bytes, and rscale is a pointer whose text those bytes would
        // not hold, so a rule that has one cannot be written.
        known = known && table.add(rule.until.zone) && rule.rscale == nullptr;
    }
    return known;
}

bool addZonesOf(ZoneTable& table, const std::vector<DigestedItem>& items) {
    for (const DigestedItem& item : items) {
        if (item.master && !addZonesOf(table, item.master->times)) {
            return false;
        }
        for (const DigestedEvent& detached : item.overrides) {
            if (!addZonesOf(table, detached.times)) {
                return false;
            }
        }
    }
    return true;
}

// ---- the encoding: numbers as the machine holds them (the program stamp rules out another machine),
// texts as UTF-8 after their length, optional values after a flag.

constexpr quint32 kNoText = 0xFFFFFFFF;

// Collects the encoding in memory and passes it on in blocks of about 1 MiB. Overloads for
// composite values write their parts in a fixed order without names or tags, so DigestReader must
// ask for the same types in the same order.
class DigestWriter {
public:
    DigestWriter(QIODevice& device, const ZoneTable& zones) : m_device(device), m_zones(zones) {
        m_buffer.reserve(kFlushAt + 4096);
    }
    // This last flush can fail unseen, so a caller that needs the outcome flushes first and then
    // asks ok().
    ~DigestWriter() { flush(); }
    DigestWriter(const DigestWriter&) = delete;
    DigestWriter& operator=(const DigestWriter&) = delete;

    [[nodiscard]] bool ok() const { return m_ok; }
    void flush() {
        if (!m_buffer.isEmpty()) {
            // One failed or short write keeps m_ok false for good, and later blocks are dropped
            // instead of written after the gap.
            m_ok = m_ok && m_device.write(m_buffer) == m_buffer.size();
            m_buffer.clear();
        }
    }

    template <typename Number>
    requires std::is_arithmetic_v<Number>
    void put(Number value) {
        m_buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
        // Only numbers check the limit. Texts and raw records may carry the buffer past it, and
        // the next number written sends it off.
        if (m_buffer.size() >= kFlushAt) {
            flush();
        }
    }
    void put(const QByteArray& bytes) {
        put(quint32(bytes.size()));
        m_buffer.append(bytes);
    }
    void put(const QString& text) {
        // A null text is told apart from an empty one: the first writes only kNoText, the second a
        // length of 0.
        if (text.isNull()) {
            put(kNoText);
            return;
        }
        put(text.toUtf8());
    }
    void put(const QDateTime& time) {
        put(time.isValid());
        if (time.isValid()) {
            // Only the instant is kept; the reader gives it back in UTC, whatever zone the
            // original was expressed in.
            put(time.toMSecsSinceEpoch());
        }
    }
    void put(const QUrl& url) { put(url.toEncoded()); }
    void put(const QDate& date) { put(date.toJulianDay()); }
    void put(const QTime& time) { put(qint32(time.isValid() ? time.msecsSinceStartOfDay() : -1)); }
    void put(const QColor& color) { put(quint32(color.rgba())); }
    template <typename T>
    void put(const std::optional<T>& value) {
        put(value.has_value());
        if (value) {
            put(*value);
        }
    }
    template <typename T>
    void put(const std::shared_ptr<const T>& value) {
        put(value != nullptr);
        if (value) {
            put(*value);
        }
    }
    template <typename T>
    void put(const QList<T>& values) {
        put(quint32(values.size()));
        for (const T& value : values) {
            put(value);
        }
    }
    template <typename T>
    void put(const std::vector<T>& values) {
        put(quint32(values.size()));
        for (const T& value : values) {
            put(value);
        }
    }
    void putZone(const icaltimezone* zone) { put(m_zones.numberOf(zone)); }

    void put(const icaltimetype& time) {
        for (const int part : {time.year, time.month, time.day, time.hour, time.minute, time.second,
                               time.is_date, time.is_daylight}) {
            put(qint32(part));
        }
        putZone(time.zone);
    }
    // Takes a copy, so that clearing the zone pointer leaves the caller's rule alone. An address
    // means nothing to the next run: the zone goes after the raw bytes as a table number, and
    // rscale is null already because addZonesOf turned other rules away.
    void put(icalrecurrencetype rule) {
        const icaltimezone* untilZone = rule.until.zone;
        rule.until.zone = nullptr;
        m_buffer.append(reinterpret_cast<const char*>(&rule), sizeof rule);
        putZone(untilZone);
    }
    void put(const StoreAlarm& alarm) {
        put(alarm.relativeOffsetSeconds);
        put(alarm.absoluteDate);
        put(alarm.marksNoAlerts);
    }
    void put(const StoreParticipant& participant) {
        put(participant.url);
        put(participant.name);
        put(qint32(participant.status));
        put(qint32(participant.role));
        put(participant.isCurrentUser);
    }
    void put(const DigestedFields& fields) {
        put(fields.title);
        put(fields.notes);
        put(fields.location);
        put(fields.url);
        put(fields.isAllDay);
        put(fields.timeZoneId);
        put(fields.alarms);
        put(fields.attendees);
        put(fields.organizer);
        put(fields.recurrenceRules);
        put(fields.hasRecurrenceRules);
    }
    void put(const DigestedEvent& event) {
        put(event.fields);
        const IcalSeries& times = event.times;
        put(times.start);
        putZone(times.zone);
        put(times.durationSeconds);
        put(qint32(times.durationDays));
        put(times.rules);
        put(times.extraDates);
        put(times.extraLengthSeconds);
        put(times.excludedStarts);
        put(event.recurrenceIdUtc);
        put(qint32(event.version.sequence));
        put(event.version.stampUtc);
        put(event.cancelled);
        put(event.startUtc);
        put(event.endUtc);
    }
    void put(const StoreDueDate& due) {
        put(due.date);
        put(due.time);
    }
    void put(const StoreReminder& reminder) {
        put(reminder.id);
        put(reminder.title);
        put(reminder.due);
        put(reminder.completed);
        put(qint32(reminder.priority));
        put(reminder.notes);
        put(reminder.list.id);
        put(reminder.list.title);
        put(reminder.list.color);
    }
    void put(const DigestedItem& item) {
        put(item.key);
        put(item.itemId);
        put(item.master);
        put(item.overrides);
        put(item.todo);
    }

private:
    static constexpr qsizetype kFlushAt = 1 << 20;

    QIODevice& m_device;
    const ZoneTable& m_zones;
    QByteArray m_buffer;
    bool m_ok = true;
};

// The fewest bytes that values of these kinds take when written one after the other: what empty ones
// write (no text, no element, nothing optional), since every such part only adds to it.
template <typename... Parts>
quint64 leastWrittenSize() {
    // Worked out once per list of types. A zone entry, for example, is at least 1 byte of kind and
    // 4 of text length, so 5.
    static const quint64 size = [] {
        const IcalZoneRegistry noZones;
        const ZoneTable table(noZones);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the writer, whose destructor flushes into the buffer; before
            // that the size would still read 0.
            DigestWriter out(written, table);
            (out.put(Parts{}), ...);
        }
        return quint64(std::max<qint64>(written.size(), 1));
    }();
    return size;
}

// Reads what DigestWriter wrote. Any fault marks the reader, and the whole file then counts for nothing.
class DigestReader {
public:
    // The bytes are not copied: they must stay mapped while the reader, and the views it handed
    // out, are in use.
    explicit DigestReader(QByteArrayView bytes) : m_at(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    [[nodiscard]] bool failed() const { return m_failed; }
    void fail() { m_failed = true; }
    [[nodiscard]] bool atEnd() const { return m_at == m_end; }
    void setZones(std::vector<icaltimezone*> zones) { m_zones = std::move(zones); }

    template <typename Number>
    requires std::is_arithmetic_v<Number>
    void get(Number& value) {
        value = Number{};
        // take has already moved m_at past the value, hence the step back. The copy is by memcpy
        // because fields are packed without alignment.
        if (take(sizeof value)) {
            std::memcpy(&value, m_at - sizeof value, sizeof value);
        }
    }
    // A flag is written as one byte, 0 or 1; any other byte is no flag.
    void get(bool& flag) {
        quint8 byte = 0;
        get(byte);
        m_failed = m_failed || byte > 1;
        flag = byte == 1;
    }
    // A count of elements, each written as `Parts`: no more of them than what is left could hold at their
    // smallest, so that a damaged or made-up count asks for no more memory than the file's bytes could fill.
    template <typename... Parts>
    quint32 count() {
        // With 12 bytes left after the number and zone entries of at least 5, 12 / 5 allows 2
        // entries; a count of 3 marks the reader failed and yields 0, so the caller's loop has
        // nothing to do.
        quint32 number = 0;
        get(number);
        if (number > quint64(m_end - m_at) / leastWrittenSize<Parts...>()) {
            m_failed = true;
            return 0;
        }
        return number;
    }
    QByteArrayView bytes() {
        // The length is in bytes, so each counts as one char. The view points into the mapped
        // file, and callers that keep it longer must copy, as the QByteArray overload does.
        const quint32 size = count<char>();
        return take(size) ? QByteArrayView(m_at - size, size) : QByteArrayView();
    }
    void get(QByteArray& value) { value = bytes().toByteArray(); }
    void get(QString& text) {
        quint32 size = 0;
        get(size);
        if (size == kNoText) {
            text = QString();
        } else if (take(size)) {
            text = QString::fromUtf8(m_at - size, size);
        }
    }
    void get(QDateTime& time) {
        bool valid = false;
        get(valid);
        qint64 milliseconds = 0;
        if (valid) {
            get(milliseconds);
        }
        time = valid ? QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC) : QDateTime();
    }
    void get(QUrl& url) { url = QUrl::fromEncoded(bytes().toByteArray(), QUrl::TolerantMode); }
    void get(QDate& date) {
        qint64 day = 0;
        get(day);
        date = QDate::fromJulianDay(day);
    }
    void get(QTime& time) {
        qint32 milliseconds = -1;
        get(milliseconds);
        time = milliseconds < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(milliseconds);
    }
    void get(QColor& color) {
        quint32 rgba = 0;
        get(rgba);
        color = QColor::fromRgba(rgba);
    }
    template <typename T>
    void get(std::optional<T>& value) {
        bool present = false;
        get(present);
        if (present) {
            get(value.emplace());
        } else {
            value.reset();
        }
    }
    template <typename T>
    void get(std::shared_ptr<const T>& value) {
        // The target is const once shared, so the value is first filled in an optional, whose flag
        // and value have the same layout, and then moved into place.
        std::optional<T> read;
        get(read);
        value = read ? std::make_shared<const T>(std::move(*read)) : nullptr;
    }
    template <typename T>
    void get(QList<T>& values) {
        values.resize(count<T>());
        for (T& value : values) {
            get(value);
        }
    }
    template <typename T>
    void get(std::vector<T>& values) {
        values.resize(count<T>());
        for (T& value : values) {
            get(value);
        }
    }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void get(Enum& value) {
        qint32 number = 0;
        get(number);
        value = Enum(number);
    }
    icaltimezone* zone() {
        quint32 number = 0;
        get(number);
        // Numbers start at 1: in a table of 3 zones, 3 gives m_zones[2], 0 gives none and 4 marks
        // the file as damaged.
        if (number > m_zones.size()) {
            m_failed = true;
            return nullptr;
        }
        return number == 0 ? nullptr : m_zones[number - 1];
    }

    void get(icaltimetype& time) {
        qint32 parts[8] = {};
        for (qint32& part : parts) {
            get(part);
        }
        time = icaltime_null_time();
        time.year = parts[0];
        time.month = parts[1];
        time.day = parts[2];
        time.hour = parts[3];
        time.minute = parts[4];
        time.second = parts[5];
        time.is_date = parts[6];
        time.is_daylight = parts[7];
        time.zone = zone();
    }
    void get(icalrecurrencetype& rule) {
        if (take(sizeof rule)) {
            std::memcpy(static_cast<void*>(&rule), m_at - sizeof rule, sizeof rule);
        }
        // The bytes overwrote the pointers too, so both are set anew here: rscale to null, the
        // until zone from the table number that follows the record.
        rule.rscale = nullptr;
        rule.until.zone = zone();
    }
    void get(StoreAlarm& alarm) {
        get(alarm.relativeOffsetSeconds);
        get(alarm.absoluteDate);
        get(alarm.marksNoAlerts);
    }
    void get(StoreParticipant& participant) {
        get(participant.url);
        get(participant.name);
        get(participant.status);
        get(participant.role);
        get(participant.isCurrentUser);
    }
    void get(DigestedFields& fields) {
        get(fields.title);
        get(fields.notes);
        get(fields.location);
        get(fields.url);
        get(fields.isAllDay);
        getZoneName(fields.timeZoneId);
        get(fields.alarms);
        get(fields.attendees);
        get(fields.organizer);
        get(fields.recurrenceRules);
        get(fields.hasRecurrenceRules);
    }
    // Zone names repeat from event to event: one text each.
    void getZoneName(std::optional<QString>& name) {
        bool present = false;
        get(present);
        name.reset();
        if (!present) {
            return;
        }
        quint32 size = 0;
        get(size);
        if (size == kNoText || !take(size)) {
            name = QString();
            return;
        }
        const QByteArrayView bytes(m_at - size, size);
        // The key is a view into the mapped file, so looking up a known name converts and
        // allocates nothing; events with the same name then share one QString's data.
        auto known = m_zoneNames.constFind(bytes);
        if (known == m_zoneNames.constEnd()) {
            known = m_zoneNames.insert(bytes, QString::fromUtf8(bytes));
        }
        name = *known;
    }
    void get(DigestedEvent& event) {
        get(event.fields);
        IcalSeries& times = event.times;
        get(times.start);
        times.zone = zone();
        get(times.durationSeconds);
        // Read through a local of the stored width, so that the type of the field does not decide
        // how many bytes are taken; sequence and priority below do the same.
        qint32 days = 0;
        get(days);
        times.durationDays = days;
        get(times.rules);
        get(times.extraDates);
        get(times.extraLengthSeconds);
        get(times.excludedStarts);
        get(event.recurrenceIdUtc);
        qint32 sequence = 0;
        get(sequence);
        event.version.sequence = sequence;
        get(event.version.stampUtc);
        get(event.cancelled);
        get(event.startUtc);
        get(event.endUtc);
    }
    void get(StoreDueDate& due) {
        get(due.date);
        get(due.time);
    }
    void get(StoreReminder& reminder) {
        get(reminder.id);
        get(reminder.title);
        get(reminder.due);
        get(reminder.completed);
        qint32 priority = 0;
        get(priority);
        reminder.priority = priority;
        get(reminder.notes);
        get(reminder.list.id);
        get(reminder.list.title);
        get(reminder.list.color);
    }
    void get(DigestedItem& item) {
        get(item.key);
        get(item.itemId);
        get(item.master);
        get(item.overrides);
        get(item.todo);
    }

private:
    // Compares with the bytes left instead of moving the pointer first, so a huge length cannot
    // carry it past the end. After one failure it refuses everything: later reads give zeros,
    // empty lists or untouched values, and callers need to check failed() only at a few points.
    bool take(quint64 size) {
        if (m_failed || size > quint64(m_end - m_at)) {
            m_failed = true;
            return false;
        }
        m_at += size;
        return true;
    }

    const char* m_at;
    const char* m_end;
    bool m_failed = false;
    std::vector<icaltimezone*> m_zones;
    QHash<QByteArrayView, QString> m_zoneNames;
};

// Rebuilds the table in file order, so that position i holds the zone with number i + 1. One zone
// that cannot be found again gives up the whole table, since records name zones by place and a gap
// would shift the rest.
std::optional<std::vector<icaltimezone*>> readZoneTable(DigestReader& in, IcalZoneRegistry& registry) {
    const quint32 count = in.count<quint8, QByteArray>();  // kind and text
    std::vector<icaltimezone*> zones;
    for (quint32 i = 0; i < count && !in.failed(); ++i) {
        quint8 kind = 0;
        QByteArray text;
        in.get(kind);
        in.get(text);
        icaltimezone* zone = nullptr;
        switch (ZoneKind(kind)) {
            case ZoneKind::utc:
                zone = icaltimezone_get_utc_timezone();
                break;
            case ZoneKind::builtin:
                // Through the lookup that pairs the zone with the system's clock: a restart that reads only
                // digests has looked no zone up by its name yet.
                zone = systemIcalZone(text);
                break;
            case ZoneKind::definition:
                zone = registry.zoneForDefinition(text);
                break;
        }
        if (!zone) {
            return std::nullopt;
        }
        zones.push_back(zone);
    }
    if (in.failed()) {
        return std::nullopt;
    }
    return zones;
}

}  // namespace

namespace {

// The digests' text, mapped, after their closing hash was checked; nothing for a file too short, that cannot
// be mapped, or damaged.
std::optional<DigestReader> openDigests(QFile& file) {
    if (file.size() < kChecksumSize) {
        return std::nullopt;
    }
    const uchar* mapped = file.map(0, file.size());
    if (!mapped) {
        return std::nullopt;
    }
    const QByteArrayView whole(reinterpret_cast<const char*>(mapped), file.size());
    const QByteArrayView content = whole.first(whole.size() - kChecksumSize);
    // Hashing goes through the whole content once, before any field is read; the reader then gets
    // the content without the hash, so that atEnd means the end of the records.
    if (QCryptographicHash::hash(content, kChecksum) != whole.last(kChecksumSize)) {
        return std::nullopt;
    }
    return DigestReader(content);
}

// Reads the head that every program of this format writes alike: the kinds of items the digests hold. A
// file of another format marks the reader failed.
quint8 headKinds(DigestReader& in) {
    quint32 magic = 0;
    quint32 format = 0;
    quint8 kinds = 0;
    in.get(magic);
    in.get(format);
    in.get(kinds);
    if (magic != kMagic || format != kFormat) {
        in.fail();
    }
    return kinds;
}

}  // namespace

StoreDigests::~StoreDigests() = default;

StoreDigests::Entry* StoreDigests::find(QByteArrayView fileName) {
    const auto found =
        std::lower_bound(m_entries.begin(), m_entries.end(), fileName,
                         [](const Entry& entry, QByteArrayView name) { return entry.fileName < name; });
    return found != m_entries.end() && found->fileName == fileName ? &*found : nullptr;
}

std::optional<StoreDigests> readStoreDigests(const QString& path, const QByteArray& appZoneId,
                                             IcalZoneRegistry& zones) {
    // The digests only spare parsing: whatever goes wrong reading them, a lack of memory too, the files
    // are read instead.
    try {
        // On the heap so that it can move into the result: the mapping belongs to this QFile and
        // ends with it.
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        std::optional<DigestReader> opened = openDigests(*file);
        if (!opened) {
            return std::nullopt;
        }
        DigestReader& in = *opened;
        (void)headKinds(in);
        // Each bytes() call consumes the next field, and || runs left to right, so the comparisons
        // must stay in the order in which the writer put the three values.
        if (in.failed() || in.bytes() != programStamp() || in.bytes() != zoneDataStamp() ||
            in.bytes() != appZoneId) {
            return std::nullopt;
        }
        std::optional<std::vector<icaltimezone*>> zoneTable = readZoneTable(in, zones);
        if (!zoneTable) {
            return std::nullopt;
        }
        in.setZones(std::move(*zoneTable));
        StoreDigests digests;
        std::vector<StoreDigests::Entry>& entries = digests.m_entries;
        // Name, size, modification and change times, inode, items.
        entries.resize(in.count<QByteArray, qint64, qint64, qint64, quint64, std::vector<DigestedItem>>());
        for (StoreDigests::Entry& entry : entries) {
            // A view, not a copy: it stays valid because m_file takes over the mapped file below.
            entry.fileName = in.bytes();
            StoreFileVersion& version = entry.version;
            in.get(version.size);
            in.get(version.modifiedNs);
            in.get(version.changedNs);
            in.get(version.inode);
            in.get(entry.items);
            if (in.failed()) {
                return std::nullopt;
            }
        }
        if (!in.atEnd()) {
            return std::nullopt;
        }
        const auto byName = [](const StoreDigests::Entry& a, const StoreDigests::Entry& b) {
            return a.fileName < b.fileName;
        };
        // The writer sorts already, so this is normally only a check; find would miss entries in a
        // list out of order.
        if (!std::is_sorted(entries.begin(), entries.end(), byName)) {
            std::sort(entries.begin(), entries.end(), byName);
        }
        digests.m_file = std::move(file);
        return digests;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<StoreDigestKinds> readStoreDigestKinds(const QString& path) {
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        std::optional<DigestReader> opened = openDigests(file);
        if (!opened) {
            return std::nullopt;
        }
        const quint8 kinds = headKinds(*opened);
        if (opened->failed()) {
            return std::nullopt;
        }
        return StoreDigestKinds{(kinds & kHoldsEvents) != 0, (kinds & kHoldsTodos) != 0};
    } catch (...) {
        return std::nullopt;
    }
}

bool writeStoreDigests(const QString& path, const QByteArray& appZoneId, const IcalZoneRegistry& zones,
                       const QList<StoreFileDigestRef>& digests) {
    // The table is filled completely before the first byte goes out: it stands ahead of the
    // records, which look their numbers up in it. Every digest passed in must have its items
    // pointer set.
    ZoneTable table(zones);
    QList<const StoreFileDigestRef*> written;
    written.reserve(digests.size());
    for (const StoreFileDigestRef& digest : digests) {
        if (addZonesOf(table, *digest.items)) {
            written.append(&digest);
        }
    }
    // In order of name, as the reader looks them up.
    std::sort(written.begin(), written.end(), [](const StoreFileDigestRef* a, const StoreFileDigestRef* b) {
        return a->fileName < b->fileName;
    });
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile writes beside the old file and replaces it only at commit, so a return before that
    // leaves the earlier digests in place.
    QSaveFile file(path);
    if (!PrivateFiles::openForWriting(file)) {
        return false;
    }
    HashingWriter hashing(file);
    DigestWriter out(hashing, table);
    quint8 kinds = 0;
    // Gathered over the digests that will be written, ahead of the output, because the kinds stand
    // in the head, where readStoreDigestKinds finds them without reading the records.
    for (const StoreFileDigestRef* digest : written) {
        for (const DigestedItem& item : *digest->items) {
            kinds |= item.master || !item.overrides.empty() ? kHoldsEvents : 0;
            kinds |= item.todo ? kHoldsTodos : 0;
        }
    }
    out.put(kMagic);
    out.put(kFormat);
    out.put(kinds);
    out.put(programStamp());
    out.put(zoneDataStamp());
    out.put(appZoneId);
    table.write(out);
    out.put(quint32(written.size()));
    for (const StoreFileDigestRef* digest : written) {
        const StoreFileVersion& version = digest->version;
        out.put(digest->fileName);
        out.put(version.size);
        out.put(version.modifiedNs);
        out.put(version.changedNs);
        out.put(version.inode);
        out.put(*digest->items);
    }
    // Empties the buffer into the hash and the file; the checksum taken next would otherwise miss
    // the last block.
    out.flush();
    // The hash goes straight to the file, not through the hashing device, as it covers only what
    // precedes it. The && order keeps commit for last, so a failed write never replaces the old
    // file.
    return out.ok() && file.write(hashing.checksum()) == kChecksumSize && file.commit();
}
