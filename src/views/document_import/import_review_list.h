#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class AppState;
class ImportCandidateModel;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;

// The middle of the import sheet while candidates wait: how many are ticked, "Select all" and
// "Deselect all", a row per candidate (tick, date, title, source line, each on one line) and the
// calendar that receives them. It keeps nothing of its own: the ticks are the candidates' `enabled`
// flags and the calendar is `importTargetCalendarKey`, which the picker writes only when the user
// chooses an entry. Rows are painted, not made of widgets, and change in place.
class ImportReviewList final : public QWidget {
    Q_OBJECT

public:
    explicit ImportReviewList(AppState& state, QWidget* parent = nullptr);

    // Every candidate ticked or unticked, as one change of the state.
    void setAllEnabled(bool enabled);
    void setAccentColor(const QColor& accent);

    [[nodiscard]] QListView* candidateList() const { return m_list; }
    [[nodiscard]] ImportCandidateModel* model() const { return m_model; }
    [[nodiscard]] QComboBox* calendarPicker() const { return m_picker; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }

private:
    void followState();
    // Builds the picker's entries when the writable calendars changed.
    void fillPicker();
    void selectTargetCalendar();

    AppState& m_state;
    ImportCandidateModel* m_model;
    QLabel* m_count;
    QListView* m_list;
    QLabel* m_dot;
    QComboBox* m_picker;
    QStringList m_pickerSignature;
};
