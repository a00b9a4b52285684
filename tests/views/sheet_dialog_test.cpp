// The sheet base: Escape and closing the window tell the presenter once; a sheet its presenter
// finishes never tells it, also when its window is closed afterwards.
#include "views/sheet_dialog.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace sheet_dialog_test {

namespace {

TEST(SheetDialog, TheDismissActionRunsOnceForEscapeOrCloseAndNeverAfterFinish) {
    struct Case {
        const char* name;
        std::function<void(SheetDialog&)> end;
        int dismissals;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"Escape", [](SheetDialog& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }, 1, QDialog::Rejected},
        {"close", [](SheetDialog& sheet) { sheet.close(); }, 1, QDialog::Rejected},
        {"finish", [](SheetDialog& sheet) { sheet.finish(); }, 0, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.show();
        int dismissals = 0;
        SheetDialog sheet([&dismissals] { ++dismissals; }, &window);
        sheet.open();
        ASSERT_TRUE(sheet.isVisible()) << c.name;
        c.end(sheet);
        EXPECT_FALSE(sheet.isVisible()) << c.name;
        sheet.close();  // a late close, e.g. as the main window goes, tells nothing more
        EXPECT_EQ(dismissals, c.dismissals) << c.name;
        EXPECT_EQ(sheet.result(), c.result) << c.name;
    }
}

}  // namespace

}  // namespace sheet_dialog_test
