#include "views/style/reading_direction.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextOption>

namespace {

// Sets the direction of the label's document (made by Qt when the text is set, and again when its text
// interaction changes); true when it changed.
bool takeWidgetDirection(QLabel* label) {
    bool changed = false;
    for (QTextDocument* document : label->findChildren<QTextDocument*>()) {
        QTextOption option = document->defaultTextOption();
        if (option.textDirection() != label->layoutDirection()) {
            option.setTextDirection(label->layoutDirection());
            document->setDefaultTextOption(option);
            changed = true;
        }
    }
    return changed;
}

constexpr char kKeeperName[] = "daymosaicReadingDirection";

class ReadingDirectionKeeper final : public QObject {
public:
    explicit ReadingDirectionKeeper(QObject* owner) : QObject(owner) {
        setObjectName(QLatin1String(kKeeperName));
    }

    void keep(QLabel* label) {
        label->removeEventFilter(this);
        label->installEventFilter(this);
        takeWidgetDirection(label);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            // Before every paint, so that a document made since (a new text interaction) is caught too.
            if (event->type() == QEvent::Paint || event->type() == QEvent::LayoutDirectionChange) {
                if (takeWidgetDirection(label) && event->type() != QEvent::Paint) {
                    label->update();
                }
            }
        } else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            if (auto* label = qobject_cast<QLabel*>(static_cast<QChildEvent*>(event)->child())) {
                keep(label);
            }
        }
        return false;
    }
};

ReadingDirectionKeeper* keeperOf(QObject* owner) {
    // Found by its name: the keeper has no meta-object of its own to be found by.
    if (QObject* keeper =
            owner->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly)) {
        return static_cast<ReadingDirectionKeeper*>(keeper);
    }
    return new ReadingDirectionKeeper(owner);
}

}  // namespace

void keepReadingDirection(QLabel* label) {
    keeperOf(label)->keep(label);
}

void keepReadingDirection(QMessageBox* box) {
    ReadingDirectionKeeper* keeper = keeperOf(box);
    box->removeEventFilter(keeper);
    box->installEventFilter(keeper);
    for (QLabel* label : box->findChildren<QLabel*>()) {
        keeper->keep(label);
    }
}
