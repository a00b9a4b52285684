#include "views/style/language_texts.h"

#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One binding: a child of the object it writes to, so that it goes with it, named after its role so that
// a later binding of the role finds and replaces it.
class LanguageBinding final : public QObject {
public:
    LanguageBinding(QObject* owner, const QString& name, std::function<void()> apply)
        : QObject(owner), m_apply(std::move(apply)) {
        setObjectName(name);
        connect(&LocaleSettings::shared(), &LocaleSettings::changed, this, [this] { m_apply(); });
    }

    void run() const { m_apply(); }

private:
    std::function<void()> m_apply;
};

QString bindingName(const QString& role) {
    return QStringLiteral("daymosaicLanguageText:") + role;
}

// "&" shown as it stands: in a button or a group box it would mark a shortcut and vanish.
QString literalMnemonic(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

std::function<QString()> chosen(const QString& ja, const QString& en) {
    return [ja, en] { return L(ja, en); };
}

}  // namespace

namespace LanguageTexts {

void follow(QObject* owner, std::function<void()> apply) {
    QObject::connect(&LocaleSettings::shared(), &LocaleSettings::changed, owner, std::move(apply));
}

void bind(QObject* owner, const QString& role, std::function<void()> apply) {
    const QString name = bindingName(role);
    delete owner->findChild<LanguageBinding*>(name, Qt::FindDirectChildrenOnly);
    (new LanguageBinding(owner, name, std::move(apply)))->run();
}

void text(QLabel* label, std::function<QString()> make) {
    bind(label, QStringLiteral("text"), [label, make = std::move(make)] { label->setText(make()); });
}

void text(QAbstractButton* button, std::function<QString()> make) {
    bind(button, QStringLiteral("text"),
         [button, make = std::move(make)] { button->setText(literalMnemonic(make())); });
}

void text(QLabel* label, const QString& ja, const QString& en) {
    text(label, chosen(ja, en));
}

void text(QAbstractButton* button, const QString& ja, const QString& en) {
    text(button, chosen(ja, en));
}

void text(QAction* action, const QString& ja, const QString& en) {
    bind(action, QStringLiteral("text"), [action, ja, en] { action->setText(literalMnemonic(L(ja, en))); });
}

void itemText(QComboBox* box, int index, const QString& ja, const QString& en) {
    bind(box, QStringLiteral("item%1").arg(index),
         [box, index, ja, en] { box->setItemText(index, L(ja, en)); });
}

void title(QGroupBox* group, const QString& ja, const QString& en) {
    bind(group, QStringLiteral("title"), [group, ja, en] { group->setTitle(literalMnemonic(L(ja, en))); });
}

void toolTip(QWidget* widget, const QString& ja, const QString& en) {
    bind(widget, QStringLiteral("toolTip"), [widget, ja, en] { widget->setToolTip(L(ja, en)); });
}

void placeholder(QLineEdit* field, const QString& ja, const QString& en) {
    bind(field, QStringLiteral("placeholder"), [field, ja, en] { field->setPlaceholderText(L(ja, en)); });
}

QLabel* label(const QString& ja, const QString& en, QWidget* parent) {
    auto* made = new QLabel(parent);
    text(made, ja, en);
    return made;
}

QPushButton* pushButton(const QString& ja, const QString& en, QWidget* parent) {
    auto* made = new QPushButton(parent);
    text(made, ja, en);
    return made;
}

QPushButton* pushButton(const QIcon& icon, const QString& ja, const QString& en, QWidget* parent) {
    QPushButton* made = pushButton(ja, en, parent);
    made->setIcon(icon);
    return made;
}

void windowTitle(QWidget* window, const QString& ja, const QString& en) {
    bind(window, QStringLiteral("windowTitle"), [window, ja, en] { window->setWindowTitle(L(ja, en)); });
}

}  // namespace LanguageTexts
