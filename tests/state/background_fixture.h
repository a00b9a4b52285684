/*
 * Wires an AppState to a controller that works on actual files, with network, time and chance
 * replaced. The members are built top to bottom and torn down in reverse, and later ones take
 * pointers or addresses from earlier ones, so their order matters. The folder helpers go to the
 * disk directly, so a test can check what the state did without asking it.
 */
#pragma once

// A state object over the real background controller, a fake stock media backend and host, a fixed
// clock and scripted random choices, in a temporary home.

#include "services/stock_image_service.h"
#include "state/app_state.h"
#include "state/folder_background_controller.h"
#include "state_fakes.h"
#include "support/await_task.h"
#include "support/fake_stock_media.h"
#include "support/locale_scopes.h"
#include "support/png_bytes.h"
#include "support/scripted_random.h"
#include "support/settable_clock.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

class BackgroundFixture : public StateFixture {
protected:
    // Clean-ups run on the thread pool with the controller below: none may outlive it.
    ~BackgroundFixture() override { QThreadPool::globalInstance()->waitForDone(); }

    TempHome m_home;
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    SettableClock m_clock{QDateTime(QDate(2026, 4, 15), QTime(12, 0), QTimeZone("Asia/Tokyo")).toUTC()};
    FakeStockMedia m_media;
    StockImageService m_service{m_media.root(), {m_media.root()}};
    ScriptedRandom m_random{ScriptedRandom::Seed{7}};
    FolderBackgroundController m_controller{&m_service, &m_random};
    // Built by a member function that uses m_controller, so it has to stay below it.
    std::unique_ptr<AppState> m_state = makeBackgroundState();

    [[nodiscard]] std::unique_ptr<AppState> makeBackgroundState() {
        AppStateServices withBackgrounds = services();
        withBackgrounds.backgrounds = &m_controller;
        return std::make_unique<AppState>(withBackgrounds);
    }
    [[nodiscard]] static QString folder() { return AppState::backgroundsDirectory(); }
    // QDir::Files without QDir::Hidden leaves out names that begin with a dot on Unix, so
    // .download- files need a check by path.
    [[nodiscard]] static QStringList folderNames() {
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }
    [[nodiscard]] static QByteArray folderFile(const QString& name) {
        QFile file(folder() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void writeInFolder(const QString& name, const QByteArray& bytes, const QDateTime& modified = {}) {
        QFile file(folder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Written out before the time is set; bytes still in the buffer would reach the file on
        // closing and renew its time.
        file.flush();
        if (modified.isValid()) {
            file.setFileTime(modified, QFileDevice::FileModificationTime);
        }
    }
    // The parent folder must exist already, since opening a file does not create it.
    [[nodiscard]] QString writeOutside(const QString& relative, const QByteArray& bytes) const {
        const QString path = m_home.path() + "/" + relative;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};
