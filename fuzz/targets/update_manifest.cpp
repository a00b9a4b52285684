// The update server's manifest as the update check reads it: the version compared with this copy's,
// then the archive address, the signature and the release page.
#include "logic/update_manifest.h"
#include "fuzz_target.h"

DAYMOSAIC_FUZZ_TARGET(update_manifest) {
    const std::optional<UpdateManifest::Contents> contents = UpdateManifest::decode(input);
    if (!contents) {
        return;
    }
    const QString local = QStringLiteral("1.4.2");
    const bool newer = UpdateManifest::isNewerVersion(contents->version, local);
    if (newer && UpdateManifest::isNewerVersion(local, contents->version)) {
        qFatal("update_manifest: two versions are each newer than the other");
    }
    if (UpdateManifest::isNewerVersion(contents->version, contents->version)) {
        qFatal("update_manifest: a version is newer than itself");
    }
    if (contents->url) {
        (void)UpdateManifest::archiveUrl(*contents->url);
    }
    if (contents->signature) {
        const std::optional<QByteArray> signature = UpdateManifest::signatureBytes(*contents->signature);
        if (signature && signature->size() != UpdateManifest::kSignatureBytes) {
            qFatal("update_manifest: a signature of the wrong length was taken");
        }
    }
    if (contents->page) {
        (void)UpdateManifest::pageUrl(*contents->page);
    }
}
