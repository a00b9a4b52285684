#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Sets an environment variable for its lifetime and restores the previous value.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(QByteArray name, const QString& value) : m_name(std::move(name)) {
        if (qEnvironmentVariableIsSet(m_name.constData())) {
            m_previous = qgetenv(m_name.constData());
        }
        qputenv(m_name.constData(), value.toUtf8());
    }
    ~ScopedEnvironmentVariable() {
        if (m_previous) {
            qputenv(m_name.constData(), *m_previous);
        } else {
            qunsetenv(m_name.constData());
        }
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};
