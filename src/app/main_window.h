#pragma once

#include <QMainWindow>

class AppState;

// The main window ("main"): at least 900 by 600, titled with the product name, mirrored for
// right-to-left languages. Its content is built anew when the interface language changes; each time
// the content comes on screen (first shown, shown again after closing, rebuilt) it says so, and the
// application then runs its start-up sequence and a silent update check.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppState& state, QWidget* parent = nullptr);

Q_SIGNALS:
    void contentShown();
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildContent();

    AppState& m_state;
    bool m_contentOnScreen = false;
};
