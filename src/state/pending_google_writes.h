#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>

// The Google writes the user asked for that have not ended: on their way, or waiting their turn behind
// earlier writes to the same event. Each is known by the title of the event (or calendar) it changes.
// Quitting waits until none is left. Main thread only; one per state object, which owns it.
class PendingGoogleWrites final : public QObject {
    Q_OBJECT

public:
    // The writes of `state`, made on first use.
    [[nodiscard]] static PendingGoogleWrites& of(QObject& state);

    // One change, from when it is asked for until Google has answered its last request and the answer
    // has been taken in; the reload after it does not count. Ends at done() or when destroyed.
    class Write {
    public:
        Write(Write&& other) noexcept;
        Write(const Write&) = delete;
        Write& operator=(const Write&) = delete;
        Write& operator=(Write&&) = delete;
        ~Write();

        void done();

    private:
        friend class PendingGoogleWrites;
        Write(PendingGoogleWrites& writes, quint64 id) : m_writes(&writes), m_id(id) {}

        QPointer<PendingGoogleWrites> m_writes;
        quint64 m_id = 0;
    };

    [[nodiscard]] Write begin(const QString& title);

    [[nodiscard]] bool isEmpty() const { return m_titles.empty(); }
    // The titles of the writes that have not ended, in the order they were asked for, each once; an
    // empty title as "(No title)".
    [[nodiscard]] QStringList titles() const;

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    void end(quint64 id);

    std::map<quint64, QString> m_titles;
    quint64 m_lastId = 0;
};
