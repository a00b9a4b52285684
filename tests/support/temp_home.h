#pragma once

#include <QString>
#include <QList>
#include <QTemporaryDir>

#include <optional>

// Points HOME and the XDG folders at a fresh temporary folder for its lifetime and restores the
// previous values afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString dataHome() const { return path() + QStringLiteral("/.local/share"); }
    [[nodiscard]] QString configHome() const { return path() + QStringLiteral("/.config"); }
    [[nodiscard]] QString cacheHome() const { return path() + QStringLiteral("/.cache"); }

private:
    QTemporaryDir m_dir;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
