#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>

// The writes the user asked for that have not ended: changes on their way to Google (or waiting their
// turn behind earlier writes to the same event), and changes to the local store whose files are not
// written yet. Each is known by the title of the event (or calendar, or to-do) it changes. Quitting
// waits until none is left, and hears of each one that failed. Main thread only; one per state object,
// which owns it.
class PendingGoogleWrites final : public QObject {
    Q_OBJECT

public:
    enum class Kind { google, local };

    // The writes of `state`, made on first use.
    [[nodiscard]] static PendingGoogleWrites& of(QObject& state);

    // One change, from when it is asked for until Google has answered its last request and the answer
    // has been taken in (a local change: until its file is written); the reload after it does not count.
    // Ends at done(), or at failed() when the user is told that it did not go through; destroyed before
    // either, it ended with a failure (the paths that fail end by leaving the write behind).
    class Write {
    public:
        Write(Write&& other) noexcept;
        Write(const Write&) = delete;
        Write& operator=(const Write&) = delete;
        Write& operator=(Write&&) = delete;
        ~Write();

        void done();
        void failed();
        // The first of the change's several requests has been sent: leaving before the last of them
        // would leave the change half made (a series cut without its later half).
        void sentFirstOfSeveral();

    private:
        friend class PendingGoogleWrites;
        Write(PendingGoogleWrites& writes, quint64 id) : m_writes(&writes), m_id(id) {}
        void end(bool succeeded);

        QPointer<PendingGoogleWrites> m_writes;
        quint64 m_id = 0;
    };

    [[nodiscard]] Write begin(const QString& title, Kind kind = Kind::google);

    [[nodiscard]] bool isEmpty() const { return m_writes.empty(); }
    // Whether a change of several requests that has sent its first has not ended.
    [[nodiscard]] bool hasHalfMadeChange() const;
    // The titles of the writes of that kind that have not ended, in the order they were asked for, each
    // once; an empty title as "(No title)".
    [[nodiscard]] QStringList titles(Kind kind) const;

Q_SIGNALS:
    void changed();
    // A write ended with a failure (before `changed`).
    void writeFailed();

private:
    struct Pending {
        QString title;
        Kind kind;
        bool halfMade = false;
    };

    using QObject::QObject;
    void end(quint64 id, bool succeeded);
    void markHalfMade(quint64 id);

    std::map<quint64, Pending> m_writes;
    quint64 m_lastId = 0;
};
