#pragma once

#include "views/style/language_texts.h"

#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SegmentedPicker;

// A labelled slider over a range of a 0-to-1 setting with its value as a whole percentage ("55%"),
// a symbol at each end and an explanation; every movement writes at once.
class PercentSliderBlock final : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        LanguageTexts::Pair label;
        double minimum = 0;
        double maximum = 1;
        QString leftSymbol;
        LanguageTexts::Pair leftTip;
        QString rightSymbol;
        LanguageTexts::Pair rightTip;
        LanguageTexts::Pair explanation;
    };

    PercentSliderBlock(Setup setup, std::function<double()> read, std::function<void(double)> write,
                       QWidget* parent = nullptr);

    // Shows the value as it is stored now.
    void refresh();
    [[nodiscard]] QSlider& slider() const { return *m_slider; }
    [[nodiscard]] QString valueText() const;

    // The value × 100, cut toward zero, and "%".
    [[nodiscard]] static QString percentText(double value);

private:
    Setup m_setup;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
    QSlider* m_slider;
    QLabel* m_value;
    bool m_refreshing = false;
};

// Travel mode's box: the switch, its explanation and, while it is on, the kind of background, "Refresh
// Now", the look chips and how many liked tags were learned.
class AutoBackgroundBox final : public QWidget {
    Q_OBJECT

public:
    explicit AutoBackgroundBox(AppState& state, QWidget* parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
    QWidget* m_onlyWhenOn;
    SegmentedPicker* m_type;
    QList<QPushButton*> m_chips;
    QLabel* m_note;
    QLabel* m_noService;
};

// The saved looks: the name field and Save, then one row per template or the explanation.
class DesignTemplatesGroup final : public QWidget {
    Q_OBJECT

public:
    explicit DesignTemplatesGroup(AppState& state, QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] QLineEdit& nameField() const { return *m_name; }

private:
    AppState& m_state;
    QLineEdit* m_name;
    QVBoxLayout* m_rows;
    QString m_shownKey;
};
