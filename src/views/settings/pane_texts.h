#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QWidget;

// The Japanese/English texts of a pane's widgets, chosen now and chosen again by `retitle` after each
// change of the interface language, so that the pane changes language in place.
class PaneTexts {
public:
    void text(QLabel* label, const QString& ja, const QString& en);
    void text(QAbstractButton* button, const QString& ja, const QString& en);
    void title(QGroupBox* group, const QString& ja, const QString& en);
    void toolTip(QWidget* widget, const QString& ja, const QString& en);

    // Any other use of a text (a row of a list, a segment): `apply` receives the chosen text.
    void add(std::function<void(const QString&)> apply, const QString& ja, const QString& en);

    void retitle() const;

private:
    struct Entry {
        std::function<void(const QString&)> apply;
        QString ja;
        QString en;
    };

    QList<Entry> m_entries;
};
