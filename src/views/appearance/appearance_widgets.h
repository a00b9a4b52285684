#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QFrame;
class QLabel;
class QWidget;

// Small pieces the appearance settings and the stock picker share.

// Plain text in the muted text colour.
[[nodiscard]] QLabel* mutedLabel(const QString& text, const QFont& font, QWidget* parent);
// A plain one-pixel rule across (horizontal) or down (vertical) its row.
[[nodiscard]] QFrame* divider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);
