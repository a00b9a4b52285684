#pragma once

#include "logic/toolbar_widgets.h"
#include "views/toolbar/chip_runs.h"

#include <QWidget>

#include <optional>

// The toolbar's weather chip: the symbol of the current conditions, the temperature, and a small column
// of today's high and low over the humidity and the wind. It keeps its size; its help text says whose
// weather it is (the fallback place's when the computer's place was not known).
class WeatherChip final : public QWidget {
    Q_OBJECT

public:
    explicit WeatherChip(QWidget* parent = nullptr);

    // Shows the record at the text scale; false (showing nothing) when it has no temperature to show.
    bool setWeather(const WeatherInfo& weather, double fontScale);
    // The help text in the current interface language.
    void retranslate();
    [[nodiscard]] const std::optional<WeatherChipTexts>& texts() const { return m_texts; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines {
        QList<ChipRun> main;
        QList<ChipRun> highLow;  // empty without today's high and low
        QList<ChipRun> details;
    };
    [[nodiscard]] Lines lines() const;
    [[nodiscard]] QSizeF contentSize(const Lines& lines) const;

    std::optional<WeatherInfo> m_record;
    std::optional<WeatherChipTexts> m_texts;
    double m_fontScale = 1;
};
