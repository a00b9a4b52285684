/*
 * Builds the palette's command list from the current state, and the web address that one of the
 * commands opens. paletteCommands appends the fixed commands first, then one command per calendar,
 * then the choices of default account. Titles, subtitles and icons are worked out while the list
 * is built, whereas the actions read the state when they run, so a list kept for a while can show
 * an old label and still act on the present value. The actions hold references to the state and to
 * the owner's callbacks, not copies of them.
 */
#include "views/palette/command_table.h"

#include "foundation/endpoints.h"
#include "foundation/text_chooser.h"
#include "logic/google_calendar_web_address.h"
#include "logic/text_scale.h"
#include "logic/time_grid_geometry.h"
#include "platform/url_opener.h"
#include "state/app_state.h"
#include "views/source_label.h"

#include <QKeySequence>
#include <QUrl>

#include <algorithm>

namespace {

// Assigned outright by "hour-reset", so the result is the same whatever the height was; the two
// other hour commands move from the present height by TimeGridGeometry::kHourHeightStep.
constexpr double kStandardHour = 96;

// The menus' own keys, written the way this desktop writes them ("Ctrl+N").
QString keyText(QKeyCombination keys) {
    // A key changed in this table has to be changed where the menu binds it as well, or the row
    // would advertise a key that does something else.
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

// The entries are UTF-16 literals so that Japanese keywords can stand beside the Latin ones.
// fromUtf16 is given no length and reads up to the terminating zero, which a u"" literal has.
QStringList words(std::initializer_list<const char16_t*> list) {
    QStringList result;
    for (const char16_t* word : list) {
        result.append(QString::fromUtf16(word));
    }
    return result;
}

QString viewModeIcon(CalendarViewMode mode) {
    // There is no default case, so a compiler with switch warnings can point out a mode that was
    // added but has no icon here. The return after the switch covers a value outside the
    // enumerators.
    switch (mode) {
        case CalendarViewMode::month:
            return QStringLiteral("calendar");
        case CalendarViewMode::week:
            return QStringLiteral("calendar.day.timeline.left");
        case CalendarViewMode::day:
            return QStringLiteral("square.grid.1x2");
        case CalendarViewMode::year:
            return QStringLiteral("square.grid.3x3");
        case CalendarViewMode::agenda:
            return QStringLiteral("list.bullet");
    }
    return QStringLiteral("calendar");
}

// Capturing `state` and `actions` by reference inside the actions binds to the caller's objects,
// not to these parameters, so the actions stay usable after this function returns for as long as
// those objects live.
void appendFixedCommands(QList<AppCommand>& commands, AppState& state, const PaletteActions& actions) {
    // Shortens the entries below. It holds `commands` by reference and is called only within this
    // function; ids and icons pass through QLatin1String and so must be plain Latin-1 text, while
    // the titles come as QString.
    const auto add = [&commands](const char* id, QString title, std::optional<QString> subtitle,
                                 const char* icon, std::optional<QString> shortcut, QStringList keywords,
                                 std::function<void()> run) {
        commands.append(AppCommand{QLatin1String(id), std::move(title), std::move(subtitle),
                                   QLatin1String(icon), std::move(shortcut), std::move(keywords),
                                   std::move(run)});
    };
    // An empty optional opens the editor without a parsed sentence to fill it from.
    add("new-event", L(QStringLiteral("新しい予定を作成…"), QStringLiteral("New event…")),
        L(QStringLiteral("詳細エディタを開く"), QStringLiteral("Opens the full editor")), "plus.circle",
        keyText(Qt::CTRL | Qt::Key_N), words({u"new", u"event", u"create", u"yotei", u"予定作成"}),
        [&actions] { actions.openEditor(std::nullopt); });
    // The request is a counter, not a flag: each run stores a number one higher (0, 1, 2…), so a
    // second request differs from the first even if nothing reset the value in between.
    add("paste-to-event",
        L(QStringLiteral("テキストから予定を作成…"), QStringLiteral("Create an event from text…")),
        L(QStringLiteral("メールやチャットを貼り付けて日時・場所・出席者を自動抽出"),
          QStringLiteral(
              "Paste an email or chat and the date, place and guests are picked up automatically")),
        "text.viewfinder", keyText(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
        words({u"paste", u"text", u"mail", u"email", u"haritsuke", u"tekisuto", u"貼り付け", u"テキスト"}),
        [&state] { state.pasteToEventRequest = state.pasteToEventRequest.value() + 1; });
    add("today", L(QStringLiteral("今日へ移動"), QStringLiteral("Go to today")), std::nullopt,
        "calendar.circle", keyText(Qt::CTRL | Qt::Key_T), words({u"today", u"kyou", u"now"}),
        [&state] { state.goToToday(); });
    add("next", L(QStringLiteral("次の期間へ"), QStringLiteral("Next period")), std::nullopt,
        "chevron.right.circle", std::nullopt, words({u"next", u"tsugi", u"forward"}),
        [&state] { state.stepPeriod(1); });
    add("prev", L(QStringLiteral("前の期間へ"), QStringLiteral("Previous period")), std::nullopt,
        "chevron.left.circle", std::nullopt, words({u"prev", u"mae", u"back"}),
        [&state] { state.stepPeriod(-1); });

    // Digits follow the order of allCalendarViewModes(): the first mode shows Ctrl+1, the second
    // Ctrl+2. Reordering that list therefore changes the shortcuts shown here, and the menu's keys
    // must follow the same order.
    int digit = Qt::Key_1;
    for (const CalendarViewMode mode : allCalendarViewModes()) {
        QStringList keywords{QStringLiteral("view"), QStringLiteral("hyouji"), toRaw(mode), label(mode)};
        // These words go to every view command, whatever its mode, so "week" is also a keyword of
        // the month view; the mode's own name comes from the raw value and the label above.
        keywords.append(words({u"month", u"week", u"day", u"agenda"}));
        // std::optional around the subtitle gives both branches of the conditional a common type
        // with std::nullopt. The cast to Qt::Key is needed because `digit` is an int, and only a
        // modifier joined with a Qt::Key yields a key combination. `mode` is captured by value
        // since the loop variable is gone when the action runs.
        commands.append(AppCommand{
            QStringLiteral("view-") + toRaw(mode),
            Lf(QStringLiteral("%@表示に切り替え"), QStringLiteral("Switch to %@ view"), label(mode)),
            mode == state.viewMode.value()
                ? std::optional(L(QStringLiteral("現在表示中"), QStringLiteral("Showing now")))
                : std::nullopt,
            viewModeIcon(mode), keyText(Qt::CTRL | Qt::Key(digit++)), keywords,
            [&state, mode] { state.switchViewMode(mode); }});
    }

    add("sync", L(QStringLiteral("予定を再読み込み（同期）"), QStringLiteral("Reload events (sync)")),
        std::nullopt, "arrow.clockwise", std::nullopt,
        words({u"sync", u"reload", u"refresh", u"douki", u"koushin"}),
        [&state] { state.startRefresh(true); });
    add("import-doc",
        L(QStringLiteral("書類・Webから予定を取り込む"),
          QStringLiteral("Import events from a document or web page")),
        std::nullopt, "doc.text.magnifyingglass", std::nullopt,
        words({u"import", u"pdf", u"excel", u"word", u"web", u"ocr", u"torikomi", u"document"}),
        [&state] { state.openImportSheet(); });
    add("open-gcal",
        L(QStringLiteral("Googleカレンダーをブラウザで開く"),
          QStringLiteral("Open Google Calendar in a browser")),
        std::nullopt, "calendar.badge.clock", std::nullopt, words({u"google", u"browser", u"web"}), [&state] {
            // Worked out when the command runs, so it follows the account being viewed at that
            // moment, not the one viewed when the list was built. An invalid address opens
            // nothing.
            const QUrl address = paletteWebCalendarAddress(state);
            if (address.isValid()) {
                UrlOpener::shared().open(address);  // whether a browser took it is not reported
            }
        });
    add("settings", L(QStringLiteral("設定を開く…"), QStringLiteral("Open settings…")), std::nullopt,
        "gearshape", keyText(Qt::CTRL | Qt::Key_Comma),
        words({u"settings", u"settei", u"preferences", u"config"}), [&actions] {
            // The owner may leave this callback empty; calling an empty std::function would throw,
            // so the command then does nothing.
            if (actions.openSettings) {
                actions.openSettings();
            }
        });
    // Larger and smaller use the same step with opposite signs, while "font-reset" assigns the
    // standard scale directly.
    add("font-up", L(QStringLiteral("文字を大きく"), QStringLiteral("Larger text")), std::nullopt,
        "textformat.size.larger", keyText(Qt::CTRL | Qt::Key_Plus),
        words({u"font", u"moji", u"large", u"zoom"}), [&state] { state.stepFontScale(TextScale::kStep); });
    add("font-down", L(QStringLiteral("文字を小さく"), QStringLiteral("Smaller text")), std::nullopt,
        "textformat.size.smaller", keyText(Qt::CTRL | Qt::Key_Minus), words({u"font", u"moji", u"small"}),
        [&state] { state.stepFontScale(-TextScale::kStep); });
    add("font-reset", L(QStringLiteral("文字サイズを標準に"), QStringLiteral("Reset text size")),
        std::nullopt, "textformat.size", keyText(Qt::CTRL | Qt::Key_0),
        words({u"font", u"reset", u"hyoujun"}), [&state] { state.fontScale = TextScale::kStandard; });
    add("hour-taller", L(QStringLiteral("時間の高さを広げる"), QStringLiteral("Taller hours")), std::nullopt,
        "plus.magnifyingglass", std::nullopt, words({u"hour", u"height", u"zoom", u"jikan", u"takasa"}),
        [&state] { state.stepHourHeight(TimeGridGeometry::kHourHeightStep); });
    add("hour-shorter", L(QStringLiteral("時間の高さを狭める"), QStringLiteral("Shorter hours")),
        std::nullopt, "minus.magnifyingglass", std::nullopt,
        words({u"hour", u"height", u"zoom", u"jikan", u"takasa"}),
        [&state] { state.stepHourHeight(-TimeGridGeometry::kHourHeightStep); });
    add("hour-reset", L(QStringLiteral("時間の高さを標準に"), QStringLiteral("Reset hour height")),
        std::nullopt, "arrow.counterclockwise", std::nullopt,
        words({u"hour", u"height", u"reset", u"jikan", u"hyoujun"}),
        [&state] { state.hourHeight = kStandardHour; });
    // The title names the change the command will make, so it reads "off" while the weather is
    // shown. The action negates the value found when it runs, and the list has to be built again
    // for the title to follow.
    add("weather",
        state.showWeather.value()
            ? L(QStringLiteral("天気表示をオフ"), QStringLiteral("Turn the weather off"))
            : L(QStringLiteral("天気表示をオン"), QStringLiteral("Turn the weather on")),
        std::nullopt, "cloud.sun", std::nullopt, words({u"weather", u"tenki"}),
        [&state] { state.showWeather = !state.showWeather.value(); });
    // As with the weather, the title names the other choice: with Monday in force it offers
    // Sunday.
    add("weekstart",
        state.weekStartsMonday.value()
            ? L(QStringLiteral("週の始まりを日曜に"), QStringLiteral("Start the week on Sunday"))
            : L(QStringLiteral("週の始まりを月曜に"), QStringLiteral("Start the week on Monday")),
        std::nullopt, "calendar.day.timeline.left", std::nullopt,
        words({u"week", u"start", u"shuu", u"getsuyou", u"nichiyou"}),
        [&state] { state.chooseWeekStart(!state.weekStartsMonday.value()); });
}

}  // namespace

QList<AppCommand> paletteCommands(AppState& state, const PaletteActions& actions) {
    QList<AppCommand> commands;
    // Capacity only: a wrong count would cost a reallocation, not a command. With a single account
    // one reserved place stays unused, since the account commands need two.
    commands.reserve(22 + state.calendars->size() + state.accounts->size());
    appendFixedCommands(commands, state, actions);

    const QString separator = QStringLiteral(" \u00B7 ");
    for (const CalendarInfo& calendar : state.calendars.value()) {
        // The action keeps its own copy of the key, because `calendar` refers to a list element
        // that may be replaced before the command runs.
        const QString key = calendar.calendarKey();
        // The prefixes "cal-", "default-" and "view-" keep these ids apart from one another and
        // from the fixed ids, even if a calendar key and an account address had the same text. The
        // subtitle joins visibility and source, as in "Shown · source".
        commands.append(AppCommand{
            QStringLiteral("cal-") + key,
            Lf(QStringLiteral("カレンダー: %@"), QStringLiteral("Calendar: %@"), calendar.summary),
            (calendar.selected ? L(QStringLiteral("表示中"), QStringLiteral("Shown"))
                               : L(QStringLiteral("非表示"), QStringLiteral("Hidden"))) +
                separator + sourceDisplayName(calendar.accountEmail),
            calendar.selected ? QStringLiteral("checkmark.square") : QStringLiteral("square"), std::nullopt,
            QStringList{QStringLiteral("calendar"), calendar.summary, calendar.accountEmail,
                        sourceDisplayName(calendar.accountEmail)},
            [&state, key] { state.toggleCalendar(key); }});
    }

    const QList<GoogleAccount>& accounts = state.accounts.value();
    // With one account or none there is no default to choose between, so no such command is
    // offered.
    if (accounts.size() >= 2) {
        for (const GoogleAccount& account : accounts) {
            const QString email = account.email;
            // Exactly the account equal to the stored default reads "Current default"; if the
            // default matches no listed account, all of them offer the change.
            commands.append(AppCommand{
                QStringLiteral("default-") + email,
                Lf(QStringLiteral("既定アカウント: %@"), QStringLiteral("Default account: %@"), email),
                state.defaultAccount.value() == email
                    ? L(QStringLiteral("現在の既定"), QStringLiteral("Current default"))
                    : L(QStringLiteral("新規作成をこのアカウントに"),
                        QStringLiteral("Create new events in this account")),
                QStringLiteral("person.crop.circle"), std::nullopt,
                QStringList{QStringLiteral("account"), QStringLiteral("default"), email},
                [&state, email] { state.defaultAccount = email; }});
        }
    }
    return commands;
}

QUrl paletteWebCalendarAddress(const AppState& state) {
    // Addresses are gathered in the order of the account list, which matters because the first one
    // is the fallback when no account is being viewed.
    QStringList emails;
    for (const GoogleAccount& account : state.accounts.value()) {
        emails.append(account.email);
    }
    const std::optional<QString> account = googleCalendarWebAccount(state.viewingAccount.value(), emails);
    QUrl address = Endpoints::url(kGoogleCalendarWebEndpoint, QStringLiteral("/calendar/r"));
    addGoogleCalendarWebAccount(address, account);
    return address;
}
