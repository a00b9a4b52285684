#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <optional>

class AppState;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;

// The header row of a sidebar group, which is also the handle that reorders the groups: dragging it
// carries the group's key as plain text, and a text dropped on another header puts the dragged group
// directly before that one and saves the new order. While a drag hovers over it, the row is dimmed and
// shows an accent line along its top edge.
class SidebarGroupHeader final : public QWidget {
    Q_OBJECT

public:
    // `key`: the group's place in the saved order (an address or a source title); `previewText` is what
    // the drag shows of it.
    SidebarGroupHeader(AppState& state, QString key, QWidget* parent = nullptr);

    [[nodiscard]] const QString& key() const { return m_key; }
    void setPreviewText(const QString& text) { m_previewText = text; }
    [[nodiscard]] const QString& previewText() const { return m_previewText; }
    // The row's content, laid out left to right; the drag starts from the row or any of its children
    // that is registered here.
    [[nodiscard]] QHBoxLayout* row() const { return m_row; }
    void watchForDrag(QWidget* child);

    [[nodiscard]] bool isTargeted() const { return m_targeted; }
    // The drop of a dragged key: false for no text or the group itself (nothing changes); otherwise the
    // order is rewritten from the whole current order and saved, and the drop is accepted.
    bool handleDrop(const QString& dragged);

    // The picture under the pointer while the header is dragged.
    [[nodiscard]] static QPixmap dragPreview(const QString& text, const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTargeted(bool targeted);
    // A press at `pos` (global) followed by a move far enough starts the drag; true when it started.
    bool followPointer(QMouseEvent* event);
    void startDrag();

    AppState& m_state;
    QString m_key;
    QString m_previewText;
    QWidget* m_content;
    QHBoxLayout* m_row;
    QWidget* m_targetLine;
    QGraphicsOpacityEffect* m_dim;
    bool m_targeted = false;
    std::optional<QPoint> m_pressedAt;
};
