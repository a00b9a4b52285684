// The event editor's copies in other calendars: for a new event, one menu per offered calendar that
// adds a full or a private copy; for an event of a group of copies, a notice.
#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "state/event_editor_model.h"
#include "views/editor/chevron_menu_button.h"
#include "views/editor/event_edit_view.h"
#include "views/source_label.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// Building and filling are split here: this method makes a heading and an empty container, and
// showMirrors() puts the rows in and keeps their labels right. The model holds the choice for a
// calendar under its calendar key, and the menus write to the model rather than to the widgets.
// showMirrors() runs on calendarChanged and compares the offered keys with those it last built
// for, so it remakes rows when the offer changes and otherwise just relabels them. While an event
// is being edited no choice is offered: the result is the notice, or null for an event outside a
// group of copies.
QWidget* EventEditView::mirrorsRow() {
    if (m_model->isEditing()) {
        if (!m_model->event()->mirrorGroup) {
            return nullptr;
        }
        m_mirroredNotice = new QLabel(this);
        // clang-format off
        LanguageTexts::text(m_mirroredNotice, QStringLiteral("他のカレンダーにも同時登録された予定です。時間の変更・削除は全カレンダーに反映されます。"),
                            QStringLiteral("This event was added to several calendars at once. Changing the time or deleting it applies to all of them."));
        // clang-format on
        m_mirroredNotice->setObjectName(QStringLiteral("mirroredNotice"));
        m_mirroredNotice->setWordWrap(true);
        m_mirroredNotice->setFont(AppFont::font(12));
        followTextColor(m_mirroredNotice, TextTone::muted);
        return formRow(QStringLiteral("square.on.square"), m_mirroredNotice, Qt::AlignVCenter, 12);
    }
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* heading = new QLabel(holder);
    LanguageTexts::text(heading, QStringLiteral("他のカレンダーにも同時登録"),
                        QStringLiteral("Also add to other calendars"));
    heading->setFont(AppFont::font(13, QFont::Medium));
    followTextColor(heading, TextTone::muted);
    stack->addWidget(heading);
    // The container starts empty and is remembered as a member because showMirrors() finds,
    // deletes and adds the rows through it and its layout.
    m_mirrorRows = new QWidget(holder);
    m_mirrorRows->setObjectName(QStringLiteral("mirrorRows"));
    auto* rows = new QVBoxLayout(m_mirrorRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    stack->addWidget(m_mirrorRows);
    connect(m_model, &EventEditorModel::calendarChanged, this, &EventEditView::showMirrors);
    return formRow(QStringLiteral("square.on.square"), holder, Qt::AlignTop, 12);
}

void EventEditView::showMirrors() {
    // The container is not made when an existing event is edited, so there is nothing to fill
    // then.
    if (!m_mirrorRows) {
        return;
    }
    const QList<CalendarInfo> candidates = m_model->mirrorCandidates();
    // The keys are compared as an ordered list: the same calendars in another order also count as
    // a change and remake the rows. A changed choice alone leaves the list equal and goes straight
    // on to the labels at the end.
    QStringList keys;
    for (const CalendarInfo& calendar : candidates) {
        keys.append(calendar.calendarKey());
    }
    if (keys != m_mirrorOrder) {
        // The offered calendars changed: the rows are made anew, keyed by calendar key (an id can repeat
        // across accounts).
        qDeleteAll(m_mirrorRows->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        // The map still points at the buttons just deleted, and the loop at the end goes through
        // whatever it holds.
        m_mirrorMenus.clear();
        m_mirrorOrder = keys;
        for (const CalendarInfo& calendar : candidates) {
            auto* row = new QWidget(m_mirrorRows);
            row->setObjectName(QStringLiteral("mirrorRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            auto* dot = new QLabel(row);
            dot->setPixmap(dotPixmap(
                colorFromHex(calendar.backgroundColorHex.value_or(kDefaultEventColorHex)).toQColor(), 8,
                devicePixelRatioF()));
            line->addWidget(dot);
            auto* name = new QLabel(calendar.summary + QStringLiteral("（") +
                                        sourceDisplayName(calendar.accountEmail) + QStringLiteral("）"),
                                    row);
            name->setObjectName(QStringLiteral("mirrorName"));
            // Calendar names are free text, so one that contains markup is shown as written.
            name->setTextFormat(Qt::PlainText);
            name->setFont(AppFont::font(13));
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // cut short, never wider
            name->setToolTip(name->text().toHtmlEscaped());
            line->addWidget(name, 1);
            line->addSpacing(8);
            auto* menuButton = new ChevronMenuButton(row);
            // A copy for the lambdas below, which run long after the loop's calendar reference has
            // gone.
            const QString key = calendar.calendarKey();
            // The menu is filled each time it opens, so the tick matches the model at that moment
            // and nothing has to update it in between.
            connect(menuButton->choices(), &QMenu::aboutToShow, this, [this, menuButton, key] {
                QMenu* menu = menuButton->choices();
                menu->clear();
                // The map gives three states: no entry means not added, false means added with the
                // details, true means added as private. A plain value lookup would make a missing
                // entry look like false, so the iterator is kept and tested.
                const auto choice = m_model->mirrorSelections->constFind(key);
                const bool absent = choice == m_model->mirrorSelections->constEnd();
                struct Item {
                    QString text;
                    bool current;
                    std::function<void()> act;
                };
                // One entry of the three is current. With true stored for the key, absent is
                // false, the second test fails on !*choice and the third holds. The test of absent
                // comes first in both because the end iterator must not be dereferenced.
                const Item items[] = {
                    {L(QStringLiteral("登録しない"), QStringLiteral("Do not add")), absent,
                     [this, key] { m_model->clearMirrorChoice(key); }},
                    {L(QStringLiteral("内容も登録"), QStringLiteral("Add with the details")),
                     !absent && !*choice, [this, key] { m_model->setMirrorChoice(key, false); }},
                    {Lf(QStringLiteral("非公開（「%@」で登録）"), QStringLiteral("Private (added as “%@”)"),
                        L(QStringLiteral("予定あり"), QStringLiteral("Busy"))),
                     !absent && *choice, [this, key] { m_model->setMirrorChoice(key, true); }},
                };
                for (const Item& item : items) {
                    QAction* action = menu->addAction(menuText(item.text));
                    // Just the current entry is made checkable, so the others carry no check box.
                    // The state a click toggles does not matter, as the entries are made anew at
                    // the next opening.
                    action->setCheckable(item.current);
                    action->setChecked(item.current);
                    // The connection keeps its own copy of the function, since the items array
                    // ends with this lambda. It goes away when clear() deletes the action.
                    connect(action, &QAction::triggered, m_model, item.act);
                }
            });
            line->addWidget(menuButton);
            m_mirrorRows->layout()->addWidget(row);
            m_mirrorMenus.insert(key, menuButton);
        }
    }
    // This part runs on every call, whether or not the rows were remade, because the tint and the
    // choices can change while the offered calendars stay the same.
    const QColor tint = calendarTint();
    for (auto it = m_mirrorMenus.cbegin(); it != m_mirrorMenus.cend(); ++it) {
        // Having an entry counts as chosen, even when the stored value is false, which stands for
        // a full copy.
        const bool chosen = m_model->mirrorSelections->contains(it.key());
        it.value()->setLabel(m_model->mirrorChoiceTitle(it.key()), !chosen);
        it.value()->setAccent(chosen ? std::optional(tint) : std::nullopt);
    }
}
