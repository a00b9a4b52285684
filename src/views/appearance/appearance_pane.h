#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class AutoBackgroundBox;
class DesignTemplatesGroup;
class PercentSliderBlock;
class QLabel;
class QPushButton;
class QScrollArea;
class StockPickerSheet;

// The Appearance tab of the settings: theme and font cards on the left; on the right the background
// (travel mode's box, the preview, own picture, free stock, delete and two strengths), the event fill
// and the design templates. Every control writes its setting at once.
class AppearancePane final : public QWidget {
    Q_OBJECT

public:
    // Asks for an image file; nothing when the user cancels.
    using ImageChooser = std::function<std::optional<QString>(QWidget* parent)>;

    explicit AppearancePane(AppState& state, QWidget* parent = nullptr);

    // Tests answer the open panel here; nullptr restores the file dialog.
    static void setImageChooser(ImageChooser chooser);
    // The file dialog of the platform, offering the picture types Qt can read.
    [[nodiscard]] static std::optional<QString> chooseImageFile(QWidget* parent);

    [[nodiscard]] QWidget& preview() const { return *m_preview; }
    [[nodiscard]] QPushButton& deleteButton() const { return *m_delete; }
    [[nodiscard]] PercentSliderBlock& transparency() const { return *m_transparency; }
    [[nodiscard]] PercentSliderBlock& itemOpacity() const { return *m_itemOpacity; }
    [[nodiscard]] StockPickerSheet* stockPicker() const { return m_picker; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuildCards();
    void openStockPicker();
    // The right column is as wide as its controls need in the language and font in effect.
    void fitRightColumn();

    AppState& m_state;
    QWidget* m_themeCards;
    QWidget* m_fontCards;
    QWidget* m_preview;
    QPushButton* m_delete;
    PercentSliderBlock* m_transparency;
    PercentSliderBlock* m_itemOpacity;
    PercentSliderBlock* m_eventFill;
    StockPickerSheet* m_picker = nullptr;
    QWidget* m_right = nullptr;
    QScrollArea* m_rightScroll = nullptr;
    QString m_cardsKey;
};
