#pragma once

#include "models/parsed_event.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

// The right column of the paste-to-event sheet: what the parser read from the pasted text (title, date
// and time, place, guests, meeting, repeat, alerts, in that order), a missing title or date muted and a
// missing date and time noted in orange; a prompt while there is no text. Values are plain text that can
// be selected.
class PasteToEventPreview final : public QWidget {
    Q_OBJECT

public:
    explicit PasteToEventPreview(QWidget* parent = nullptr);

    // Shows `event`, or the prompt when `hasText` is false.
    void showParsed(const ParsedEvent& event, bool hasText);

    // The date row's text: "4月10日(金) 14:00〜15:00", "Fri, Apr 10 2:00 PM–3:00 PM", or the day with
    // "（終日）" / " (all day)". The end's day is never shown.
    [[nodiscard]] static QString dateText(const ParsedEvent& event);

    struct Row {
        QWidget* box = nullptr;
        QLabel* value = nullptr;
    };
    // In display order: title, date, place, guests, meeting, repeat, alert.
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }
    [[nodiscard]] QLabel* missingDateNote() const { return m_note; }
    [[nodiscard]] bool showsPrompt() const;

private:
    Row addRow(const QString& ja, const QString& en, const QString& symbol);
    void setValue(const Row& row, const QString& value, bool missing, bool shown);

    QStackedWidget* m_pages;
    QWidget* m_rowsBox;
    QList<Row> m_rows;
    QLabel* m_note;
};
