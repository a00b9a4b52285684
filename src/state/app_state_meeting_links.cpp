#include "foundation/text_chooser.h"
#include "logic/web_page_address.h"
#include "platform/url_opener.h"
#include "state/app_state.h"

void AppState::joinMeeting(const QUrl& url) {
    if (!isWebLink(url)) {
        errorMessage = L(QStringLiteral("この会議リンクは開けません。"),
                         QStringLiteral("This meeting link cannot be opened."));
        return;
    }
    openWebLink(url);  // a browser that does not start reports nothing, as the system would
}
