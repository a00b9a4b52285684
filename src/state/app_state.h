#pragma once

#include "foundation/stored_record_list.h"
#include "logic/day_index.h"
#include "logic/document_event_extractor.h"
#include "logic/event_window.h"
#include "logic/mirror_planner.h"
#include "models/account_display_mode.h"
#include "models/calendar_event.h"
#include "models/calendar_info.h"
#include "models/calendar_set.h"
#include "models/calendar_subscription.h"
#include "models/calendar_view_mode.h"
#include "models/design_template.h"
#include "models/event_draft.h"
#include "models/event_write_outcome.h"
#include "models/feed_records.h"
#include "models/parsed_event.h"
#include "models/reminder_item.h"
#include "models/repeat_scope.h"
#include "models/stock_media.h"
#include "models/undo_action.h"
#include "platform/position_locator.h"
#include "services/feed_providers.h"
#include "state/event_refresher.h"
#include "state/pending_google_writes.h"
#include "state/published.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppearanceController;
class BackgroundController;
class DocumentReaderStop;
class EventKitService;
class EventRefresher;
class FeedRefresher;
class LifecycleEvents;
class MaintenanceController;
class MirrorCopyFailures;
class GoogleCalendarAPI;
class ICSFeedSeries;
class NotificationManager;
class NotificationScheduler;
class OAuthManager;
class PictureDownloader;
class QTimer;
class QuickEntryController;
class SubscriptionFeedFetcher;
class ReminderRefresher;
struct StoreChanges;
class TravelTimeService;
class ZoomService;

// The repeating events of one subscription's feed, as its last fetch read them.
struct SubscriptionSeries {
    QString subscriptionName;
    std::shared_ptr<const ICSFeedSeries> series;
    bool cutLogged = false;  // a series had more occurrences in a window than are placed, and the log says so
};

// The last feed read of one subscription, kept while later fetches find it unchanged or fail.
struct HeldSubscriptionFeed {
    QList<CalendarEvent> events;
    std::shared_ptr<const ICSFeedSeries> series;
    QByteArray entityTag;
    QByteArray lastModified;
};

// The services the state object calls. Any left null is the process-wide shared instance, except the
// event refresher: without one, each state object loads its events with an EventLoader of its own.
struct AppStateServices {
    PreferencesStore* preferences = nullptr;
    OAuthManager* oauth = nullptr;
    GoogleCalendarAPI* calendarAPI = nullptr;
    EventKitService* eventKit = nullptr;
    EventRefresher* events = nullptr;
    QuickEntryController* quickEntry = nullptr;
    ZoomService* zoom = nullptr;
    TravelTimeService* travelTime = nullptr;
    NotificationManager* notifications = nullptr;

    // The subsystems that the settings hooks and the profile reach; null: the shared instance, looked up
    // at each use.
    ReminderRefresher* reminders = nullptr;
    FeedRefresher* feeds = nullptr;
    NotificationScheduler* notificationScheduler = nullptr;
    AppearanceController* appearance = nullptr;
    BackgroundController* backgrounds = nullptr;
    PictureDownloader* pictures = nullptr;
    SubscriptionFeedFetcher* subscriptionFeeds = nullptr;
    LifecycleEvents* lifecycle = nullptr;
    MaintenanceController* maintenance = nullptr;
};

// The whole state of the running application: accounts and calendars, loaded events and reminders,
// what the main window shows, requests from menus, the information feeds, the appearance and every
// user setting. Views read it and call its operations; it lives on the GUI thread.
//
// Properties are declared in one fixed order, which is also the order in which the settings are read.
// Published properties and settings announce every change (objectWillChange before, changed() and the
// group's signal after); plain properties are bookkeeping of the operations.
class AppState final : public QObject, public ChangeNotifier {
    Q_OBJECT

public:
    // One position of the navigation history.
    struct NavState {
        CalendarViewMode viewMode = CalendarViewMode::month;
        QDateTime anchorDate;
        bool operator==(const NavState&) const = default;
    };

    // One line of a history menu.
    struct HistoryEntry {
        int index = 0;
        QString label;
        bool operator==(const HistoryEntry&) const = default;
    };

    // A drag-move of a repeating event waiting for the user's choice of scope.
    struct PendingDragMove {
        QUuid id;
        CalendarEvent event;
        EventDraft draft;
        bool operator==(const PendingDragMove&) const = default;
    };

    using ZoomDraftMaker = std::function<QCoro::Task<EventDraft>(EventDraft)>;
    template <typename T>
    using Setting = ::Setting<T, AppState>;

    explicit AppState(AppStateServices services = {}, QObject* parent = nullptr);
    ~AppState() override;

    // --- Services ---------------------------------------------------------------------------------
private:
    AppStateServices m_services;

public:
    [[nodiscard]] PreferencesStore& preferences() const { return *m_services.preferences; }
    [[nodiscard]] OAuthManager& oauth() const { return *m_services.oauth; }
    [[nodiscard]] GoogleCalendarAPI& calendarAPI() const { return *m_services.calendarAPI; }
    [[nodiscard]] EventKitService& eventKit() const { return *m_services.eventKit; }
    [[nodiscard]] EventRefresher& eventRefresher() const { return *m_services.events; }
    [[nodiscard]] QuickEntryController& quickEntry() const { return *m_services.quickEntry; }
    [[nodiscard]] ZoomService& zoom() const { return *m_services.zoom; }
    [[nodiscard]] TravelTimeService& travelTime() const { return *m_services.travelTime; }
    [[nodiscard]] NotificationManager& notifications() const { return *m_services.notifications; }
    [[nodiscard]] ReminderRefresher& reminderRefresher() const;
    [[nodiscard]] FeedRefresher& feedRefresher() const;
    [[nodiscard]] NotificationScheduler& notificationScheduler() const;
    [[nodiscard]] AppearanceController& appearance() const;
    [[nodiscard]] BackgroundController& backgrounds() const;
    [[nodiscard]] PictureDownloader& pictureDownloader() const;
    [[nodiscard]] SubscriptionFeedFetcher& subscriptionFeeds() const;
    [[nodiscard]] LifecycleEvents& lifecycle() const;
    [[nodiscard]] MaintenanceController& maintenance() const;

    // --- Stored properties, in declaration order ----------------------------------------------------
    Published<QList<GoogleAccount>> accounts{*this, StateGroup::accounts};
    Published<QSet<QString>> needsFullAuth{*this, StateGroup::accounts};
    Published<QSet<QString>> needsReauth{*this, StateGroup::accounts};
    Published<QList<CalendarInfo>> calendars{*this, StateGroup::calendars};
    Published<bool> didLoadCalendars{*this, StateGroup::calendars, false};
    Published<QList<CalendarEvent>> events{*this, StateGroup::events};
    Published<bool> showImportSheet{*this, StateGroup::import, false};
    Published<bool> importing{*this, StateGroup::import, false};
    Published<QList<DocumentEventExtractor::Candidate>> importCandidates{*this, StateGroup::import};
    Published<QString> importTargetCalendarKey{*this, StateGroup::import};
    Published<std::optional<QString>> importError{*this, StateGroup::import};
    Published<std::optional<QString>> importResult{*this, StateGroup::import};
    Published<QList<EventKitSource>> eventKitSources{*this, StateGroup::calendars};
    Published<bool> eventKitAuthorized{*this, StateGroup::calendars, false};
    Published<bool> eventKitNotDetermined{*this, StateGroup::calendars, true};
    Published<bool> calendarAccessDenied{*this, StateGroup::calendars, false};
    // Published, and saved under its key on every assignment.
    Setting<bool> includeInternetAccounts;
    Published<QStringList> hiddenInternetAccounts{*this, StateGroup::calendars};
    std::optional<ZoomDraftMaker> zoomDraftMaker;
    // Published, and saved under its key on every assignment.
    Setting<QStringList> sidebarAccountOrder;
    Setting<bool> showSystemCalendars;
    Published<QList<CalendarSet>> calendarSets{*this, StateGroup::calendars};
    Published<QList<CalendarSubscription>> subscriptions{*this, StateGroup::calendars};
    QList<CalendarEvent> subscriptionEvents;  // the feeds' events that do not repeat
    // Their series, placed into the visible window at every merge.
    QList<SubscriptionSeries> subscriptionSeries;
    // By subscription id: the last feed read of each enabled subscription.
    QHash<QString, HeldSubscriptionFeed> heldSubscriptionFeeds;
    // The subscriptions whose last fetch failed; they show their last feed read meanwhile.
    Published<QSet<QString>> failedSubscriptions{*this, StateGroup::calendars};
    Published<QList<ReminderItem>> reminders{*this, StateGroup::reminders};
    Published<bool> remindersAuthorized{*this, StateGroup::reminders, false};
    Published<bool> remindersNotDetermined{*this, StateGroup::reminders, true};
    Setting<bool> showReminders;
    Published<CalendarViewMode> viewMode{*this, StateGroup::navigation, CalendarViewMode::month};
    Published<QDateTime> anchorDate;
    Published<QDateTime> selectedDate;
    QList<NavState> navHistory;
    int navIndex = 0;
    bool isNavigating = false;
    Published<bool> canGoBack{*this, StateGroup::navigation, false};
    Published<bool> canGoForward{*this, StateGroup::navigation, false};
    Setting<std::optional<QString>> defaultAccount;
    Published<bool> zoomConfigured{*this, StateGroup::zoom, false};
    Published<std::optional<QString>> zoomAccountEmail{*this, StateGroup::zoom};
    Published<std::optional<CalendarEvent>> nextEvent{*this, StateGroup::events};
    Published<int> newEventRequest{*this, StateGroup::requests, 0};
    Published<std::optional<CalendarEvent>> editRequest{*this, StateGroup::requests};
    Published<int> pasteToEventRequest{*this, StateGroup::requests, 0};
    Published<bool> showCommandPalette{*this, StateGroup::requests, false};
    Published<QList<CalendarEvent>> searchResults{*this, StateGroup::search};
    QList<CalendarEvent> searchCorpus;
    // The calendars the corpus was fetched for; set also when it holds no event.
    std::optional<QString> searchCorpusKey;
    // The calendars of the corpus fetch under way, if any: searches meanwhile wait for it.
    std::optional<QString> searchCorpusLoadingKey;
    QString searchQuery;
    Setting<std::optional<QString>> userDisplayName;
    Published<std::optional<QImage>> userAvatar;
    std::optional<QDateTime> greetingClock;
    Published<std::optional<WeatherInfo>> weather{*this, StateGroup::feeds};
    Setting<bool> showWeather;
    std::unique_ptr<WeatherProvider> weatherProvider;
    std::unique_ptr<LocationOnce> locator;
    Setting<QString> menuBarIconRaw;
    Setting<bool> menuBarShowsNextEvent;
    Setting<bool> menuBarShowsStocks;
    Published<QList<StockQuote>> stocks{*this, StateGroup::feeds};
    Setting<bool> showStocks;
    Setting<QStringList> stockSymbols;
    Setting<std::optional<QString>> menuBarStockSymbol;
    std::unique_ptr<StockProvider> stockProvider;
    Published<std::optional<QString>> chartSymbol{*this, StateGroup::feeds};
    Published<QList<NewsItem>> news{*this, StateGroup::feeds};
    Published<QHash<QString, NewsPreview>> newsPreviews{*this, StateGroup::feeds};
    // Why the last news refresh could not read the feed, in the interface language; none after a read.
    Published<std::optional<QString>> newsError{*this, StateGroup::feeds};
    Setting<double> newsPreviewScale;
    Setting<bool> newsListDetailed;
    Setting<bool> showNews;
    Setting<QString> newsFeedURL;
    Setting<double> fontScale;
    std::optional<double> viewSwitchStartedAt;
    Setting<double> hourHeight;
    Setting<bool> weekStartsMonday;
    Setting<AccountDisplayMode> accountDisplayMode;
    Setting<std::optional<QString>> viewingAccount;
    Setting<QSet<QString>> hiddenAccounts;
    Setting<int> notificationLead;
    Setting<int> defaultEventDurationMinutes;
    Published<QString> timeZoneIdentifier;
    Setting<bool> globalQuickEntryEnabled;
    Setting<QString> travelHomeBase;
    Setting<QString> travelModeRaw;
    Setting<bool> leaveNotificationsEnabled;
    Setting<bool> dailySummaryEnabled;
    Setting<int> dailySummaryHour;
    Setting<int> dailySummaryMinute;
    Setting<QString> themeId;
    Published<int> appearanceTick{*this, StateGroup::appearance, 0};
    Setting<QString> fontFamilyId;
    Setting<std::optional<QString>> backgroundImagePath;
    Setting<double> backgroundDim;
    Setting<double> itemOpacity;
    Setting<double> eventFillStrength;
    Published<std::optional<QImage>> backgroundImage{*this, StateGroup::appearance};
    Setting<std::optional<QString>> backgroundVideoPath;
    Published<QList<DesignTemplate>> designTemplates{*this, StateGroup::appearance};
    Published<QList<EventTemplate>> eventTemplates{*this, StateGroup::appearance};
    Setting<bool> travelModeEnabled;
    Setting<std::optional<QString>> autoBackgroundName;
    Setting<QString> travelModeMode;
    Setting<QStringList> likedBackgroundTags;
    Setting<QStringList> travelTastes;
    QStringList currentAutoTags;
    QDateTime lastAutoRefresh;
    QString lastAutoBucket;
    Published<bool> hasAutoBackground{*this, StateGroup::appearance, false};
    Published<bool> currentBackgroundLiked{*this, StateGroup::appearance, false};
    Published<bool> backgroundLoading{*this, StateGroup::appearance, false};
    std::optional<QString> loadedWindowKey;
    Published<QSet<QDateTime>> yearEventDays{*this, StateGroup::events};
    std::optional<QString> loadedYearKey;
    DayIndex dayIndex;
    Published<std::optional<PendingDragMove>> pendingDragMove{*this, StateGroup::events};
    Published<std::optional<UndoAction>> lastUndo{*this, StateGroup::events};
    Published<bool> isLoading{*this, StateGroup::status, false};
    Published<std::optional<QString>> errorMessage{*this, StateGroup::status};
    Published<bool> isOffline{*this, StateGroup::status, false};
    QTimer* refreshTimer = nullptr;
    std::optional<QMetaObject::Connection> appearanceObserver;
    QDateTime lastEventSync;
    QDateTime lastFullSync;
    QDateTime lastWeatherSync;
    QDateTime lastStockSync;
    QDateTime lastNewsSync;
    QDateTime lastSubscriptionSync;
    QList<QMetaObject::Connection> lifecycleObservers;

    // A load of the calendar list that completes publishes only when no later load has started.
    quint64 calendarLoadGeneration = 0;
    // The local store's calendar for new events, read with the calendar list: it stands for all the local
    // calendars where a new event would go to the first of them.
    std::optional<QString> localDefaultCalendarId;
    // Accounts whose calendar list could not be read at the last load: they show their last known list,
    // and the next stale check reads it again.
    QSet<QString> calendarListFailures;
    // Likewise a weather or quote refresh; emptying `weather` or `stocks` also starts a new generation.
    quint64 weatherRefreshGeneration = 0;
    quint64 stockRefreshGeneration = 0;
    // Likewise a news refresh; emptying `news` or changing `newsFeedURL` starts a new generation too.
    quint64 newsRefreshGeneration = 0;
    // Each run of the "Time to leave" scheduling takes the next number; a run that finds a later number
    // after waiting for a travel time stops.
    quint64 leaveNotificationGeneration = 0;

    // --- Start-up, refresh timer and lifecycle -----------------------------------------------------------
    // Everything the application needs before it is usable, in a fixed order; every failure is absorbed
    // and the sequence always runs to its end. Run again each time a main window's content is shown.
    QCoro::Task<> start();
    // (Re)starts the 60-second timer and installs the lifecycle observers once.
    void startRefreshTimer();
    void installLifecycleObservers();
    // The work of one timer firing.
    QCoro::Task<> refreshTick();
    // Syncs the events when the last sync is at least `minimumInterval` seconds old: fully when the last
    // full load is 1800 seconds old, else the changes since the last complete load; then the reminders.
    QCoro::Task<> syncIfStale(double minimumInterval);
    // Finishes the changes of Google series left half made (CarriedOccurrences): each occurrence at its
    // place while its series is still as the change wrote it, and each record left under an old start
    // removed while its series makes no occurrence there. Google's answers to try later leave them for the
    // next sync; tells the user of what cannot be finished. True when it changed what the loaded events
    // hide.
    QCoro::Task<bool> finishCarriedChanges();

    // --- Zoom connection --------------------------------------------------------------------------------
    // Sets `zoomConfigured` from the service: a user connection, else complete credentials.
    QCoro::Task<> refreshZoomStatus();
    // The browser sign-in, and its completion by a hand-off value (with the sign-in's state) from the
    // application's address. Both return the failure's message, nothing on success; a success sets
    // `zoomAccountEmail` to the connected account (absent when it cannot be read).
    QCoro::Task<std::optional<QString>> completeZoomHandoff(QString handoff, QString state);
    QCoro::Task<std::optional<QString>> connectZoom();
    // Ends the user connection; complete credentials keep the application configured.
    QCoro::Task<> disconnectZoom();
    // Stores the three texts, trimmed, and tests them by fetching the account. Returns the validation text
    // (nothing stored), the keyring's refusal (nothing changed) or the test's failure (the credentials stay);
    // nothing on success.
    QCoro::Task<std::optional<QString>> saveZoomCredentials(QString accountId, QString clientId,
                                                            QString clientSecret);
    QCoro::Task<> removeZoomCredentials();
    // The draft with a new meeting's join text in its notes and the meeting's number in the private
    // property "daymosaicZoomMeetingId"; fails with the service's error.
    QCoro::Task<EventDraft> defaultZoomDraftMaker(EventDraft draft);

    // --- Requests of the menus -----------------------------------------------------------------------------
    // Asks the main window to show the sheet that imports events from a document or web page.
    void openImportSheet();
    // The text scale one step larger (delta > 0) or smaller, kept within 0.7 to 2.0.
    void stepFontScale(double delta);
    // The hour height of the time grid one step taller (delta > 0) or shorter, kept within its 40 to 160.
    void stepHourHeight(double delta);
    // Weeks start on Monday or on Sunday; a change reloads the events in a task of its own.
    void chooseWeekStart(bool monday);

    // --- Document import --------------------------------------------------------------------------------
    // A read replaces `importCandidates` with the dated lines of a file or web page (at most 300) and sets
    // `importTargetCalendarKey` to the default target calendar when it is empty. Nothing happens while a
    // read or an add is under way (`importing`). Failures of a step end in `importError`: a file type
    // that is not read, a file over its kind's size limit, a file whose reader failed or ran out of time,
    // an address that is not valid, no dated events.
    QCoro::Task<> importDocumentFile(QString path);
    // Ends the document's reader at once, with what it started, when one runs: the read then ends
    // without candidates and without a message.
    void stopDocumentRead();
    // `text` as typed: see webPageAddress.
    QCoro::Task<> importWebPage(QString text);
    // Adds the enabled candidates, one after another, to the calendar of `importTargetCalendarKey`, else
    // to the default target calendar; a failed event ends in `errorMessage` and the others go on. Then
    // the candidates are emptied and the events refreshed. Returns whether it ran: false while an import
    // is under way, without a calendar to add to (`importError` says so) or without an enabled candidate.
    QCoro::Task<bool> addImportCandidates();

    // --- Folders --------------------------------------------------------------------------------------
    [[nodiscard]] static QString appSupportDirectory();
    // <data folder>/avatar.png; creates the folder.
    [[nodiscard]] static QString avatarURL();

    // --- Accounts -------------------------------------------------------------------------------------
    QCoro::Task<> loadAccounts();
    QCoro::Task<> addGoogleAccount();
    // Whether a Google OAuth client is configured (in the settings or by the build), without which no
    // account can be added.
    [[nodiscard]] bool googleClientConfigured() const;
    // A sign-in with the address as hint; returns at once while one for the address (in any letter case)
    // runs, so that repeated clicks do not race for the token.
    QCoro::Task<> reconnectAccount(QString email);
    // Deletes the account's sign-in and takes its Google calendars out of the list (local calendars that
    // carry the same address stay), then loads the accounts, calendars and events again.
    QCoro::Task<> removeAccount(QString email);
    void setAccountHidden(const QString& email, bool hidden);
    void selectViewingAccount(const QString& email);
    QCoro::Task<> reloadForAccountChange();

    // --- Calendar list and visibility -----------------------------------------------------------------
    QCoro::Task<> loadCalendars();
    // The calendars whose events are shown now, in list order.
    [[nodiscard]] QList<CalendarInfo> visibleCalendarKeys() const;
    void toggleCalendar(const QString& calendarKey);
    [[nodiscard]] QList<GoogleAccount> sidebarAccounts() const;
    [[nodiscard]] QStringList sidebarGroupOrder() const;
    // A sidebar group dropped onto another: the dragged group moves directly before the target.
    void moveSidebarGroup(const QString& draggedKey, const QString& targetKey);
    void refreshEventKitAuthorization();

    // --- Calendar creation and default target ---------------------------------------------------------
    QCoro::Task<> createCalendar(QString name, std::optional<QString> google,
                                 std::optional<QString> eventKitSourceId, QString colorHex);
    [[nodiscard]] std::optional<CalendarInfo> defaultTargetCalendar() const;
    // The first writable calendar of the list, the local calendars standing as one: the store's default
    // calendar (the first writable local one when the default is not among them). The last rule of both
    // choices of a calendar for a new event, here and in the editor.
    [[nodiscard]] std::optional<CalendarInfo> firstWritableCalendar() const;

    // --- Which events can be changed ----------------------------------------------------------------------
    // The listed calendar of the event, by account and calendar identifier.
    [[nodiscard]] std::optional<CalendarInfo> calendarOf(const CalendarEvent& event) const;
    // The message that refuses any change of an event the user cannot write: one of a subscription, or of
    // a listed calendar that is not writable (a Google calendar shared for reading, holidays, a read-only
    // local collection). None for an event that can be changed.
    [[nodiscard]] std::optional<QString> readOnlyRefusal(const CalendarEvent& event) const;
    [[nodiscard]] bool canChange(const CalendarEvent& event) const;
    // Shows the refusal in `errorMessage` when there is one; true when the change must not go ahead.
    bool refuseReadOnly(const CalendarEvent& event);
    // Where a copy of the event goes (a duplicate, travel time before it): its own calendar while that is
    // writable, else the default target calendar.
    [[nodiscard]] std::optional<CalendarInfo> copyTargetCalendar(const CalendarEvent& event) const;

    // --- Calendar sets -------------------------------------------------------------------------------
    void loadCalendarSets();
    void saveCalendarSets();
    [[nodiscard]] std::optional<QString> activeCalendarSetId() const;
    void applyCalendarSet(const CalendarSet& set);
    CalendarSet saveViewAsCalendarSet(const QString& name, const QString& symbol);
    void updateCalendarSet(const QString& setId);
    void renameCalendarSet(const QString& setId, const QString& name, const QString& symbol);
    void deleteCalendarSet(const QString& setId);

    // --- Design and event templates -------------------------------------------------------------------
    // Reads "design_templates.json" and "event_templates.json" element by element: an element that does
    // not read is not shown and is written back unchanged by the next save; a file that is missing or
    // holds no JSON array leaves its list as it is (the latter is copied to recovered/ before the first
    // save over it).
    void loadTemplates();
    // THE writers of the two template files: every change of `designTemplates` or `eventTemplates` is
    // saved through these (the event editor's new templates too). The whole list is written atomically;
    // a failed write is logged, leaves the old file whole, sets `errorMessage` ("The template could not
    // be saved: ...") and returns false.
    bool saveDesignTemplates();
    bool saveEventTemplates();
    // Appends the current look under the trimmed name ("Template N" when blank) and saves.
    void saveDesignTemplate(const QString& name);
    // Makes the template's look current: theme, dim, opacities, font, then the background image (which
    // stops counting as automatic); the background video is left alone.
    void applyDesignTemplate(const DesignTemplate& designTemplate);
    // Remove every template with the id and save, also when none had it.
    void deleteDesignTemplate(const QString& id);
    void deleteEventTemplate(const QString& id);
    // Appends a template saved from the editor and writes the list to disk. False when the file could
    // not be written: the message is in `errorMessage`, and the template stays in the list until quit.
    bool addEventTemplate(EventTemplate eventTemplate);
    // A new template identifier: an upper-case hyphenated UUID.
    [[nodiscard]] static QString newTemplateId();

    // --- iCalendar subscriptions ---------------------------------------------------------------------
    void loadSubscriptions();
    void saveSubscriptions();
    // Fetches every enabled feed at once (conditionally, with the validators of the feed held) and merges
    // their events into `events`. A feed that fails keeps the events last read and is marked failed. Only
    // the newest started refresh publishes, so a feed switched off or removed meanwhile does not come back.
    QCoro::Task<> refreshSubscriptions();
    // `events` without its subscription part, then the subscription events of the visible window,
    // sorted by start (stable).
    void mergeSubscriptionEvents();
    // `subscriptionEvents` and the occurrences of `subscriptionSeries` in the visible window. A feed
    // whose series had more occurrences in it than are placed is logged once.
    [[nodiscard]] QList<CalendarEvent> subscriptionEventsInWindow();
    // Each saves the list and starts a refresh in its own task.
    void addSubscription(const QString& name, const QString& urlString, const QString& colorHex);
    void toggleSubscription(const QString& id);
    void removeSubscription(const QString& id);
    // Exactly this address text, enabled or not.
    [[nodiscard]] bool hasSubscription(const QString& urlString) const;
    // Whether events of the subscription's feed as a fetch read it before are shown (its last fetch may
    // have failed since, in this run or before this start).
    [[nodiscard]] bool showsSubscriptionReadBefore(const QString& id) const;

    // --- Time zone ----------------------------------------------------------------------------------
    void setAppTimeZone(const QString& identifier);

    // --- Event loading (forwarded to the event refresher) -------------------------------------------
    QCoro::Task<> refresh(bool force);
    QCoro::Task<> refreshIncremental(QDateTime since);
    QCoro::Task<RangeEvents> fetchEventsInRange(QDate first, QDate last);
    void loadYearEventDays(bool force);
    QCoro::Task<> reloadLocalCalendars(QStringList calendarIds);
    // After other programs changed the local store: the calendar list when calendars came or went (and
    // the events when that changes what is shown), else the changed calendars' events; then the to-dos.
    QCoro::Task<> reloadChangedLocalStore(StoreChanges changes);
    // Starts a refresh in its own main-thread task and returns at once.
    void startRefresh(bool force);

    // --- What the event loader logs after a load ------------------------------------------------------
    // The events stored in `dayIndex` for the day of `date`; empty when the day has none.
    [[nodiscard]] QList<CalendarEvent> eventsOnDay(const QDateTime& date) const;
    // "2026-03=14 2026-04=52": loaded events per month of their start.
    [[nodiscard]] QString monthlyEventCountsText() const;
    // "表示グリッド 2026-03-30から42日 合計8件 3/30=2 ...": events per day of the anchor's month grid.
    [[nodiscard]] QString visibleGridRangeText() const;

    // --- Navigation and history -----------------------------------------------------------------------
    // Each operation changes what is shown at once and starts the event refresh without waiting for it.
    void stepPeriod(int direction);
    void switchViewMode(CalendarViewMode mode);
    void goToToday();
    // The day view on `day` (anchor and selected date), from the tray's month: switches the mode, or,
    // already in the day view, records the move in the history and loads the new day.
    void openDay(const QDateTime& day);
    void moveSelection(int days);
    // Appends the shown position to the history unless the current entry shows the same mode and day.
    void recordNavigation();
    // Shows a history entry; the caller has moved `navIndex` to it already.
    void restoreNavState(const NavState& state);
    // The back and forward buttons and the history menus: move `navIndex`, then restore that entry.
    void goBack();
    void goForward();
    void goToHistoryEntry(int index);
    [[nodiscard]] QString navStateLabel(const NavState& state) const;
    // The back menu: the entries before the current one, nearest first.
    [[nodiscard]] QList<HistoryEntry> backHistory() const;
    // The forward menu: the entries after the current one, nearest first.
    [[nodiscard]] QList<HistoryEntry> forwardHistory() const;
    // Called by the month view and the time grid when they appear: ends the timing of a view switch and
    // logs it when it took 250 ms or more until the next turn of the event loop.
    void finishViewSwitch(const QString& label, int shownCount);
    // After a change of the first day of the week.
    QCoro::Task<> reloadEvents();

    // --- Event search ---------------------------------------------------------------------------------
    // Shows the matches among what is at hand at once, then again over the wider corpus once it is there.
    // While the corpus of the visible calendars is being fetched, no second fetch starts: the one under
    // way shows its matches for the query of the moment it ends.
    void search(const QString& query);
    // Fetches the events of 180 days before to 360 days after today, unless the visible calendars are
    // those of the corpus held or of the fetch under way. An empty corpus, one that missed a calendar and
    // one marked stale are not held: the next search fetches again.
    QCoro::Task<> rebuildSearchCorpus();
    // After the application's own writes and after a refresh that changed the shown events.
    void markSearchCorpusStale();
    // "account::calendar" of every visible calendar, sorted and joined by ",".
    [[nodiscard]] QString searchCorpusKeyText() const;

    // --- Profile and greeting -------------------------------------------------------------------------
    // Name and picture from the profile of the default, viewed or first account; silent on failure.
    QCoro::Task<> refreshProfile();
    // "Good morning." or, with a name, the greeting with the name; for `greetingClock` when set.
    [[nodiscard]] QString greetingText() const;

    // --- Operations of other subsystems (forwarded to the services above) ---------------------------
    QCoro::Task<> refreshReminders();
    QCoro::Task<> refreshWeather();
    QCoro::Task<> refreshStocks();
    QCoro::Task<> refreshNews();
    QCoro::Task<> loadNewsPreviews();
    QCoro::Task<> loadNewsPreview(QString link);
    // Empties the headlines and their error (the previews stay) and outdates every news refresh under way.
    void clearNews();
    QCoro::Task<> scheduleLeaveNotifications(QList<CalendarEvent> events);
    QCoro::Task<> scheduleDailySummary();

    // --- The day's summary (daily notification and the tray's small window) --------------------------
    // The events of the day that holds `date`, in the day index's order, without those of subscriptions.
    [[nodiscard]] QList<CalendarEvent> summaryEvents(const QDateTime& date) const;
    // The earliest timed one of them (the first in index order among equal starts).
    [[nodiscard]] std::optional<CalendarEvent> summaryTimedEvents(const QDateTime& date) const;
    // The tasks due on the day, and for today also the overdue ones; 0 while
    // tasks are hidden or not allowed.
    [[nodiscard]] qsizetype summaryTaskCount(const QDateTime& day) const;
    // "3 events・1 task · first 9:00 AM Standup（Room A） · weather 25°/18°".
    [[nodiscard]] QString summaryBody(const QDateTime& day) const;
    // The light or dark look of the theme `themeId`.
    void applyAppearance();
    void updateDockIcon();
    void loadBackgroundImage();
    void enterTravelMode();
    void leaveTravelMode();
    QCoro::Task<> refreshAutoBackground(bool force);
    // --- Background files and travel mode --------------------------------------------------------------
    // <data folder>/backgrounds; created when missing.
    [[nodiscard]] static QString backgroundsDirectory();
    // The name when it is a safe file name (no "/" or "..") of a file in the backgrounds folder.
    [[nodiscard]] static std::optional<QString> existingBackgroundName(const std::optional<QString>& name);
    // The user's own picture copied in and made current; failures end in `errorMessage`.
    void importBackgroundImage(const QString& sourcePath);
    // A stock image or video downloaded into the folder and made current; true when applied. A failure
    // ends in `errorMessage` (for a video unless `silent`).
    QCoro::Task<bool> applyStockImage(StockImage image, bool markAsAuto);
    QCoro::Task<bool> applyStockVideo(StockVideo video, bool silent, bool markAsAuto);
    // Starts the clean-up of fetched background files off the GUI thread, keeping `keepNames` and the
    // names the settings use now (current and remembered pre-travel image and video).
    void startBackgroundCleanup(QStringList keepNames, int maxFiles, qint64 maxTotalBytes);
    // The look id joins `travelTastes`, or leaves it (its first occurrence) when it is there.
    void toggleTravelTaste(const QString& id);
    // A refresh of the automatic background took place: its tags, time and bucket (also saved).
    void recordAutoBackground(const QStringList& tags, const QString& bucket);
    // Only the time and bucket of a refresh whose picture failed: the next unforced refresh waits for the
    // next bucket or hour, and the tags (what the heart likes) stay those of the background on show.
    void recordAutoRefreshTime(const QString& bucket);
    // Likes the automatic background on show: its tags join `likedBackgroundTags` (in order, each once;
    // the newest 24 are kept once 25 or more are liked) and the heart turns on. Nothing without tags.
    void likeCurrentBackground();

    // --- Weather and quote lookups --------------------------------------------------------------------
    // The forecast of the day (application time zone) that holds `date`; nothing outside the forecast.
    [[nodiscard]] std::optional<DailyWeather> dailyWeather(const QDateTime& date) const;
    // The quote of `menuBarStockSymbol`, else the first loaded quote; nothing while none is loaded.
    [[nodiscard]] std::optional<StockQuote> menuBarStockQuote() const;

    // --- Event loading: window, day index, local calendar access and writes, reminders -------------
    // When the last event load (full or incremental) in which no calendar failed started; invalid
    // before the first. The incremental refresh asks for the changes made since this time, so that
    // changes made while a load failed are fetched again.
    QDateTime lastCompleteEventSync;
    // The span a full load covers, from the month grid as it is drawn, and the key naming what it loads.
    [[nodiscard]] EventWindow visibleWindow() const;
    [[nodiscard]] QString visibleWindowKey() const;
    // Both run right after every assignment of `events`, in the same turn of the event loop.
    void rebuildDayIndex();
    void updateNextEvent();
    [[nodiscard]] bool isYearEventDay(const QDateTime& date) const;

    // Connecting the local calendars: asks for access when it has not been decided, then loads the
    // calendars and the events. Failures end in `errorMessage`.
    QCoro::Task<> requestCalendarAccess();
    QCoro::Task<> disconnectSystemCalendars();
    // Opens the folder of the local calendar store.
    void openCalendarPrivacySettings();
    // Writes to a local calendar, each followed by a forced refresh; a refused write shows the store's
    // error and refreshes nothing. Repeat scope: 0 this event, 1 this and the following, 2 all events.
    // Each reports whether the store took the change (an update: all or nothing, with the later half's
    // identifier after a split). A creation leaves an undo record; an update or a deletion leaves the
    // record that writes the files it touched back as they were.
    QCoro::Task<bool> createEventKitEvent(CalendarInfo calendar, EventDraft draft);
    QCoro::Task<EventWriteOutcome> updateEventKitEvent(CalendarEvent event, EventDraft draft,
                                                       int repeatScope);
    QCoro::Task<bool> deleteEventKitEvent(CalendarEvent event, int repeatScope);

    QCoro::Task<> refreshRemindersAuthorization();
    // Removes the row at once when ticking an open reminder; when the store refuses, says so in
    // `errorMessage` and reloads.
    QCoro::Task<> setReminderCompleted(ReminderItem reminder);
    // True when the store saved it (the reminders are then reloaded); otherwise the message is in
    // `errorMessage`.
    QCoro::Task<bool> createReminder(QString title, std::optional<QDateTime> due, bool hasTime);
    // A typed sentence: the parsed title, and the parsed start as due date when a date or time was found.
    // False when the store did not save it, with the message in `errorMessage`; a blank text creates
    // nothing and is no failure.
    QCoro::Task<bool> addReminderFromText(QString text);
    // Asks for access to the reminders (here the click that asks is the consent: the store grants it and
    // makes its default list); takes the answer and the status into the state and, once granted, turns
    // the task list on and loads it. Returns whether access was granted.
    QCoro::Task<bool> requestRemindersAccess();
    // A task typed in quick entry: asks for access to the reminders first while it is not granted (and,
    // once granted, turns the task list on and loads it), then adds the sentence whatever the answer.
    QCoro::Task<bool> addTaskFromText(QString text);
    // Reminders due on the day of `day` (for today without the overdue ones) / overdue now (see
    // isReminderOverdue), ordered by due time, then priority class.
    [[nodiscard]] QList<ReminderItem> remindersDueOnDay(const QDateTime& day) const;
    [[nodiscard]] QList<ReminderItem> overdueReminders() const;
    // --- End of event loading -------------------------------------------------------------------------

    // --- Event changes ----------------------------------------------------------------------------------
    // Every write reports whether it succeeded, and shows a failure through `errorMessage` as well;
    // a success ends with a forced refresh. Google writes go through the client's request core.

    // A typed sentence as a new event in the default calendar.
    QCoro::Task<bool> createEvent(ParsedEvent parsed);
    // A new event in `calendar`: Google or the local store. A Google creation with an identifier in the
    // answer leaves the `created` undo record.
    QCoro::Task<bool> insertEvent(CalendarInfo calendar, EventDraft draft, bool addZoom, bool notifyGuests);
    // Writes the draft over the event as loaded. Google: `thisEvent` and events that are no occurrence
    // are written at their own identifier; `thisAndFollowing` on an occurrence splits its series at its
    // original start, `allEvents` moves the series by the occurrence's change. Only the fields in which
    // the draft differs from the event as loaded are sent, on the condition that the event (or series)
    // is still the version loaded (read); `timesOnly` (a drag) sends nothing but the new start and end.
    // A series keeps the zone its rules run in. After a success, a plain single-event change leaves the
    // `updated` undo record and every other change clears it; a failure leaves the record as it was.
    // Reports what was written: all (after a split, with the later half's identifier), nothing, or part
    // (a split whose earlier half was ended and could not be given its rules back, or whose halves were
    // both written but whose exceptions could not all be carried over, with the later half's identifier).
    QCoro::Task<EventWriteOutcome> updateEvent(CalendarEvent event, EventDraft draft, bool addZoom,
                                               RepeatScope scope, bool notifyGuests, bool timesOnly = false);
    // Takes back `lastUndo` and clears it first; false when there was nothing to undo or it failed.
    QCoro::Task<bool> undo();
    // Shows why a Google write failed. Refused because the event changed elsewhere since it was loaded
    // (412): the latest version is loaded first and the message says so. Returns "nothing written".
    QCoro::Task<EventWriteOutcome> failedWrite(std::exception_ptr failure);
    // Show what a successful Google write did at once, before (and whether or not) the refresh after it
    // succeeds: the event of Google's answer (of a calendar in the list) replaces or joins the loaded
    // ones; a deleted event leaves them. An answer that does not read as an event changes nothing.
    // A series (an answer with rules) is shown by its occurrences, as showWrittenSeries shows them.
    QCoro::Task<> showWrittenEvent(QString account, QString calendarId, QByteArray answer);
    // Series just written: their occurrences in the visible window, as Google lists them now, replace
    // the loaded ones. Nothing changes when they cannot be listed.
    QCoro::Task<> showWrittenSeries(QString account, QString calendarId, QStringList seriesIds);
    // The keys of the loaded Google events of one calendar that are these series or their occurrences.
    [[nodiscard]] QSet<QString> loadedSeriesKeys(const QString& account, const QString& calendarId,
                                                 const QStringList& seriesIds) const;
    void showRemovedEvent(const CalendarEvent& event);
    // The draft with a new Zoom meeting in its notes and its meeting id in the private property
    // "daymosaicZoomMeetingId", when one is wanted and can be made; else the draft as it was (a failure
    // is shown through `errorMessage`). Never fails.
    QCoro::Task<EventDraft> addZoomMeeting(EventDraft draft, bool wanted);
    // The text "id" of a JSON object answer, else nothing.
    [[nodiscard]] static std::optional<QString> jsonResponseId(const QByteArray& body);

    // --- Deleting, duplicating, replying -----------------------------------------------------------------
    // Deletes the event over `scope` (for an occurrence: it alone, it and the following ones, or its whole
    // series), leaving the record that undoes it: a local one from the local store, a Google one as
    // deleteGoogleSeries does for a scope beyond the occurrence, else at its own identifier. A single Google
    // event takes with it the Zoom meeting this application made for it (while Zoom is connected, and unless
    // another loaded event outside its mirror group links to that meeting) and the other members of its
    // mirror group, which undo brings back with it.
    QCoro::Task<bool> deleteEvent(CalendarEvent event, RepeatScope scope = RepeatScope::thisEvent);
    // A copy `days` calendar days later (0: at the same time; 1: the next day; 7: the next week) in
    // copyTargetCalendar (the event's own calendar while it is writable, else the default one): one event
    // without repeat rule, mirror tags or conference; guests are not told.
    QCoro::Task<bool> duplicateEvent(CalendarEvent event, int days);
    // The user's reply to an invitation, sent to Google with the guests told. False when the event has no
    // guest entry of the user (nothing is sent).
    QCoro::Task<bool> respondToEvent(CalendarEvent event, AttendeeResponse response);
    // "Join": opens a meeting's address in the browser. An address from an invitation may name any
    // scheme; anything but a web address is refused with a message in `errorMessage`.
    void joinMeeting(const QUrl& url);

    // --- Moving to another calendar ---------------------------------------------------------------------
    // Saves the edited event into `target` in the way calendarMoveKind gives: a plain update for its own
    // calendar; else Google's move and a full update, the local store's move, or a new event in the
    // target and the deletion of the original, which keeps the original's visibility and private
    // properties. Refuses repeating and mirrored events and read-only targets; a move clears the undo
    // record. A partial success (moved but not updated, copied but the original kept) shows the failure,
    // reloads and reports part written.
    QCoro::Task<EventWriteOutcome> moveEventToCalendar(CalendarEvent event, CalendarInfo target,
                                                       EventDraft draft, bool addZoom, bool notifyGuests);

    // --- Drag moves and resizes -------------------------------------------------------------------------
    // The time grid's and the month view's gestures. Each shows the new times in `events` at once (before
    // it first waits) and then writes only the times, never telling the guests. An occurrence of a
    // repeating event is parked in `pendingDragMove` instead, for the main window to ask the scope (a
    // move parked before is dropped and its times put back). A write that fails puts the old times back.
    // Each returns false when the gesture changes nothing or its write fails; callers need not wait.
    // Minutes are multiples of 15, positive later; days count day columns, positive to the right. All-day
    // events do not move on the time grid.
    QCoro::Task<bool> moveEventBy(CalendarEvent event, int minutes, int days);
    QCoro::Task<bool> resizeEventEnd(CalendarEvent event, int minutes);
    QCoro::Task<bool> resizeEventStart(CalendarEvent event, int minutes);
    // The month view's drop: the event moved by whole days to the day of `day`, clock times kept.
    QCoro::Task<bool> moveEventToDay(CalendarEvent event, QDateTime day);
    // The first loaded event whose eventKey() is `key`.
    [[nodiscard]] std::optional<CalendarEvent> eventForKey(const QString& key) const;
    // The main window's answer to the scope question: the parked move written with `scope`. False when
    // nothing is parked or the write fails.
    QCoro::Task<bool> commitPendingDragMove(RepeatScope scope);
    // "Cancel" or a dismissed question: the parked move is dropped, its old times shown again at once, and
    // the period reloaded.
    QCoro::Task<> cancelPendingDragMove();
    // Shows new times for the loaded event with the event's id, calendar and account (the first such).
    void applyLocalEventTimes(const CalendarEvent& event, const QDateTime& start, const QDateTime& end);

    // --- Travel-time events ------------------------------------------------------------------------------
    // A travel event of `minutes` ending at `eventStart`: titled with the place when there is one, no
    // alerts and no guests, created through `insertEvent`. Minutes of 0 or less create nothing.
    QCoro::Task<bool> createTravelTimeEvent(QDateTime eventStart, int minutes, std::optional<QString> place,
                                            CalendarInfo calendar);
    // A travel event before `event` in copyTargetCalendar; without one, the message says so and nothing
    // is created.
    QCoro::Task<bool> addTravelTime(CalendarEvent event, int minutes);
    // A travel event before `eventStart` as long as the way from the home base (`travelHomeBase`) to
    // `place` takes; without a home base or a route, the message says so and nothing is created.
    QCoro::Task<bool> addAutomaticTravelTime(QDateTime eventStart, QString place, CalendarInfo calendar);

    // --- Mirrored copies --------------------------------------------------------------------------------
    // One member of a mirror group as the lookup finds it.
    struct MirrorMember {
        CalendarInfo calendar;
        QString eventId;
        std::optional<QString> role;  // "daymosaicMirrorRole" of the event, when it has one
        bool operator==(const MirrorMember&) const = default;
    };
    // A new event in `calendar` and a copy in each target calendar, all tagged with one new group. True once
    // the event itself is saved, also when a copy failed (that failure is in `errorMessage`).
    QCoro::Task<bool> createEventWithMirrors(CalendarInfo calendar, EventDraft draft,
                                             QList<MirrorPlanner::Target> targets, bool addZoom,
                                             bool notifyGuests);
    // Every member of the group in the Google calendars of the list, in list order; a calendar whose
    // lookup fails gives none, and is named in `unsearched` when it could hold a copy.
    QCoro::Task<QList<MirrorMember>> findMirrorCopies(QString group,
                                                      MirrorCopyFailures* unsearched = nullptr);
    // Moves the other members to the draft's times; full copies also take its title, notes and place,
    // unless the edited member is itself a masked copy or only the times changed. Every member is tried;
    // those that could not be changed, and the calendars that could not be searched, are named together in
    // `errorMessage`. True when nothing failed.
    QCoro::Task<bool> updateMirrorCopies(QString group, CalendarEvent event, EventDraft draft,
                                         bool timesOnly = false);
    struct MirrorCopiesDeleted {
        QList<UndoAction::Recreation> recreations;  // those deleted, as undo creates them again
        bool complete = true;                       // nothing failed
    };
    // Deletes the other members of the group; failures are named as by updateMirrorCopies. With
    // `keepForUndo`, each member is read before it goes (a member that could not be read is deleted all
    // the same).
    QCoro::Task<MirrorCopiesDeleted> deleteMirrorCopies(QString group, CalendarEvent event,
                                                        bool keepForUndo = false);

    // --- Quick-entry key ---------------------------------------------------------------------------------
    // After the quick-entry key was registered: a refused or impossible key is logged each time and shown
    // through `errorMessage` when the user turned the setting on (`turnedOnByUser`), or else only the
    // first time it fails (remembered under "quickEntryHotKeyAlertShown" until a registration succeeds).
    // The setting stays on.
    void reportQuickEntryHotKey(bool turnedOnByUser);

    // Brings the main window to the front; connected by the application entry.
    std::function<void()> activateMainWindow = [] {};

    // ChangeNotifier
    void willChange() override;
    void didChange(StateGroup group) override;

Q_SIGNALS:
    void objectWillChange();
    void changed();
    void accountsChanged();
    void calendarsChanged();
    void eventsChanged();
    void remindersChanged();
    void navigationChanged();
    void requestsChanged();
    void searchChanged();
    void importChanged();
    void feedsChanged();
    void appearanceChanged();
    void zoomChanged();
    void statusChanged();
    void settingsChanged();

private:
    template <PreferenceValue T>
    [[nodiscard]] Persisted<T, AppState> persisted(const QString& key, const T& defaultValue,
                                                   typename Persisted<T, AppState>::ChangeHook hook = {});
    [[nodiscard]] Persisted<QStringList, AppState> persistedStockSymbols();

    // Change hooks of the settings: each runs after the new value is saved, with the previous value.
    void includeInternetAccountsDidChange(const bool& previous);
    void showRemindersDidChange(const bool& previous);
    void showWeatherDidChange(const bool& previous);
    void menuBarIconRawDidChange(const QString& previous);
    void menuBarShowsStocksDidChange(const bool& previous);
    void showStocksDidChange(const bool& previous);
    void stockSymbolsDidChange(const QStringList& previous);
    void newsListDetailedDidChange(const bool& previous);
    void showNewsDidChange(const bool& previous);
    void newsFeedURLDidChange(const QString& previous);
    void clearWeather();
    void clearStocks();
    void accountDisplayModeDidChange(const AccountDisplayMode& previous);
    void notificationLeadDidChange(const int& previous);
    void globalQuickEntryEnabledDidChange(const bool& previous);
    void leaveNotificationsEnabledDidChange(const bool& previous);
    void dailySummaryEnabledDidChange(const bool& previous);
    void dailySummaryHourDidChange(const int& previous);
    void dailySummaryMinuteDidChange(const int& previous);
    void themeIdDidChange(const QString& previous);
    void fontFamilyIdDidChange(const QString& previous);
    void backgroundImagePathDidChange(const std::optional<QString>& previous);
    void travelModeEnabledDidChange(const bool& previous);

    [[nodiscard]] QStringList selectedCalendarKeys() const;

    // The deletion of a Google occurrence's series (all events), or of it from the occurrence on (this and
    // following: the series ends before it), leaving the record that undoes it.
    QCoro::Task<bool> deleteGoogleSeries(CalendarEvent occurrence, RepeatScope scope);
    // updateEvent's change of a Google series from its occurrence `event` (all events, or this and the
    // following ones), with `sent` as the draft to send and `query` as the query of its writes.
    QCoro::Task<EventWriteOutcome> updateGoogleSeries(CalendarEvent event, EventDraft sent, RepeatScope scope,
                                                      QList<std::pair<QString, QString>> query,
                                                      bool timesOnly, PendingGoogleWrites::Write pending);
    // A drag's new times shown and handed over: parked for an occurrence of a repeating event, else written.
    QCoro::Task<bool> handOverDragMove(CalendarEvent event, EventDraft draft);
    // Writes the times of a drag; puts `event`'s times back when that fails.
    QCoro::Task<bool> writeDragMove(CalendarEvent event, EventDraft draft, RepeatScope scope);
    // The times `event` had before a drag to `draft`, shown again unless it shows other times by now.
    void putBackDragMove(const CalendarEvent& event, const EventDraft& draft);

    // The common run of a read: `source` gives the document's text, nothing when it could not be read.
    QCoro::Task<> runImport(std::function<QCoro::Task<std::optional<QString>>()> source);
    // One imported event into one calendar; whether it was added (a failure ends in `errorMessage`).
    QCoro::Task<bool> addImportedDraft(CalendarInfo calendar, EventDraft draft);

    // Runs `operation` in a task of its own on a later turn of the event loop, once the caller has
    // returned; nobody awaits it, and it does not start when the state is gone by then.
    void startTask(std::function<QCoro::Task<>(AppState&)> operation);
    // Loads the year view's busy days (when it is shown) and starts the event refresh.
    void reloadShownPeriod();
    // The titles of `eventKitSources` in the saved order.
    [[nodiscard]] QStringList orderedSourceTitles() const;

    StoredRecordList<CalendarSet> m_calendarSetStore;
    // The case-folded addresses whose reconnection runs.
    QSet<QString> m_reconnecting;
    StoredRecordList<CalendarSubscription> m_subscriptionStore;
    StoredRecordList<DesignTemplate> m_designTemplateStore{StoredRecordFile{"design_templates.json"}};
    StoredRecordList<EventTemplate> m_eventTemplateStore{StoredRecordFile{"event_templates.json"}};
    quint64 m_subscriptionRefreshGeneration = 0;
    // Corpus fetches take increasing numbers; one that ends after a later one has stored its corpus is
    // dropped.
    quint64 m_searchCorpusFetches = 0;
    quint64 m_storedSearchCorpusFetch = 0;
    // Counts the marks of a stale corpus: a fetch overtaken by one is stored without its key.
    quint64 m_searchCorpusChanges = 0;
    // The stop of the document read under way.
    QPointer<DocumentReaderStop> m_documentReadStop;
};

// The calendars that are not of an internet-account source, unless `include`; calendars without a
// source kind are always kept.
[[nodiscard]] QList<CalendarInfo> filterInternetAccounts(const QList<CalendarInfo>& calendars, bool include);
[[nodiscard]] QList<EventKitSource> filterInternetAccounts(const QList<EventKitSource>& sources,
                                                           bool include);
[[nodiscard]] QStringList internetAccountSourceTitles(const QList<EventKitSource>& sources);
// `key` moved directly before `target`; the list unchanged when either is missing or they are equal.
[[nodiscard]] QStringList moveKeyBefore(const QString& key, const QString& target, const QStringList& list);
// Items whose key occurs in `savedOrder` first, by their first position there, then the rest in order.
template <typename Item, typename KeyOf>
[[nodiscard]] QList<Item> sidebarOrdered(const QList<Item>& items, const QStringList& savedOrder,
                                         KeyOf keyOf);
// The calendar identifiers a calendar-settings tree lists under "DisabledCalendars": a text, a list of
// texts or a map of such values. Nothing for anything else.
[[nodiscard]] QSet<QString> disabledCalendarKeys(const std::optional<QVariantMap>& domain);

template <typename Item, typename KeyOf>
QList<Item> sidebarOrdered(const QList<Item>& items, const QStringList& savedOrder, KeyOf keyOf) {
    QList<std::pair<qsizetype, qsizetype>> ranked;  // (rank, position)
    ranked.reserve(items.size());
    for (qsizetype position = 0; position < items.size(); ++position) {
        const qsizetype saved = savedOrder.indexOf(keyOf(items[position]));
        ranked.append({saved >= 0 ? saved : savedOrder.size(), position});
    }
    std::stable_sort(ranked.begin(), ranked.end());
    QList<Item> ordered;
    ordered.reserve(items.size());
    for (const auto& [rank, position] : ranked) {
        ordered.append(items[position]);
    }
    return ordered;
}
