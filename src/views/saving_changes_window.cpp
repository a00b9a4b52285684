/*
 * Runs a dialog that alternates between waiting and asking. keepWaiting hides the questions and
 * starts the patience timer; its timeout calls ask, which shows the answers and the titles of the
 * writes still pending. Which of the two states holds is not stored but read from whether the Keep
 * Waiting button is hidden. Changes in the pending writes refresh the names only while asking, and
 * quitting is merely signalled to the owner.
 */
#include "views/saving_changes_window.h"

#include "foundation/text_chooser.h"
#include "state/pending_google_writes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kSavingWindowWidth = 360;

}  // namespace

// The writes are kept by reference, so they have to outlive the window.
SavingChangesWindow::SavingChangesWindow(PendingGoogleWrites& writes, QWidget* parent)
    : QDialog(parent), m_writes(writes), m_patience(new QTimer(this)) {
    setObjectName(QStringLiteral("savingChanges"));
    setWindowTitle(QStringLiteral("Daymosaic"));
    // Nothing else is changed while the last changes are on their way.
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(kSavingWindowWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("savingHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);  // no end known: a busy bar
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    layout->addWidget(m_busy);
    const auto addLabel = [this, layout](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    m_question = addLabel(QStringLiteral("unansweredQuestion"));
    m_names = addLabel(QStringLiteral("unansweredChanges"));
    m_names->setTextFormat(Qt::PlainText);  // titles as the user typed them
    m_localQuestion = addLabel(QStringLiteral("unwrittenQuestion"));
    m_localNames = addLabel(QStringLiteral("unwrittenChanges"));
    m_localNames->setTextFormat(Qt::PlainText);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_quitAnyway = new QPushButton(this);
    m_quitAnyway->setObjectName(QStringLiteral("quitAnyway"));
    // Buttons in a dialog are auto-default unless told otherwise, and would take over Enter when
    // focused. With this off, Enter goes to Keep Waiting even while Quit Anyway has the focus.
    m_quitAnyway->setAutoDefault(false);
    m_keepWaiting = new QPushButton(this);
    m_keepWaiting->setObjectName(QStringLiteral("keepWaiting"));
    m_keepWaiting->setDefault(true);
    buttons->addWidget(m_quitAnyway);
    buttons->addWidget(m_keepWaiting);
    layout->addLayout(buttons);
    connect(m_quitAnyway, &QPushButton::clicked, this, &SavingChangesWindow::quitAnyway);
    connect(m_keepWaiting, &QPushButton::clicked, this, &SavingChangesWindow::keepWaiting);

    m_patience->setSingleShot(true);
    m_patience->setInterval(kPatience);
    connect(m_patience, &QTimer::timeout, this, &SavingChangesWindow::ask);
    connect(&writes, &PendingGoogleWrites::changed, this, &SavingChangesWindow::showNames);
    // The texts come first because keepWaiting fits the window to its contents. That call also
    // sets the initial waiting state and starts the first patience, so the time counts from
    // construction, not from showing.
    retitle();
    keepWaiting();
}

bool SavingChangesWindow::isAsking() const {
    // isHidden reflects the button's own hide and show calls, so the answer is right even before
    // the window itself is on screen.
    return !m_keepWaiting->isHidden();
}

void SavingChangesWindow::ask() {
    // The buttons have to be shown before showNames, which returns early unless isAsking finds
    // Keep Waiting shown.
    m_keepWaiting->show();
    m_quitAnyway->show();
    showNames();
    m_keepWaiting->setFocus();
}

void SavingChangesWindow::keepWaiting() {
    for (QWidget* part : {m_question, m_names, m_localQuestion, m_localNames}) {
        part->hide();
    }
    m_keepWaiting->hide();
    m_quitAnyway->hide();
    adjustSize();
    // Starting a single-shot timer again gives the full 10 seconds anew.
    m_patience->start();
}

// Escape and the close button: the safe answer.
void SavingChangesWindow::reject() {
    // The base reject is not called, so the dialog stays open: while asking this goes back to
    // waiting, otherwise nothing happens.
    if (isAsking()) {
        keepWaiting();
    }
}

void SavingChangesWindow::showNames() {
    if (!isAsking()) {
        return;
    }
    // Fills one question and its names, or hides both when that kind has no titles. With two
    // Google titles and no local one, the first pair shows two bulleted lines and the second pair
    // disappears.
    const auto list = [this](PendingGoogleWrites::Kind kind, QLabel* question, QLabel* names) {
        QStringList lines;
        for (const QString& title : m_writes.titles(kind)) {
            lines.append(QStringLiteral("• ") + title);
        }
        names->setText(lines.join(QLatin1Char('\n')));
        question->setVisible(!lines.isEmpty());
        names->setVisible(!lines.isEmpty());
    };
    list(PendingGoogleWrites::Kind::google, m_question, m_names);
    list(PendingGoogleWrites::Kind::local, m_localQuestion, m_localNames);
    adjustSize();
}

void SavingChangesWindow::retitle() {
    m_heading->setText(L(QStringLiteral("変更を保存しています…"), QStringLiteral("Saving changes…")));
    m_question->setText(L(QStringLiteral("次の変更について、Google からまだ応答がありません。"),
                          QStringLiteral("Google has not answered yet for these changes:")));
    m_localQuestion->setText(
        L(QStringLiteral("次の変更は、まだこのコンピュータのカレンダーに書き込まれていません。"),
          QStringLiteral("These changes have not been written to the calendars on this computer yet:")));
    m_keepWaiting->setText(L(QStringLiteral("待ち続ける"), QStringLiteral("Keep Waiting")));
    m_quitAnyway->setText(L(QStringLiteral("このまま終了"), QStringLiteral("Quit Anyway")));
}
