#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QIcon;
class QPushButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// How every window keeps its texts in the interface language while it is open: a text is shown now and
// shown again, chosen afresh, after every change of the language, for as long as the object that shows it
// lives. Fixed texts are bound with the setters below; texts made from the state (rows, counts, names)
// are made again by the view's own refresh, which it hands to `follow`. Binding the same role of the same
// object again replaces the earlier binding, so a refresh may bind its texts every time it runs.
namespace LanguageTexts {

// A Japanese/English pair kept to be shown later, in the language in effect then.
struct Pair {
    QString ja;
    QString en;
};

// Runs `apply` after every change of the interface language while `owner` lives (not now).
void follow(QObject* owner, std::function<void()> apply);

// Runs `apply` now and after every change of the interface language while `owner` lives; an earlier
// binding of `role` on `owner` is dropped.
void bind(QObject* owner, const QString& role, std::function<void()> apply);

// The Japanese/English pair through the text chooser, now and after every change of language. Button,
// check box and group box texts show "&" as it stands rather than as a shortcut mark.
void text(QLabel* label, const QString& ja, const QString& en);
void text(QAbstractButton* button, const QString& ja, const QString& en);
void text(QAction* action, const QString& ja, const QString& en);
void itemText(QComboBox* box, int index, const QString& ja, const QString& en);
void title(QGroupBox* group, const QString& ja, const QString& en);
void toolTip(QWidget* widget, const QString& ja, const QString& en);
void placeholder(QLineEdit* field, const QString& ja, const QString& en);
void windowTitle(QWidget* window, const QString& ja, const QString& en);

// A label and a push button made with a Japanese/English text bound as above.
[[nodiscard]] QLabel* label(const QString& ja, const QString& en, QWidget* parent);
[[nodiscard]] QPushButton* pushButton(const QString& ja, const QString& en, QWidget* parent);
[[nodiscard]] QPushButton* pushButton(const QIcon& icon, const QString& ja, const QString& en,
                                      QWidget* parent);

// A label's text made by `make` (a format with arguments, a plural), now and after every change.
void text(QLabel* label, std::function<QString()> make);
void text(QAbstractButton* button, std::function<QString()> make);

}  // namespace LanguageTexts
