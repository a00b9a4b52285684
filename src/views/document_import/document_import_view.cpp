/*
 * Builds the import sheet and keeps it in step with the application state. Buttons and the address
 * field start operations on the state or change its values; the state's importChanged signal leads
 * back to followState, which picks one of three stacked pages and the footer buttons that go with
 * it. Adding runs as a coroutine that holds the sheet only through a guarded pointer and dismisses
 * it when the add reports that it ran.
 */
#include "views/document_import/document_import_view.h"

#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "logic/document_kind.h"
#include "state/app_state.h"
#include "views/document_import/document_drop_target.h"
#include "views/document_import/import_review_list.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/prominent_button.h"
#include "views/style/state_view_style.h"
#include "views/style/symbol_icons.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One chooser for the whole process, made on first use. While it is empty, askForFile goes on to
// the real dialog.
DocumentImportView::FileChooser& testFileChooser() {
    static DocumentImportView::FileChooser chooser;
    return chooser;
}

// The values are indexes into m_content, so the constructor must add the pages in this order:
// progress, source, review.
enum Page { progressPage = 0, sourcePage = 1, reviewPage = 2 };

QLabel* textLabel(const QString& ja, const QString& en, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    LanguageTexts::text(label, ja, en);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QPushButton* footerButton(const QString& ja, const QString& en, const char* name, QWidget* parent) {
    QPushButton* button = plainButton(ja, en, name, parent);
    button->setMinimumHeight(30);
    return button;
}

// The chosen file's path; the dialog names PDF, images, Word and Excel and takes every readable kind.
std::optional<QString> askForFile(QWidget* parent) {
    // An empty function tests false. A set chooser's answer is passed on as it is, so it can also
    // play a cancelled dialog by returning nothing.
    if (const DocumentImportView::FileChooser& chooser = testFileChooser()) {
        return chooser(parent);
    }
    QStringList patterns;
    for (const QString& extension : supportedDocumentExtensions()) {
        if (extension != u"rtfd") {  // a folder: it cannot be chosen as a file
            // Each extension is listed as given and in capitals, for dialogs that match names by
            // case: "pdf" gives "*.pdf *.PDF".
            patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
        }
    }
    const QString filter = L(QStringLiteral("書類"), QStringLiteral("Documents")) + QStringLiteral(" (") +
                           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString path = QFileDialog::getOpenFileName(
        parent, L(QStringLiteral("ファイルを選ぶ"), QStringLiteral("Choose a file")), QString(), filter);
    // The dialog returns an empty string when it is cancelled; callers see that as no value.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

// The widgets kept as members are made first, then laid out page by page, then connected. Layouts
// and the stacked widget take over the parentage of what is added to them, so Qt's object tree
// deletes everything with the sheet.
DocumentImportView::DocumentImportView(AppState& state, std::function<void()> onDismiss, QWidget* parent)
    : SheetDialog(std::move(onDismiss), parent),
      m_state(state),
      m_content(new QStackedWidget(this)),
      m_webAddress(new QLineEdit(this)),
      m_webImport(plainButton(QStringLiteral("取り込む"), QStringLiteral("Import"), "webImport", this)),
      m_sourceError(new QLabel(this)),
      m_reviewError(new QLabel(this)),
      m_review(new ImportReviewList(state, this)),
      m_startOver(footerButton(QStringLiteral("やり直す"), QStringLiteral("Start over"), "startOver", this)),
      m_close(footerButton(QStringLiteral("閉じる"), QStringLiteral("Close"), "close", this)),
      m_cancel(footerButton(QStringLiteral("キャンセル"), QStringLiteral("Cancel"), "cancel", this)),
      m_add(footerButton(QStringLiteral("選択した予定を登録"), QStringLiteral("Add the selected events"),
                         "addSelected", this)) {
    setObjectName(QStringLiteral("documentImportSheet"));
    LanguageTexts::windowTitle(this, QStringLiteral("書類・Webから予定を取り込む"),
                               QStringLiteral("Import events from a document or web page"));
    setFixedSize(620, 640);
    // Read once here and shared by the header symbol, the review list and the add button, so the
    // three match.
    const QColor accent = themeAccentColor(m_state, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header
    auto* header = new QHBoxLayout();
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("headerSymbol"));
    symbol->setPixmap(
        symbolPixmap(QStringLiteral("doc.text.magnifyingglass"), 18, accent, devicePixelRatioF()));
    header->addWidget(symbol);
    header->addWidget(textLabel(QStringLiteral("書類・Webから予定を取り込む"),
                                QStringLiteral("Import events from a document or web page"),
                                AppFont::font(15, QFont::DemiBold), this),
                      1);
    layout->addLayout(header);
    layout->addWidget(separatorLine(this));

    // Progress
    auto* progress = new QWidget(m_content);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addStretch(1);
    auto* bar = new QProgressBar(progress);
    // A range from 0 to 0 turns the bar into a busy indicator, as there is no measure of how far
    // the reading has come.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    progressLayout->addWidget(bar, 0, Qt::AlignHCenter);
    progressLayout->addSpacing(10);
    auto* reading = textLabel(QStringLiteral("読み取っています…"), QStringLiteral("Reading…"),
                              AppFont::font(13), progress);
    reading->setObjectName(QStringLiteral("importProgressText"));
    reading->setAlignment(Qt::AlignHCenter);
    followTextColor(reading, TextTone::muted);
    progressLayout->addWidget(reading);
    progressLayout->addStretch(1);
    m_content->addWidget(progress);

    // Source chooser
    auto* source = new QWidget(m_content);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->setContentsMargins(20, 20, 20, 20);
    sourceLayout->setSpacing(18);
    auto* explanation =
        textLabel(QStringLiteral("大学の年間予定表・シラバス・イベント案内・スケジュールページなどから、日"
                                 "付付きの予定をまとめて読み取ります。"),
                  QStringLiteral("Reads dated events in bulk from things like academic calendars, "
                                 "syllabuses, event notices and schedule pages."),
                  AppFont::font(13), source);
    followTextColor(explanation, TextTone::muted);
    sourceLayout->addWidget(explanation);

    auto* fileSection = new QVBoxLayout();
    fileSection->setSpacing(8);
    fileSection->addWidget(textLabel(QStringLiteral("ファイルから"), QStringLiteral("From a file"),
                                     AppFont::font(13, QFont::Medium), source));
    QPushButton* chooseButton = LanguageTexts::pushButton(
        symbolIcon(QStringLiteral("folder")), QStringLiteral("ファイルを選ぶ（PDF・画像・Word・Excel）"),
        QStringLiteral("Choose a file (PDF, image, Word, Excel)"), source);
    chooseButton->setObjectName(QStringLiteral("chooseFile"));
    // Push buttons in a dialog are auto-default, so without this the button would become the
    // default while focused and answer Return.
    chooseButton->setAutoDefault(false);
    connect(chooseButton, &QPushButton::clicked, this, &DocumentImportView::chooseFile);
    fileSection->addWidget(chooseButton, 0, Qt::AlignLeft);
    auto* dropHint = textLabel(QStringLiteral("ドラッグ&ドロップでも取り込めます。"),
                               QStringLiteral("You can also drag and drop a file here."), font(), source);
    followTextColor(dropHint, TextTone::muted);
    fileSection->addWidget(dropHint);
    sourceLayout->addLayout(fileSection);

    auto* webSection = new QVBoxLayout();
    webSection->setSpacing(8);
    webSection->addWidget(textLabel(QStringLiteral("Webページから"), QStringLiteral("From a web page"),
                                    AppFont::font(13, QFont::Medium), source));
    auto* webRow = new QHBoxLayout();
    m_webAddress->setObjectName(QStringLiteral("webAddress"));
    LanguageTexts::placeholder(m_webAddress, QStringLiteral("https://… （スケジュールのURL）"),
                               QStringLiteral("https://… (URL of the schedule)"));
    webRow->addWidget(m_webAddress, 1);
    webRow->addWidget(m_webImport);
    webSection->addLayout(webRow);
    sourceLayout->addLayout(webSection);

    // Both labels show the same message, one on the source page and one below the candidates, so a
    // failure can be read on either page.
    for (QLabel* error : {m_sourceError, m_reviewError}) {
        error->setTextFormat(Qt::PlainText);  // the message verbatim
        error->setWordWrap(true);
        followTextColor(error, NamedColor::systemOrange);
    }
    m_sourceError->setObjectName(QStringLiteral("importError"));
    sourceLayout->addWidget(m_sourceError);
    sourceLayout->addStretch(1);
    m_content->addWidget(source);

    // Review
    auto* review = new QWidget(m_content);
    auto* reviewLayout = new QVBoxLayout(review);
    reviewLayout->setContentsMargins(0, 0, 0, 0);
    reviewLayout->setSpacing(0);
    // Replaces the palette's highlight colour, which the list gives itself when it is made.
    m_review->setAccentColor(accent);
    reviewLayout->addWidget(m_review, 1);
    m_reviewError->setObjectName(QStringLiteral("reviewImportError"));
    m_reviewError->setContentsMargins(20, 0, 20, 10);
    reviewLayout->addWidget(m_reviewError);
    m_content->addWidget(review);

    layout->addWidget(m_content, 1);
    layout->addWidget(separatorLine(this));

    // Footer
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(20, 14, 20, 14);
    footer->addWidget(m_startOver);
    footer->addStretch(1);
    footer->addWidget(m_close);
    footer->addWidget(m_cancel);
    footer->addWidget(m_add);
    m_add->setDefault(true);
    makeProminent(m_add, accent);
    layout->addLayout(footer);

    // Of all that followState sets, only the web button depends on the typed text, but running the
    // whole method again changes nothing else.
    connect(m_webAddress, &QLineEdit::textChanged, this, &DocumentImportView::followState);
    // Return in the field imports whatever it holds; the state says what is wrong with it.
    const auto importWeb = [this] { m_state.importWebPage(m_webAddress->text()); };
    connect(m_webAddress, &QLineEdit::returnPressed, this, importWeb);
    connect(m_webImport, &QPushButton::clicked, this, importWeb);
    connect(m_startOver, &QPushButton::clicked, this, [this] {
        // Emptying the candidates is what leads back to the source page, since followState shows
        // the review only while there are some. The error is cleared with them because the source
        // page would otherwise show a message left from the review.
        m_state.importCandidates = QList<DocumentEventExtractor::Candidate>();
        m_state.importError = std::nullopt;
    });
    connect(m_close, &QPushButton::clicked, this, &DocumentImportView::dismiss);
    connect(m_cancel, &QPushButton::clicked, this, &DocumentImportView::dismiss);
    connect(m_add, &QPushButton::clicked, this, &DocumentImportView::addSelected);
    connect(&m_state, &AppState::importChanged, this, &DocumentImportView::followState);
    // However the sheet closes, a document's reader still running is ended with what it started.
    connect(this, &QDialog::finished, this, [this] { m_state.stopDocumentRead(); });

    // The target installs itself as the sheet's event filter and becomes its child, so no pointer
    // to it is kept here.
    new DocumentDropTarget(m_state, this);
    // A new sheet has had no signal yet; this call sets the first page from the state as it
    // stands, for example the progress page when an import is already running.
    followState();
}

void DocumentImportView::setFileChooserForTesting(FileChooser chooser) {
    testFileChooser() = std::move(chooser);
}

// A cancelled choice leaves the state untouched. The import is started without waiting for it; its
// progress, candidates or error reach the sheet through followState.
void DocumentImportView::chooseFile() {
    const std::optional<QString> path = askForFile(this);
    if (path) {
        m_state.importDocumentFile(*path);
    }
}

// Sets pages, messages and buttons from the state and the address field alone. It remembers
// nothing between calls, so it can run at any time and as often as needed once the widgets exist.
void DocumentImportView::followState() {
    const bool importing = m_state.importing.value();
    const QList<DocumentEventExtractor::Candidate>& candidates = m_state.importCandidates.value();
    const bool hasCandidates = !candidates.isEmpty();
    // A running import comes before the candidates: while an add is under way the progress page
    // covers the review. When it ends, the review returns if candidates remain, otherwise the
    // source page shows.
    m_content->setCurrentIndex(importing ? progressPage : hasCandidates ? reviewPage : sourcePage);

    const std::optional<QString>& error = m_state.importError.value();
    for (QLabel* label : {m_sourceError, m_reviewError}) {
        // Without an error the text is emptied and the label hidden, so it takes no room in the
        // layout.
        label->setText(error.value_or(QString()));
        label->setVisible(error.has_value());
    }
    // An address of blanks only, such as two spaces, is empty once trimmed and leaves the button
    // disabled.
    m_webImport->setEnabled(!trimmedOfSpacesAndTabs(m_webAddress->text()).isEmpty());

    // The footer follows the candidates, not the page: "Close" stands alone without any, and the
    // other three buttons replace it when there are some, even while the progress page shows.
    // "Close" and "Cancel" both lead to dismiss.
    m_close->setVisible(!hasCandidates);
    m_startOver->setVisible(hasCandidates);
    m_cancel->setVisible(hasCandidates);
    m_add->setVisible(hasCandidates);
    const bool anyTicked = std::any_of(candidates.cbegin(), candidates.cend(),
                                       [](const DocumentEventExtractor::Candidate& c) { return c.enabled; });
    // With three candidates and one ticked the button is enabled; with none ticked, or while an
    // import runs, it is not. The second condition keeps a second add from being started by the
    // button during the first.
    m_add->setEnabled(anyTicked && !importing);
}

void DocumentImportView::addSelected() {
    // Repeats what followState set on the button. A click triggered from code also reaches a
    // hidden button, and this stops it from starting an add when there is nothing to review.
    if (!m_add->isVisible() || !m_add->isEnabled()) {
        return;
    }
    // Passed as a named value: g++ 12 destroys a converted temporary argument of a coroutine twice.
    QPointer<DocumentImportView> self(this);
    // The coroutine takes the pointer by value, so its own copy lives in the coroutine frame while
    // the add is suspended and this method has long returned.
    addThenDismiss(m_state, std::move(self));
}

// Static, so that nothing after the wait goes through a sheet that may have been deleted
// meanwhile; the QPointer turns null in that case and the dismissal is skipped. The state is held
// by reference and must outlive the add. When the add did not run, the sheet stays open.
QCoro::Task<> DocumentImportView::addThenDismiss(AppState& state, QPointer<DocumentImportView> view) {
    const bool ran = co_await state.addImportCandidates();
    if (ran && view) {
        view->dismiss();
    }
}
