/*
 * Walks a widget tree and returns what it shows as plain strings that a test can print when it
 * fails. shownTextWidgets gathers the visible labels with their text, colours and font;
 * lowContrastTexts and cutTexts each filter that list, and offeredTexts starts from it before
 * adding tool tips, menus, fields, lists and tabs. The two language checks work on string lists
 * alone, so they can be run on the result of offeredTexts. The set of visited menus lives for one
 * offeredTexts call, so calls do not affect each other.
 */
#include "support/widget_tree_audit.h"

#include "views/elided_label.h"
#include "views/hover/line_limited_label.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <cmath>

namespace {

// The root is asked directly, because isVisibleTo looks at a widget's place below an ancestor. For
// the others, both the chain up to the root and the root itself must be shown, so an unshown root
// yields no texts.
bool shownUnder(const QWidget* widget, const QWidget* root) {
    return widget == root ? root->isVisible() : widget->isVisibleTo(root) && root->isVisible();
}

QList<const QWidget*> widgetsUnder(const QWidget* root) {
    // findChildren returns descendants only, so the root is put in by hand.
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>()) {
        widgets.append(child);
    }
    return widgets;
}

QString plainText(const QLabel& label) {
    // Follows the label's own choice of format, so that markup is not measured or reported as
    // text: "<b>Due</b> today" becomes "Due today". Paragraph breaks come out as newlines, which
    // cutTexts splits on.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich) {
        return label.text();
    }
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

QString withoutMnemonic(QString text) {
    // A doubled ampersand stands for a real one, so it is parked as U+0001 while the single ones
    // are removed: "Save && &Close" ends as "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\u0001"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\u0001"), QStringLiteral("&"));
    return text;
}

// What is painted behind a widget: the nearest ancestor that fills its background, else the window's.
QColor backgroundBehind(const QWidget* widget) {
    // The climb starts at the widget itself and ends at its window at the latest. If it runs out
    // of parents, the colour is invalid and lowContrastTexts passes the text over.
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (current->autoFillBackground() || current->isWindow()) {
            return current->palette().color(current->backgroundRole());
        }
    }
    return {};
}

double relativeLuminance(const QColor& color) {
    // Turns an sRGB channel into linear light, as WCAG defines it; 0.5 becomes about 0.214. The
    // weights below add up to 1, so black gives 0 and white gives 1.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Declared ahead because menus and actions call each other: a menu lists actions, and an action
// can open a submenu.
void addActionTexts(const QList<QAction*>& actions, QStringList& texts, QSet<const QMenu*>& seen);

void addMenuTexts(const QMenu* menu, QStringList& texts, QSet<const QMenu*>& seen) {
    // A menu can be reached as a child widget, through an action and through a tool button.
    // Marking it before going into its actions reports it once and ends the recursion even if
    // menus refer to each other. Null is the usual case of an action without a submenu.
    if (!menu || seen.contains(menu)) {
        return;
    }
    seen.insert(menu);
    if (!menu->title().isEmpty()) {
        texts.append(withoutMnemonic(menu->title()));
    }
    addActionTexts(menu->actions(), texts, seen);
}

void addActionTexts(const QList<QAction*>& actions, QStringList& texts, QSet<const QMenu*>& seen) {
    for (const QAction* action : actions) {
        // An invisible action also hides its submenu from this path, since the step to its menu is
        // skipped too.
        if (!action->isVisible()) {
            continue;
        }
        // QAction gives its text as the tool tip when none was set, so the same words often appear
        // twice in the list.
        for (const QString& text : {withoutMnemonic(action->text()), action->toolTip()}) {
            if (!text.isEmpty()) {
                texts.append(text);
            }
        }
        addMenuTexts(action->menu(), texts, seen);
    }
}

}  // namespace

double contrastRatio(const QColor& text, const QColor& background) {
    const double alpha = text.alphaF();
    // Blends the text over the background first, since luminance has no notion of alpha. Black at
    // half alpha on white becomes mid grey with luminance 0.214, giving 1.05 / 0.264, about 3.98.
    // The background's own alpha is not used.
    const QColor laid = QColor::fromRgbF(float(text.redF() * alpha + background.redF() * (1 - alpha)),
                                         float(text.greenF() * alpha + background.greenF() * (1 - alpha)),
                                         float(text.blueF() * alpha + background.blueF() * (1 - alpha)));
    const double a = relativeLuminance(laid);
    const double b = relativeLuminance(background);
    // Putting the lighter one on top makes the order of the colours irrelevant. The 0.05 terms
    // avoid division by zero and bound the result between 1 and 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QList<ShownText> shownTextWidgets(const QWidget* root) {
    QList<ShownText> shown;
    for (const QWidget* widget : widgetsUnder(root)) {
        if (!shownUnder(widget, root)) {
            continue;
        }
        // Text and colour start empty; a widget of another kind keeps its empty text and is
        // dropped below.
        ShownText entry{widget, {}, {}, backgroundBehind(widget), widget->font()};
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            entry.text = plainText(*label);
            entry.color = label->palette().color(label->foregroundRole());
        } else if (const auto* elided = qobject_cast<const ElidedLabel*>(widget)) {
            entry.text = elided->text();
            entry.color = elided->palette().color(elided->foregroundRole());
        } else if (const auto* limited = qobject_cast<const LineLimitedLabel*>(widget)) {
            // This label has its own colour and font for its text, so the widget's palette and
            // font would give wrong values here.
            entry.text = limited->text();
            entry.color = limited->textColor();
            entry.font = limited->textFont();
        }
        if (!entry.text.trimmed().isEmpty()) {
            shown.append(entry);
        }
    }
    return shown;
}

QStringList lowContrastTexts(const QWidget* root, double minimumRatio) {
    QStringList faults;
    for (const ShownText& text : shownTextWidgets(root)) {
        // A style sheet colours a widget past its palette; disabled text is faint on purpose.
        if (!text.widget->styleSheet().isEmpty() || !text.widget->isEnabled() || !text.background.isValid()) {
            continue;
        }
        const double ratio = contrastRatio(text.color, text.background);
        // The exact ratio is compared, not the printed one: 1.699 fails a minimum of 1.7 although
        // the message shows 1.70.
        if (ratio < minimumRatio) {
            faults.append(QStringLiteral("%1 \"%2\" %3 (%4 on %5)")
                              .arg(nameOf(text.widget), text.text.left(40), QString::number(ratio, 'f', 2),
                                   text.color.name(QColor::HexArgb), text.background.name()));
        }
    }
    return faults;
}

QStringList cutTexts(const QWidget* root) {
    QStringList faults;
    for (const ShownText& text : shownTextWidgets(root)) {
        // The tool tip must hold the complete text; a tip that says something else does not excuse
        // a cut.
        if (text.widget->toolTip().contains(text.text)) {
            continue;
        }
        bool cut = false;
        if (const auto* label = qobject_cast<const QLabel*>(text.widget)) {
            const QStringList lines = text.text.split(QLatin1Char('\n'));
            // Wrapping labels are not measured, as a long line there moves on to the next row.
            if (!label->wordWrap()) {
                const QFontMetricsF metrics(label->font());
                // An unset indent is -1 and must not widen the room, hence the max. With a
                // contents width of 200, margin 4 and no indent the room is 192; the extra pixel
                // allows for rounding, so 192.6 passes and 193.5 is cut.
                const double room =
                    label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
                for (const QString& line : lines) {
                    cut = cut || metrics.horizontalAdvance(line) > room + 1;
                }
            }
        } else if (const auto* elided = qobject_cast<const ElidedLabel*>(text.widget)) {
            cut = elided->shownText() != elided->text();
        } else if (const auto* limited = qobject_cast<const LineLimitedLabel*>(text.widget)) {
            const QStringList lines = limited->linesFor(limited->width());
            // An ellipsis at the end of the last line means shortening only if the source text
            // does not end in one itself.
            cut = !lines.isEmpty() && lines.last().endsWith(QChar(0x2026)) &&
                  !limited->text().endsWith(QChar(0x2026));
        }
        if (cut) {
            faults.append(QStringLiteral("%1 \"%2\"").arg(nameOf(text.widget), text.text));
        }
    }
    // An empty field shows its placeholder on one line.
    for (const QLineEdit* field : root->findChildren<QLineEdit*>()) {
        const QString placeholder = field->placeholderText();
        // The placeholder matters only while the field is shown and empty, since typed text
        // replaces it.
        if (!shownUnder(field, root) || !field->text().isEmpty() || placeholder.isEmpty() ||
            field->toolTip().contains(placeholder)) {
            continue;
        }
        const double room = field->contentsRect().width() - field->textMargins().left() -
                            field->textMargins().right() - 4;  // the frame's own inset
        if (QFontMetricsF(field->font()).horizontalAdvance(placeholder) > room) {
            faults.append(QStringLiteral("%1 placeholder \"%2\"").arg(nameOf(field), placeholder));
        }
    }
    return faults;
}

QStringList offeredTexts(const QWidget* root) {
    QStringList texts;
    QSet<const QMenu*> seen;
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty()) {
            texts.append(text);
        }
    };
    for (const ShownText& text : shownTextWidgets(root)) {
        add(text.text);
    }
    for (const QWidget* widget : widgetsUnder(root)) {
        // Menus come before the visibility test because a closed menu is not visible, yet its
        // entries count.
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            addMenuTexts(menu, texts, seen);
            continue;
        }
        if (!shownUnder(widget, root)) {
            continue;
        }
        if (widget->isWindow()) {
            add(widget->windowTitle());
        }
        add(widget->toolTip());
        add(widget->accessibleName());
        // Covers the menus of a menu bar as well, as these hang on its actions.
        addActionTexts(widget->actions(), texts, seen);
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            add(withoutMnemonic(button->text()));
        }
        if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
            // The button's menu need not be a child of the tree, so it is asked for; `seen`
            // prevents a second listing if it is.
            addMenuTexts(tool->menu(), texts, seen);
        }
        if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            add(field->placeholderText());
        }
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            // Lists every entry, not just the current one, since the user can open the list.
            for (int index = 0; index < box->count(); ++index) {
                add(box->itemText(index));
            }
        }
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                add(withoutMnemonic(tabs->tabText(index)));
                add(tabs->tabToolTip(index));
            }
        }
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            add(withoutMnemonic(group->title()));
        }
    }
    return texts;
}

QStringList japaneseTexts(const QStringList& texts) {
    // The katakana middle dot "・" is the separator of history labels and lists in every language.
    static const QRegularExpression japanese(QStringLiteral(
        "[\\x{3000}-\\x{30FA}\\x{30FC}-\\x{30FF}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{FF01}-\\x{FF60}]"));
    QStringList found;
    for (const QString& text : texts) {
        // One matching character is enough, so a mixed text such as "Zoom会議" counts.
        if (text.contains(japanese)) {
            found.append(text);
        }
    }
    return found;
}

QStringList englishOnlyTexts(const QStringList& texts) {
    static const QRegularExpression twoWords(QStringLiteral("\\b[A-Za-z]{2,}\\s+[A-Za-z]{2,}\\b"));
    static const QRegularExpression lowerWord(QStringLiteral("(^|[\\s(])[a-z]{2,}\\b"));
    const QStringList japanese = japaneseTexts(texts);
    QStringList found;
    for (const QString& text : texts) {
        // Both patterns must match, which spares names and single words: "Google Calendar" has two
        // words but none in lower case, "Save" is one word, while "Add event" is reported.
        if (!japanese.contains(text) && text.contains(twoWords) && text.contains(lowerWord)) {
            found.append(text);
        }
    }
    return found;
}
