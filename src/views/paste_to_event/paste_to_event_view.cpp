/*
 * Runs the sheet that turns pasted text into an event. The editor's text is the single source:
 * typing, pasting, clearing and the first-show prefill change it, and its textChanged signal leads
 * to followText, which parses it again and updates the preview, placeholder and buttons. The text
 * is handed over in one of two ways, createEvent or openEditor, and each parses it once more at
 * that moment. Both set m_handedOver beforehand, and no method here resets it, so a sheet hands
 * over at most one event.
 */
#include "views/paste_to_event/paste_to_event_view.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/pasted_event_text.h"
#include "services/event_text_parser.h"
#include "state/app_state.h"
#include "views/paste_to_event/paste_to_event_preview.h"
#include "views/style/app_font.h"
#include "views/style/following_style_sheet.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/prominent_button.h"
#include "views/style/state_view_style.h"
#include "views/style/symbol_icons.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A function rather than a constant, so that each call picks the lines for the language in use;
// the last two are the same in both.
QString placeholderText() {
    // clang-format off
    return QStringList{
        L(QStringLiteral("例："), QStringLiteral("For example:")),
        L(QStringLiteral("【定例MTG】"), QStringLiteral("[Weekly sync]")),
        L(QStringLiteral("7/25(金) 15:00〜16:00"), QStringLiteral("Fri, Jul 25, 3:00 PM–4:00 PM")),
        L(QStringLiteral("場所: 渋谷オフィス 5F"), QStringLiteral("Place: Shibuya office, 5F")),
        QStringLiteral("Sato <sato@example.com>"),
        QStringLiteral("Zoom: https://zoom.us/j/81234567890"),
    }.join(QLatin1Char('\n'));
    // clang-format on
}

}  // namespace

// The placeholder is a child of the editor's viewport, so m_editor has to be initialised before
// m_placeholder. C++ follows the order of the member declarations in the class, not the order of
// this list.
PasteToEventView::PasteToEventView(AppState& state, std::function<void(const ParsedEvent&)> onOpenEditor,
                                   std::function<void()> onDismiss, QWidget* parent)
    : SheetDialog(std::move(onDismiss), parent),
      m_state(state),
      m_onOpenEditor(std::move(onOpenEditor)),
      m_editor(new QPlainTextEdit(this)),
      m_placeholder(new QLabel(m_editor->viewport())),
      m_clear(plainButton(QStringLiteral("クリア"), QStringLiteral("Clear"), "clear", this)),
      m_preview(new PasteToEventPreview(this)),
      m_editDetails(
          plainButton(QStringLiteral("詳細を編集"), QStringLiteral("Edit details"), "editDetails", this)),
      m_create(
          plainButton(QStringLiteral("予定を作成"), QStringLiteral("Create Event"), "createEvent", this)) {
    setObjectName(QStringLiteral("pasteToEventSheet"));
    LanguageTexts::windowTitle(this, QStringLiteral("テキストから予定を作成"),
                               QStringLiteral("Create an event from text"));
    setFixedSize(760, 560);
    const QColor accent = themeAccentColor(m_state, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header
    auto* header = new QHBoxLayout();
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolPixmap(QStringLiteral("text.viewfinder"), 20, accent, devicePixelRatioF()));
    header->addWidget(symbol);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    QLabel* title = LanguageTexts::label(QStringLiteral("テキストから予定を作成"),
                                         QStringLiteral("Create an event from text"), this);
    title->setFont(AppFont::font(16, QFont::DemiBold));
    titles->addWidget(title);
    auto* subtitle = LanguageTexts::label(
        QStringLiteral("メールやチャットを貼り付けると、日時・場所・出席者を自動で読み取ります"),
        QStringLiteral("Paste an email or chat and Daymosaic reads the date, place and guests for you"),
        this);
    subtitle->setFont(AppFont::font(11));
    subtitle->setWordWrap(true);  // the sheet keeps its size; a longer language takes a second line
    followTextColor(subtitle, TextTone::muted);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(separatorLine(this, Qt::Horizontal, 0.4));

    // Body: the text, the preview.
    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    auto* textColumn = new QWidget(this);
    // Half of the fixed 760, so the text keeps its width whatever the preview holds; the preview
    // gets the remainder after the separator.
    textColumn->setFixedWidth(380);
    auto* textLayout = new QVBoxLayout(textColumn);
    textLayout->setContentsMargins(16, 12, 16, 16);
    textLayout->setSpacing(6);
    auto* labelRow = new QHBoxLayout();
    auto* pastedIcon = new QLabel(textColumn);
    showFollowingSymbol(pastedIcon, QStringLiteral("doc.on.clipboard"), 12, TextTone::muted);
    labelRow->addWidget(pastedIcon);
    auto* pastedLabel =
        LanguageTexts::label(QStringLiteral("貼り付けたテキスト"), QStringLiteral("Pasted text"), textColumn);
    pastedLabel->setFont(AppFont::font(12, QFont::DemiBold));
    followTextColor(pastedLabel, TextTone::muted);
    labelRow->addWidget(pastedLabel);
    labelRow->addStretch(1);
    auto* paste = plainButton(QStringLiteral("貼り付け"), QStringLiteral("Paste"), "paste", textColumn);
    paste->setIcon(symbolIcon(QStringLiteral("arrow.down.doc")));
    m_clear->setIcon(symbolIcon(QStringLiteral("xmark.circle")));
    for (QPushButton* small : {paste, m_clear}) {
        small->setFlat(true);
        small->setFont(AppFont::font(11));
        labelRow->addWidget(small);
    }
    textLayout->addLayout(labelRow);

    m_editor->setObjectName(QStringLiteral("pastedText"));
    m_editor->setFont(AppFont::font(13));
    m_editor->setFrameShape(QFrame::NoFrame);
    // The colours are worked out from the palette passed in, so the text and the 4% background
    // suit the colour scheme found there.
    followStyleSheet(m_editor, [](const QPalette& surroundings) {
        const ColorScheme scheme = colorSchemeOf(surroundings);
        return QStringLiteral(
                   "QPlainTextEdit { background: %1; color: %2; border-radius: 8px; padding: 8px; }")
            .arg(styleSheetColor(withAlpha(namedColor(NamedColor::label, scheme), 0.04)),
                 styleSheetColor(surroundings.color(QPalette::Text)));
    });
    m_placeholder->setObjectName(QStringLiteral("pastePlaceholder"));
    LanguageTexts::text(m_placeholder, [] { return placeholderText(); });
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setFont(AppFont::font(13));
    followTextColor(m_placeholder, TextTone::faint);
    // Clicks on the sample text go through to the editor beneath it, which can then take the
    // focus.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is in no layout, so its place and size are set by hand. The document margin is the
    // inset of typed text, which lines the sample up with it.
    m_placeholder->move(int(m_editor->document()->documentMargin()),
                        int(m_editor->document()->documentMargin()));
    m_placeholder->adjustSize();
    textLayout->addWidget(m_editor, 1);
    body->addWidget(textColumn);
    body->addWidget(separatorLine(this, Qt::Vertical, 0.3));
    body->addWidget(m_preview, 1);
    layout->addLayout(body, 1);
    layout->addWidget(separatorLine(this, Qt::Horizontal, 0.4));

    // Footer
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(20, 14, 20, 14);
    auto* hint = LanguageTexts::label(
        QStringLiteral("日時・場所・出席者・Zoom・繰り返し・通知に対応"),
        QStringLiteral("Reads dates, places, guests, Zoom links, repeats and alerts"), this);
    hint->setFont(AppFont::font(11));
    hint->setWordWrap(true);
    followTextColor(hint, TextTone::muted);
    footer->addWidget(hint, 1);  // the room the buttons leave; a longer language wraps
    auto* close = plainButton(QStringLiteral("閉じる"), QStringLiteral("Close"), "close", this);
    footer->addWidget(close);
    footer->addWidget(m_editDetails);
    m_create->setIcon(symbolIcon(QStringLiteral("calendar.badge.plus")));
    makeProminent(m_create, accent);
    m_create->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText));
    footer->addWidget(m_create);
    for (QPushButton* footerButton : {close, m_editDetails, m_create}) {
        footerButton->setMinimumHeight(30);
    }
    layout->addLayout(footer);

    // Return and the keypad's Enter are different keys in Qt, hence two shortcuts. The context
    // covers child widgets, so they also work while the editor has the focus. They do not pass
    // through the button, so its disabled state does not stop them; createEvent checks for itself.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &PasteToEventView::createEvent);
    }
    connect(m_editor, &QPlainTextEdit::textChanged, this, &PasteToEventView::followText);
    connect(paste, &QPushButton::clicked, this, &PasteToEventView::pasteFromClipboard);
    connect(m_clear, &QPushButton::clicked, m_editor, &QPlainTextEdit::clear);
    connect(close, &QPushButton::clicked, this, &PasteToEventView::dismiss);
    connect(m_editDetails, &QPushButton::clicked, this, &PasteToEventView::openEditor);
    connect(m_create, &QPushButton::clicked, this, &PasteToEventView::createEvent);
    // The preview's values are plain strings chosen when they are shown, so a change of language
    // needs another pass.
    LanguageTexts::follow(this, [this] {
        m_placeholder->adjustSize();  // its text was just chosen again
        followText();                 // the preview's values
    });
    // Brings the buttons, placeholder and preview into line with the still empty editor, before
    // the first textChanged arrives.
    followText();
}

// Reads the clock at each call, so the result depends on the moment as well as on the text. The
// lambda hands the shared parser to PastedEventText as a plain function.
ParsedEvent PasteToEventView::parse() const {
    return PastedEventText::parse(
        m_editor->toPlainText(), Clock::shared().now(), AppCalendar::current(),
        m_state.defaultEventDurationMinutes.value(),
        [](const QString& text, const QDateTime& now, const AppCalendar& calendar, int minutes) {
            return EventTextParser::shared().parse(text, now, calendar, minutes);
        });
}

// Blanks and line breaks alone count as no text: the prompt and placeholder are shown, and nothing
// can be created.
bool PasteToEventView::hasText() const {
    return !m_editor->toPlainText().trimmed().isEmpty();
}

void PasteToEventView::followText() {
    const bool text = hasText();
    m_placeholder->setVisible(!text);
    m_clear->setVisible(text);
    m_editDetails->setEnabled(text && !m_handedOver);
    m_create->setEnabled(text && !m_handedOver);
    m_preview->showParsed(text ? parse() : ParsedEvent(), text);
}

// Replaces the whole text instead of inserting at the cursor. Clipboard content without text
// leaves the editor as it is.
void PasteToEventView::pasteFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        m_editor->setPlainText(data->text());
    }
}

void PasteToEventView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Prefills on the first show only; a sheet that is hidden and shown again keeps what the user
    // typed.
    if (m_prefilled) {
        return;
    }
    m_prefilled = true;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.trimmed().isEmpty()) {
        m_editor->setPlainText(pasted);
    }
    // Runs once control is back in the event loop. Having m_editor as the context drops the call
    // if the editor is destroyed first.
    QTimer::singleShot(0, m_editor, [editor = m_editor] { editor->setFocus(); });
}

void PasteToEventView::createEvent() {
    if (m_handedOver || !hasText()) {
        return;
    }
    // Set before the asynchronous call, so pressing the shortcut again during the wait creates
    // nothing; followText then disables the buttons.
    m_handedOver = true;
    followText();
    // Passed as a named value: g++ 12 destroys a converted temporary argument of a coroutine twice.
    QPointer<PasteToEventView> self(this);
    createThenDismiss(m_state, parse(), std::move(self));
}

// Holds the event and the pointer by value, so both outlive the caller's frame. The sheet may be
// destroyed during the wait; the QPointer is then null and the dismissal is skipped. The state is
// only a reference and has to live until the creation finishes.
QCoro::Task<> PasteToEventView::createThenDismiss(AppState& state, ParsedEvent event,
                                                  QPointer<PasteToEventView> view) {
    co_await state.createEvent(event);
    if (view) {
        view->dismiss();
    }
}

// Shares m_handedOver with createEvent, so whichever runs first shuts out the other. It does not
// dismiss the sheet itself but leaves what follows to the callback, which may be empty.
void PasteToEventView::openEditor() {
    if (m_handedOver || !hasText()) {
        return;
    }
    m_handedOver = true;
    followText();
    if (m_onOpenEditor) {
        m_onOpenEditor(parse());
    }
}
