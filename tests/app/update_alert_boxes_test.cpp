// The update alerts are message boxes that leave the event loop running and answer when closed.
#include "app/update_alert_boxes.h"

#include "support/await_task.h"
#include "support/qstring_printer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace update_alert_boxes_test {

namespace {

QMessageBox* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Presses the button with `text` of the box that is open once the event loop runs.
void pressLater(const QString& text) {
    QTimer::singleShot(0, [text] {
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    });
}

TEST(UpdateAlertBoxes, TheOfferAnswersWithTheButtonPressed) {
    QWidget window;
    window.show();
    // A box asked for before its window is on the screen opens only once it is.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    UpdateAlertBoxes alerts(&window);

    pressLater(QStringLiteral("Update Now"));
    EXPECT_TRUE(awaitTask(alerts.offerUpdate(QStringLiteral("Version 2.0 is available. Update now?"))));
    pressLater(QStringLiteral("Later"));
    EXPECT_FALSE(awaitTask(alerts.offerUpdate(QStringLiteral("Version 2.0 is available. Update now?"))));

    QTimer::singleShot(0, [] {
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Daymosaic"));
        EXPECT_EQ(box->text(), QStringLiteral("The update failed\nThe download is too large."));
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        box->buttons().first()->click();
    });
    awaitTask(alerts.showFailure(QStringLiteral("The update failed\nThe download is too large.")));
}

}  // namespace

}  // namespace update_alert_boxes_test
