#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

#include <optional>

class QMenu;

// A borderless menu button of the editor's form: an optional icon, the current choice, an optional
// small note, and the up-and-down chevron. The text is drawn muted when it stands for "nothing chosen".
// Its menu opens on press and is filled by its owner (usually just before it opens).
class ChevronMenuButton final : public QToolButton {
    Q_OBJECT

public:
    explicit ChevronMenuButton(QWidget* parent = nullptr);

    void setLabel(const QString& text, bool secondary = false);
    void setNote(const QString& note);  // empty: no note
    void setLeadingIcon(const QIcon& icon, int size);
    // A label drawn in medium weight and this colour (a choice that is set); none: the usual look.
    void setAccent(const std::optional<QColor>& color);
    [[nodiscard]] const std::optional<QColor>& accent() const { return m_accent; }
    [[nodiscard]] const QString& label() const { return m_text; }
    [[nodiscard]] const QString& note() const { return m_note; }
    [[nodiscard]] bool isSecondary() const { return m_secondary; }
    [[nodiscard]] QMenu* choices() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QFont labelFont() const;

    QString m_text;
    QString m_note;
    bool m_secondary = false;
    QIcon m_icon;
    std::optional<QColor> m_accent;
    int m_iconSize = 0;
};

// Text from outside (a calendar's name, an address) as a menu or button text: "&" stays an "&".
[[nodiscard]] QString menuText(const QString& text);
