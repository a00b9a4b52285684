/*
 * Runs a callback after palette changes by way of an event filter that the widget owns, so the
 * watching ends with the widget.
 */
#include "views/style/palette_change.h"

#include <QEvent>
#include <QWidget>

namespace {

class PaletteChangeWatcher final : public QObject {
public:
    PaletteChangeWatcher(QWidget* widget, std::function<void()> recolor)
        : QObject(widget), m_recolor(std::move(recolor)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
            !m_pending) {
            // Further changes before the queued call runs are covered by that one call.
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the callback, so a change arriving while it runs queues
                    // another call instead of being lost.
                    m_pending = false;
                    m_recolor();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_recolor;
    bool m_pending = false;
};

}  // namespace

void onPaletteChange(QWidget* widget, std::function<void()> recolor) {
    new PaletteChangeWatcher(widget, std::move(recolor));
}
