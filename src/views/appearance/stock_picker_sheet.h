#pragma once

#include "views/appearance/stock_image_picker.h"

#include <QDialog>

class AppState;
class QAbstractButton;
class QComboBox;
class AdaptiveGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;
class LoopingVideoView;
class RemoteThumbnail;
class SegmentedPicker;

// The sheet of the stock media picker: the mode, the search row, keyword chips, the result grid beside
// the preview and "Use as background", and a footer with the sources and the count. It keeps no state of
// its own: everything is the picker's.
class StockPickerSheet final : public QDialog {
    Q_OBJECT

public:
    StockPickerSheet(AppState& state, QWidget* parent = nullptr, StockImageService* service = nullptr);

    [[nodiscard]] StockImagePicker& picker() const { return *m_picker; }
    // The cells of the result grid now shown, in order.
    [[nodiscard]] QList<QAbstractButton*> cells() const;

private:
    void refresh();
    void rebuildGrid();
    void refreshPreview();

    StockImagePicker* m_picker;
    SegmentedPicker* m_mode;
    QLineEdit* m_field;
    QComboBox* m_widths;
    QComboBox* m_lengths;
    QPushButton* m_searchButton;
    QWidget* m_searchBusy;
    QLabel* m_resultText;
    QWidget* m_grid;
    AdaptiveGridLayout* m_gridLayout;
    QScrollArea* m_resultScroll;
    QStackedWidget* m_preview;
    RemoteThumbnail* m_previewImage;
    LoopingVideoView* m_previewVideo;
    QLabel* m_previewPlaceholder;
    QLabel* m_credit;
    QLabel* m_videoNote;
    QPushButton* m_apply;
    QWidget* m_applyingRow;
    QLabel* m_sources;
    QLabel* m_count;
    // What the grid shows now: the mode and the ids, so only new results make new cells.
    QString m_gridKey;
};
