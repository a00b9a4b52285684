/*
 * Makes a sidebar group's header both the handle that is dragged and the place where another group
 * is dropped. Presses and moves arrive from the header itself or, through the event filter, from a
 * watched child, and both end in followPointer, which starts the drag once the pointer has gone
 * far enough. The drag carries the group's key as plain text; the header that receives it passes
 * both keys to the state, which does the move. While a drag is over it, a header dims its content
 * and shows a line along its top edge.
 */
#include "views/sidebar/sidebar_group_header.h"

#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/state_view_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace {

constexpr double kTargetedOpacity = 0.6;
constexpr int kTargetLine = 2;
constexpr double kPreviewSize = 12;
constexpr double kPreviewPaddingX = 8;
constexpr double kPreviewPaddingY = 4;
constexpr double kPreviewRadius = 6;
constexpr double kPreviewOpacity = 0.9;

}  // namespace

SidebarGroupHeader::SidebarGroupHeader(AppState& state, QString key, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_key(std::move(key)),
      m_previewText(m_key),
      m_content(new QWidget(this)),
      m_row(new QHBoxLayout(m_content)),
      m_targetLine(new QWidget(this)),
      m_dim(new QGraphicsOpacityEffect(m_content)) {
    setObjectName(QStringLiteral("sidebarGroupHeader"));
    setAcceptDrops(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    m_row->setContentsMargins(0, 4, 0, 2);
    m_dim->setObjectName(QStringLiteral("dropTargetDim"));
    m_dim->setOpacity(kTargetedOpacity);
    m_dim->setEnabled(false);
    // The effect sits on m_content, not on the header, so the line stays at full strength. It adds
    // to any fade inside: a title already at 0.55 is drawn at 0.55 × 0.6 = 0.33.
    m_content->setGraphicsEffect(m_dim);
    // The line is in no layout, so showing it does not shift the content; its geometry is set by
    // hand in setTargeted and resizeEvent.
    m_targetLine->setObjectName(QStringLiteral("dropTargetLine"));
    m_targetLine->setAutoFillBackground(true);
    m_targetLine->hide();
}

void SidebarGroupHeader::watchForDrag(QWidget* child) {
    child->installEventFilter(this);
}

// Returns false for an empty key or the header's own, so dropping a group on itself changes
// nothing.
bool SidebarGroupHeader::handleDrop(const QString& dragged) {
    if (dragged.isEmpty() || dragged == m_key) {
        return false;
    }
    m_state.moveSidebarGroup(dragged, m_key);
    return true;
}

QPixmap SidebarGroupHeader::dragPreview(const QString& text, const QWidget* widget) {
    const QFont font = AppFont::pixelFont(kPreviewSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // Sizes here are logical and rounded up so the text is not clipped. Text 50 wide and 15 high
    // gives 66 by 23, and at a pixel ratio of 2 the pixmap has 132 by 46 pixels.
    const QSizeF size(std::ceil(metrics.horizontalAdvance(text) + 2 * kPreviewPaddingX),
                      std::ceil(metrics.height() + 2 * kPreviewPaddingY));
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap preview((size * ratio).toSize());
    preview.setDevicePixelRatio(ratio);
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), kPreviewRadius, kPreviewRadius);
    painter.fillPath(shape, withAlpha(namedColor(NamedColor::windowBackground, widget), kPreviewOpacity));
    painter.setPen(namedColor(NamedColor::label, widget));
    painter.setFont(font);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, text);
    return preview;
}

// A press is only noted and still reaches the child, so ordinary clicks work. A move is swallowed
// only when it has started a drag.
bool SidebarGroupHeader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::LeftButton) {
                m_pressedAt = mouse->globalPosition().toPoint();
            }
        } else if (followPointer(mouse)) {
            if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                button->setDown(false);  // the drag, not a click
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarGroupHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->globalPosition().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void SidebarGroupHeader::mouseMoveEvent(QMouseEvent* event) {
    if (!followPointer(event)) {
        QWidget::mouseMoveEvent(event);
    }
}

bool SidebarGroupHeader::followPointer(QMouseEvent* event) {
    // A move without a noted press, or with the left button up, forgets the press, so a stale
    // position cannot start a drag later.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)) {
        m_pressedAt.reset();
        return false;
    }
    // With a start distance of 10, a press at (100, 50) and a move to (106, 47) add up to 9 and do
    // nothing; (107, 47) makes 10 and starts the drag.
    if ((event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() <
        QApplication::startDragDistance()) {
        return false;
    }
    // Cleared before the drag because exec does not return until the drag ends, and one press may
    // start only one.
    m_pressedAt.reset();
    startDrag();
    return true;
}

void SidebarGroupHeader::startDrag() {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(m_key);
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(data);
    const QPixmap preview = dragPreview(m_previewText, this);
    drag->setPixmap(preview);
    // The pointer holds the preview at the middle of its top edge, measured in logical pixels.
    drag->setHotSpot(QPoint(int(preview.deviceIndependentSize().width() / 2), 0));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void SidebarGroupHeader::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void SidebarGroupHeader::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void SidebarGroupHeader::dropEvent(QDropEvent* event) {
    // No leave event follows a drop, so the highlight has to be taken away here.
    setTargeted(false);
    if (event->mimeData()->hasText() && handleDrop(event->mimeData()->text())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void SidebarGroupHeader::setTargeted(bool targeted) {
    if (targeted == m_targeted) {
        return;
    }
    m_targeted = targeted;
    m_dim->setEnabled(targeted);
    if (targeted) {
        QPalette palette = m_targetLine->palette();
        // The accent colour is read each time the highlight appears, so a changed theme shows at
        // the next drag.
        palette.setColor(QPalette::Window, themeAccentColor(m_state, this));
        m_targetLine->setPalette(palette);
        m_targetLine->setGeometry(0, 0, width(), kTargetLine);
        m_targetLine->raise();
    }
    m_targetLine->setVisible(targeted);
}

void SidebarGroupHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_targetLine->setGeometry(0, 0, width(), kTargetLine);
}
