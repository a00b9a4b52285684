/*
 * Builds the main window around the application state and keeps the two in step. User actions
 * mostly write to the state, whose signals come back here to replace the calendar view, restyle
 * the window, answer requests and switch shortcuts. What the window itself presents (the editor,
 * the slot finder, the paste sheet) is kept in its own fields and announced through
 * presentationChanged. The constructor's order matters: the frame comes first, then the modals,
 * the overlays that need them, the shortcuts and the first view, and only then the state's signals
 * are connected.
 */
#include "app/main_window.h"

#include "app/main_window_frame.h"
#include "app/main_window_modals.h"
#include "app/main_window_overlays.h"
#include "foundation/app_language.h"
#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "logic/google_calendar_web_address.h"
#include "logic/window_shortcut_rules.h"
#include "platform/url_opener.h"
#include "services/quick_entry_controller.h"
#include "state/app_state.h"
#include "views/agenda/agenda_view.h"
#include "views/background/window_background.h"
#include "views/document_import/document_drop_target.h"
#include "views/month/month_view.h"
#include "views/nav_gesture_monitor.h"
#include "views/no_calendar_notice.h"
#include "views/sidebar/sidebar_news_section.h"
#include "views/sidebar/sidebar_subscriptions_section.h"
#include "views/sidebar/sidebar_tasks_section.h"
#include "views/sidebar/sidebar_view.h"
#include "views/stocks/stock_chart_panel.h"
#include "views/style/state_view_style.h"
#include "views/style/view_environment.h"
#include "views/time_grid/day_and_week_views.h"
#include "views/toolbar/toolbar_header.h"
#include "views/year/year_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 900;
constexpr int kMinimumHeight = 600;
constexpr int kSidebarMinimumWidth = 220;
// Only the starting width; the user can drag the column between the minimum and the maximum.
constexpr int kSidebarIdealWidth = 250;
constexpr int kSidebarMaximumWidth = 320;

}  // namespace

MainWindow::MainWindow(AppState& state, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_navGestures(new NavGestureMonitor(this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Daymosaic"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Comes before buildFrame(), which divides the window's current width between the two columns.
    MainWindowFrame::restore(*this);
    m_navGestures->onBack = [this] { m_state.goBack(); };
    m_navGestures->onForward = [this] { m_state.goForward(); };
    m_editor.draftDate = QDateTime::currentDateTime();
    buildFrame();
    m_modals = new MainWindowModals(state, *this);
    m_overlays = new MainWindowOverlays(state, *this, *m_modals);
    connect(m_modals, &MainWindowModals::makersInstalled, m_overlays, &MainWindowOverlays::follow);
    addShortcuts();
    rebuildContent();
    // Needs the split view, the header, the overlays and the shortcut actions, so it runs after
    // all of them are made.
    stateChanged();
    connect(&m_state, &AppState::changed, this, &MainWindow::stateChanged);
    connect(&m_state, &AppState::requestsChanged, this, &MainWindow::answerRequests);
    connect(&m_state, &AppState::calendarsChanged, this, &MainWindow::followCalendars);
    // The signal reports later changes only; a list that is already loaded is picked up by this
    // call.
    followCalendars();
    connect(this, &MainWindow::presentationChanged, this, &MainWindow::updateShortcuts);
    // The content is the language's own: a new code makes it afresh (and starts it again), as a new window.
    connect(&LocaleSettings::shared(), &LocaleSettings::codeChanged, this, [this] {
        // A window that is closed at this moment is not announced here; showEvent() does it when
        // the window opens again.
        rebuildContent();
        if (isVisible()) {
            announceContentShown();
        }
    });
    connect(&m_state, &AppState::navigationChanged, this, [this] {
        // Navigation that only moves the date keeps the present view; a new one is made only for
        // another mode.
        if (m_shownMode != m_state.viewMode.value()) {
            showViewMode();
        }
    });
}

MainWindow::~MainWindow() {
    // What closes with the window (the palette clears its search as it hides) may still change the state:
    // this half-destroyed window must not answer.
    disconnect(&m_state, nullptr, this, nullptr);
}

// A split view of the sidebar column and the detail column; the detail column stacks the header area,
// a divider and the calendar area.
void MainWindow::buildFrame() {
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("splitView"));
    // Neither column can be dragged shut; the sidebar stops at its minimum width.
    m_split->setChildrenCollapsible(false);

    m_sidebarColumn = new QWidget(m_split);
    m_sidebarColumn->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebarColumn->setMinimumWidth(kSidebarMinimumWidth);
    m_sidebarColumn->setMaximumWidth(kSidebarMaximumWidth);
    auto* sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    m_sidebar = new SidebarView(
        m_state, [this] { presentNewEventEditor(m_state.selectedDate.value()); }, m_sidebarColumn);
    m_sidebar->placeSection(SidebarView::Slot::tasks, new SidebarTasksSection(m_state, m_sidebar));
    m_sidebar->placeSection(SidebarView::Slot::subscriptions,
                            new SidebarSubscriptionsSection(m_state, m_sidebar));
    m_sidebar->placeSection(SidebarView::Slot::news, new SidebarNewsSection(m_state, m_sidebar));
    sidebarLayout->addWidget(m_sidebar);

    auto* detail = new QWidget(m_split);
    detail->setObjectName(QStringLiteral("detailColumn"));
    // A document dropped on the detail column is imported.
    new DocumentDropTarget(m_state, detail);
    // Behind everything in the column: the theme's colour and the chosen picture or video.
    new WindowBackground(m_state, detail);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    m_header = new QWidget(detail);
    m_header->setObjectName(QStringLiteral("headerArea"));
    auto* headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(16, 8, 16, 8);
    // The filter reports the header's width to the toolbar, see eventFilter().
    m_header->installEventFilter(this);
    m_toolbar = new ToolbarHeader(
        m_state,
        {.presentNewEventEditor = [this](const QDateTime& date) { presentNewEventEditor(date); },
         .openSlotFinder = [this] { setShowingSlotFinder(true); },
         .openInGoogleCalendar = [this] { openInGoogleCalendar(); }},
        m_header);
    headerLayout->addWidget(m_toolbar);
    connect(this, &MainWindow::toolbarWidthChanged, m_toolbar, &ToolbarHeader::setToolbarWidth);
    auto* divider = new QFrame(detail);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_calendarArea = new QWidget(detail);
    m_calendarArea->setObjectName(QStringLiteral("calendarArea"));
    auto* areaLayout = new QVBoxLayout(m_calendarArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_calendarArea->installEventFilter(this);
    // A child of the calendar area but not in its layout, so that it can lie over the view. Its
    // position is therefore set by hand in placeNotice().
    m_notice = new NoCalendarNotice(m_state, m_calendarArea);
    detailLayout->addWidget(m_header);
    detailLayout->addWidget(divider);
    detailLayout->addWidget(m_calendarArea, 1);

    m_split->addWidget(m_sidebarColumn);
    m_split->addWidget(detail);
    // When the window grows, the detail column takes the extra width and the sidebar keeps its
    // own.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // A window 900 wide asks for 250 for the sidebar and 650 for the detail column.
    m_split->setSizes({kSidebarIdealWidth, width() - kSidebarIdealWidth});
    setCentralWidget(m_split);
}

// Only watches: the events go on to the base class and to their widgets as usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_calendarArea && event->type() == QEvent::Resize) {
        placeNotice();
    }
    if (watched == m_header && event->type() == QEvent::Resize) {
        const double measured = static_cast<QResizeEvent*>(event)->size().width();
        // A resize that changes only the height emits nothing.
        if (measured != m_toolbarWidth) {
            m_toolbarWidth = measured;
            Q_EMIT toolbarWidthChanged(measured);
            Q_EMIT presentationChanged();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::rebuildContent() {
    const bool rightToLeft = isRightToLeftLanguage(LocaleSettings::shared().code());
    // Set on the window, the direction passes down to the child widgets that have none of their
    // own, including the view made next.
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    showViewMode();
}

// Each view mode is a view of its own, made afresh when the mode changes.
void MainWindow::showViewMode() {
    const CalendarViewMode mode = m_state.viewMode.value();
    const auto open = [this](const CalendarEvent& event) { presentEventEditor(event); };
    // The month view gives a day only and leaves the time to the default of
    // presentNewEventEditor(); the time grids below ask for the exact start.
    const auto create = [this](const QDateTime& date) { presentNewEventEditor(date); };
    // The time grids pass the start of the double-clicked hour.
    const auto createAt = [this](const QDateTime& start) {
        presentNewEventEditor(start, NewEventTime::initialDate);
    };
    QWidget* area = nullptr;
    switch (mode) {
        case CalendarViewMode::month:
            area = new MonthView(
                m_state, [this](const QDateTime& date) { selectDate(date); }, open, create, this);
            break;
        case CalendarViewMode::week:
            area = new WeekView(m_state, open, createAt, this);
            break;
        case CalendarViewMode::day:
            area = new DayView(m_state, open, createAt, this);
            break;
        case CalendarViewMode::year:
            area = new YearView(
                m_state, [this](const QDateTime& date) { openDateInView(date, CalendarViewMode::day); },
                [this](const QDateTime& date) { openDateInView(date, CalendarViewMode::month); }, this);
            break;
        case CalendarViewMode::agenda:
            area = new AgendaView(m_state, open, this);
            break;
    }
    QWidget* previous = m_calendarView;
    // The views are made with the window as their parent; adding one to this layout moves it into
    // the calendar area.
    m_calendarArea->layout()->addWidget(area);
    m_calendarView = area;
    m_shownMode = mode;
    m_notice->raise();  // over the view, which stays visible beneath it
    placeNotice();      // its texts may have changed with the language
    if (previous) {
        // Hidden at once, because the deletion waits for the event loop and until then both views
        // would share the area.
        previous->hide();
        previous->deleteLater();  // a view may be switching away from inside its own handler
    }
}

// The content's appearance: the quick-entry panel is attached to the state (only the first time has an
// effect), then the application runs its start-up sequence.
void MainWindow::announceContentShown() {
    m_state.quickEntry().configure(m_state);
    Q_EMIT contentShown();
}

// The notice lies over the view once the calendar list has been loaded and holds no calendar.
void MainWindow::followCalendars() {
    // Both conditions are needed: an empty list alone may only mean that loading has not finished.
    const bool noCalendar = m_state.didLoadCalendars.value() && m_state.calendars->isEmpty();
    m_notice->setVisible(noCalendar);
    if (noCalendar) {
        m_notice->raise();
        placeNotice();
    }
}

// Centres the notice in the calendar area. Its height follows from its width where its text wraps.
// In an area of 800 by 600, a notice of 400 by 200 lies at (200, 200); one larger than the area
// gets a negative offset and overhangs equally on both sides. Called when the area is resized, the
// view is replaced or the notice appears.
void MainWindow::placeNotice() {
    const int width = m_notice->widthIn(m_calendarArea->width());
    const QSize size(width, m_notice->hasHeightForWidth() ? m_notice->heightForWidth(width)
                                                          : m_notice->sizeHint().height());
    m_notice->setGeometry(QRect(
        QPoint((m_calendarArea->width() - size.width()) / 2, (m_calendarArea->height() - size.height()) / 2),
        size));
}

// Moves the selection only; the anchor date, and with it the period on show, is not set here.
void MainWindow::selectDate(const QDateTime& date) {
    m_state.selectedDate = date;
}

// The dates are set before the mode, so that they are in place when the new view is made.
void MainWindow::openDateInView(const QDateTime& date, CalendarViewMode mode) {
    m_state.anchorDate = date;
    m_state.selectedDate = date;
    m_state.switchViewMode(mode);
}

// The editor's fields are filled before showEditor(), since presentationChanged reaches its
// listeners at once and they would otherwise find the previous event. The other ways into the
// editor keep the same order.
void MainWindow::presentEventEditor(const CalendarEvent& event) {
    m_editor.editingEvent = event;
    m_editor.draftDate = event.start;
    showEditor();
    Q_EMIT eventEditorRequested(event);
}

void MainWindow::presentNewEventEditor(const QDateTime& date, NewEventTime time) {
    // No editing event means a new one. The prefill is cleared too, so that text parsed earlier
    // does not end up in this event.
    m_editor.editingEvent.reset();
    m_editor.prefill.reset();
    m_editor.draftDate = date;
    m_editor.draftTime = time;
    showEditor();
    Q_EMIT newEventEditorRequested(date);
}

void MainWindow::presentPrefilledEditor(const ParsedEvent& parsed) {
    // The palette closes first, so that it is not open together with the editor.
    m_state.showCommandPalette = false;
    m_editor.editingEvent.reset();
    m_editor.prefill = parsed;
    m_editor.draftDate = parsed.start;
    showEditor();
}

// Moves the calendar to the event's day, starts a refresh and opens the editor without waiting for
// the refresh to end. The editor therefore works with the event as it was passed in.
void MainWindow::openExistingEvent(const CalendarEvent& event) {
    m_state.anchorDate = event.start;
    m_state.selectedDate = event.start;
    QPointer<AppState> state(&m_state);
    // The state is a parameter and not a capture: the coroutine keeps its parameters while it is
    // suspended, whereas captures would end with this temporary lambda.
    [](QPointer<AppState> target) -> QCoro::Task<> {
        if (target) {
            co_await target->refresh(false);
        }
    }(state);
    m_editor.editingEvent = event;
    m_editor.draftDate = event.start;
    showEditor();
}

// Emits even when the editor is already showing, because the event in it may have been exchanged.
void MainWindow::showEditor() {
    m_editor.showingEditor = true;
    Q_EMIT presentationChanged();
}

// Dropping the prefill keeps it out of the next editor. The editing event stays until a new event
// is started or another one is opened.
void MainWindow::editorDismissed() {
    m_editor.showingEditor = false;
    m_editor.prefill.reset();
    Q_EMIT presentationChanged();
}

void MainWindow::setShowingSlotFinder(bool shown) {
    // Only a real change is announced, so repeated calls cost the listeners nothing.
    if (m_showingSlotFinder != shown) {
        m_showingSlotFinder = shown;
        Q_EMIT presentationChanged();
    }
}

void MainWindow::setShowingPasteToEvent(bool shown) {
    if (m_showingPasteToEvent != shown) {
        m_showingPasteToEvent = shown;
        Q_EMIT presentationChanged();
    }
}

// The requests of the state object, answered only for changes after the content first came on screen.
void MainWindow::answerRequests() {
    if (!m_everShown) {
        return;
    }
    // The request values work as marks: any difference from the last one answered is a new
    // request. The mark is moved before the editor opens, so that a nested signal does not answer
    // the same request twice.
    if (m_state.newEventRequest.value() != m_answeredNewEventRequest) {
        m_answeredNewEventRequest = m_state.newEventRequest.value();
        presentNewEventEditor(m_state.selectedDate.value());
    }
    if (m_state.pasteToEventRequest.value() != m_answeredPasteRequest) {
        m_answeredPasteRequest = m_state.pasteToEventRequest.value();
        setShowingPasteToEvent(true);
    }
    // A copy of the event, so the field in the state can be cleared before the event is used.
    if (const std::optional<CalendarEvent> request = m_state.editRequest.value()) {
        m_state.editRequest = std::nullopt;  // a change to none, which answers nothing
        m_editor.editingEvent = *request;
        m_editor.draftDate = request->start;
        showEditor();
    }
}

// Answers every general change of the state, however small, so the steps here must stay cheap when
// nothing that concerns them has changed.
void MainWindow::stateChanged() {
    setWindowTitle(m_state.greetingText());
    applyStyle();
    updateShortcuts();
}

// The split view carries the style of the settings; the overlays the same at text scale 1. The theme's
// accent is the window's highlight and its background backs the header; a theme without them leaves
// the desktop's colours.
void MainWindow::applyStyle() {
    const ViewStyle style = viewStyleOf(m_state);
    setViewStyle(m_split, style);
    m_overlays->setViewStyle(style);
    // The style above is passed on each time, since other settings such as the text scale may have
    // changed. The palettes are set only for a new theme, because setting one sends change events
    // through the child widgets.
    if (m_appliedTheme == style.theme) {
        return;
    }
    m_appliedTheme = style.theme;
    QPalette palette;  // resolves nothing of its own: every other role comes from the application
    if (style.theme.accent) {
        palette.setColor(QPalette::Highlight, *style.theme.accent);
    }
    setPalette(palette);
    // Behind the header: the theme's background, else the window colour.
    QPalette header;
    // Starting from an empty palette also removes the previous theme's colour when the new theme
    // has none.
    if (style.theme.background) {
        header.setColor(QPalette::Window, *style.theme.background);
    }
    m_header->setPalette(header);
}

// The actions belong to the window and not to a menu; their keys work while this window is active.
// The pointers are kept so that updateShortcuts() can switch them on and off.
void MainWindow::addShortcuts() {
    const auto add = [this](const char* name, const QKeySequence& keys, auto action) {
        auto* shortcut = new QAction(this);
        shortcut->setObjectName(QString::fromLatin1(name));
        shortcut->setShortcut(keys);
        shortcut->setShortcutContext(Qt::WindowShortcut);
        connect(shortcut, &QAction::triggered, this, action);
        addAction(shortcut);
        return shortcut;
    };
    // The selection moves by days: -1 and 1 for left and right, -7 and 7 for up and down. Left
    // stays -1 in a right-to-left layout as well.
    m_arrowActions[0] =
        add("selectPreviousDay", QKeySequence(Qt::Key_Left), [this] { m_state.moveSelection(-1); });
    m_arrowActions[1] =
        add("selectNextDay", QKeySequence(Qt::Key_Right), [this] { m_state.moveSelection(1); });
    m_arrowActions[2] =
        add("selectPreviousWeek", QKeySequence(Qt::Key_Up), [this] { m_state.moveSelection(-7); });
    m_arrowActions[3] =
        add("selectNextWeek", QKeySequence(Qt::Key_Down), [this] { m_state.moveSelection(7); });
    m_undoAction = add("undoShortcut", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        // The same pattern as in openExistingEvent(): the coroutine keeps the guarded pointer as
        // its parameter, and nobody waits for the undo to end.
        QPointer<AppState> state(&m_state);
        [](QPointer<AppState> target) -> QCoro::Task<> {
            if (target) {
                co_await target->undo();
            }
        }(state);
    });
    m_backAction =
        add("historyBack", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { m_state.goBack(); });
    m_forwardAction =
        add("historyForward", QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { m_state.goForward(); });
}

// Gathers the inputs, lets windowShortcutStates() decide and applies its answer. It runs on
// presentationChanged as well as on state changes, because whether the editor is showing is known
// to the window and not to the state. A disabled action leaves its keys to the widget that has the
// focus, for example a text field.
void MainWindow::updateShortcuts() {
    // The undo action stands for the whole set: while it is null, addShortcuts() has not run.
    if (!m_undoAction) {
        return;
    }
    const WindowShortcutStates states = windowShortcutStates({
        .editorShown = m_editor.showingEditor,
        .paletteShown = m_state.showCommandPalette.value(),
        .viewMode = m_state.viewMode.value(),
        .hasUndo = m_state.lastUndo->has_value(),
        .canGoBack = m_state.canGoBack.value(),
        .canGoForward = m_state.canGoForward.value(),
    });
    for (QAction* arrow : m_arrowActions) {
        arrow->setEnabled(states.arrows);
    }
    m_undoAction->setEnabled(states.undo);
    m_backAction->setEnabled(states.back);
    m_forwardAction->setEnabled(states.forward);
}

// Opens the period on show, which is the anchor date and not the selected date, in the same view
// mode. The account is worked out from the one being viewed and the addresses in the order of the
// account list.
void MainWindow::openInGoogleCalendar() {
    QStringList emails;
    for (const GoogleAccount& account : m_state.accounts.value()) {
        emails.append(account.email);
    }
    const QUrl address = googleCalendarWebAddress(
        Endpoints::root(kGoogleCalendarWebEndpoint), m_state.anchorDate.value(), m_state.viewMode.value(),
        googleCalendarWebAccount(m_state.viewingAccount.value(), emails), appTimeZone());
    UrlOpener::shared().open(address);
}

void MainWindow::closeStockChart() {
    // Clearing the symbol in the state is all that closing takes here.
    m_state.chartSymbol = std::nullopt;
}

// Three things happen at different rates: the gesture monitor starts at every show event, the
// first block runs once in the window's life, and the content is announced once after each
// opening. A window restored from the task bar gets a show event without a stop before it, so
// start() can be called twice in a row.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_navGestures->start();
    if (!m_everShown) {
        m_everShown = true;
        MainWindowFrame::keepOnScreen(*this);
        // Takes the present values as already answered, so that requests made before the window
        // first appeared do not open anything later.
        m_answeredNewEventRequest = m_state.newEventRequest.value();
        m_answeredPasteRequest = m_state.pasteToEventRequest.value();
    }
    // Reset only by closeEvent(), so hiding and showing the window without closing it does not run
    // the start-up sequence again.
    if (!m_contentOnScreen) {
        m_contentOnScreen = true;
        announceContentShown();
    }
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // A spontaneous event comes from the window system, for example when the window is minimised;
    // the monitor then keeps running.
    if (!event->spontaneous()) {
        m_navGestures->stop();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // A refused close changes nothing: the frame is not stored and the content still counts as on
    // screen.
    if (event->isAccepted()) {
        // The window is hidden only after this handler, so its frame is read while it is still on
        // screen. closed() comes last, when the window's own records are up to date.
        MainWindowFrame::remember(*this);
        m_contentOnScreen = false;
        Q_EMIT closed();
    }
}
