// The main of every test executable: offscreen widgets, a fixed process time zone, a throwaway home,
// in-memory preferences and keyring and a notifier that shows nothing, so that no test reads or writes
// the user's own files or posts to their desktop.
#include "platform/preferences_store.h"
#include "services/document_text_reader.h"
#include "support/in_memory_secret_store.h"
#include "support/patient_document_reading.h"
#include "support/recording_notifier.h"

#include <QApplication>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// LeakSanitizer: libsecret's blocking calls subscribe each item proxy to D-Bus signals inside a private
// main context of their own; dropping the item later queues the subscription's release on that context,
// which never runs again, so a few bytes per item stay allocated inside GLib. GLib is built without frame
// pointers, so the default unwinder sees no frame above it to match more narrowly.
//
// Qt PDF 6.4 leaves the text page of a page without text open in QPdfDocument::getAllText (it returns
// before closing it): some 2 KB per scanned page read, inside the library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\nleak:libQt6Pdf.so\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test reaches the user's own display: the key grab tests start an X server of their own.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    // The same system locale everywhere: tests that need a language set it themselves.
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LANGUAGE");
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "America/Los_Angeles");
    }
    // Documents are read by this build's reader program (the engines themselves are linked in).
    if (qEnvironmentVariableIsEmpty("DAYMOSAIC_ENGINE_DIR")) {
        qputenv("DAYMOSAIC_ENGINE_DIR", DAYMOSAIC_BUILT_ENGINE_DIR);
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());

    // The weather and finance services are never asked from a test: a client that no test pointed at
    // a fake server finds its connection refused here at once.
    for (const char* service : {"DAYMOSAIC_WEATHER_URL", "DAYMOSAIC_STOCK_QUOTES_PRIMARY_URL",
                                "DAYMOSAIC_STOCK_QUOTES_SECONDARY_URL", "DAYMOSAIC_STOCK_QUOTES_CSV_URL"}) {
        qputenv(service, "http://127.0.0.1:9");
    }

    InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    InMemorySecretStore secrets;
    SecretStore::setShared(&secrets);

    QApplication app(argc, argv);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    RecordingNotifier notifier;
    Notifier::setShared(&notifier);
    DocumentTextReader patientReader(patientDocumentReading());
    DocumentTextReader::setShared(&patientReader);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    DocumentTextReader::setShared(nullptr);
    Notifier::setShared(nullptr);
    SecretStore::setShared(nullptr);
    PreferencesStore::setShared(nullptr);
    return result;
}
