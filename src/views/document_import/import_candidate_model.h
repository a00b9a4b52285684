#pragma once

#include "logic/document_event_extractor.h"

#include <QAbstractListModel>
#include <QList>

class AppState;

// The state's import candidates as a list model: a row per candidate in order, checkable through its
// `enabled` flag. A change of the state that keeps the same candidates (ticks, "Select all") updates the
// rows in place; only a new list of candidates resets the model.
class ImportCandidateModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        dateTextRole = Qt::UserRole + 1,  // candidateDateText of the event
        sourceLineRole,
    };

    explicit ImportCandidateModel(AppState& state, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the event's title; check state: `enabled`.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check state writes the candidate's `enabled` in the state.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // "4月10日(金) 14:00", "Fri, Apr 10 2:00 PM": the start's month, day and weekday, and for a timed
    // event one space and its clock time.
    [[nodiscard]] static QString candidateDateText(const ParsedEvent& event);

private:
    void followState();

    AppState& m_state;
    QList<DocumentEventExtractor::Candidate> m_rows;
};
