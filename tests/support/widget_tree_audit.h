#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Looks at the texts a widget tree shows as a user would: which labels are hard to read against what is
// behind them, which are cut short, and every text shown (labels, buttons, fields' placeholders, tool
// tips, list and menu entries) for a check of the interface language. Only widgets shown under `root`
// count; menus count whether open or not, since a user can open them.

// The text widgets shown: plain labels, elided labels and line-limited labels, with the colour they write
// in, the colour behind them (the nearest ancestor that fills its background, else the window's) and
// their font.
struct ShownText {
    const QWidget* widget = nullptr;
    QString text;
    QColor color;
    QColor background;
    QFont font;
};
[[nodiscard]] QList<ShownText> shownTextWidgets(const QWidget* root);

// The WCAG contrast ratio of a text colour (its alpha laid over the background) against the background.
[[nodiscard]] double contrastRatio(const QColor& text, const QColor& background);

// "<object name or class> "<text>" <ratio>" for each shown text below `minimumRatio`.
[[nodiscard]] QStringList lowContrastTexts(const QWidget* root, double minimumRatio = 1.7);

// "<object name or class> "<text>"" for each shown one-line text that does not fit its width (cut with
// "…" or running past its edge). Texts with a tool tip that says them whole are not counted.
[[nodiscard]] QStringList cutTexts(const QWidget* root);

// Every text the tree offers a user, with the menus of its buttons and actions.
[[nodiscard]] QStringList offeredTexts(const QWidget* root);

// Texts with Japanese script (kana, kanji, full-width forms) in them.
[[nodiscard]] QStringList japaneseTexts(const QStringList& texts);
// Texts in English only: two or more words of Latin letters, one of them in lower case, and no
// Japanese script.
[[nodiscard]] QStringList englishOnlyTexts(const QStringList& texts);
