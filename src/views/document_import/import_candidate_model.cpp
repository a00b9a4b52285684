/*
 * Presents the state's import candidates as list rows from a copy of its own. When the state
 * changes, followState compares the copy with the new list to choose between a reset and a report
 * of changed rows. Edits take the opposite way: setData writes to the state and leaves the copy
 * alone, so a tick shows only after importChanged has led back to followState.
 */
#include "views/document_import/import_candidate_model.h"

#include "foundation/date_formatting.h"
#include "state/app_state.h"

ImportCandidateModel::ImportCandidateModel(AppState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state), m_rows(state.importCandidates.value()) {
    connect(&m_state, &AppState::importChanged, this, &ImportCandidateModel::followState);
}

void ImportCandidateModel::followState() {
    const QList<DocumentEventExtractor::Candidate>& candidates = m_state.importCandidates.value();
    bool sameRows = candidates.size() == m_rows.size();
    // Ids are compared position by position, so the same candidates in another order count as a
    // new list and reset the model.
    for (qsizetype row = 0; sameRows && row < candidates.size(); ++row) {
        sameRows = candidates[row].id == m_rows[row].id;
    }
    if (!sameRows) {
        beginResetModel();
        m_rows = candidates;
        endResetModel();
        return;
    }
    // The same candidates: the changed rows, as one range.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype row = 0; row < candidates.size(); ++row) {
        if (candidates[row] != m_rows[row]) {
            // `first` stays at the first difference while `last` moves on: changes in rows 1 and 4
            // report 1 to 4, including the unchanged rows between them.
            first = first < 0 ? row : first;
            last = row;
        }
    }
    // Replaced before the signal, because views read data() again in answer to it.
    m_rows = candidates;
    if (first >= 0) {
        Q_EMIT dataChanged(index(int(first)), index(int(last)));
    }
}

int ImportCandidateModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ImportCandidateModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const DocumentEventExtractor::Candidate& candidate = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return candidate.event.title;
        case Qt::CheckStateRole:
            return candidate.enabled ? Qt::Checked : Qt::Unchecked;
        case dateTextRole:
            return candidateDateText(candidate.event);
        case sourceLineRole:
            return candidate.sourceLine;
        default:
            return {};
    }
}

Qt::ItemFlags ImportCandidateModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool ImportCandidateModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= m_rows.size()) {
        return false;
    }
    // Anything but Checked, a partial check included, clears the flag.
    const bool enabled = value.value<Qt::CheckState>() == Qt::Checked;
    const QUuid id = m_rows[index.row()].id;
    // Looked up by id, not by row, since the row belongs to the copy and the state's list is a
    // separate one.
    m_state.importCandidates.modify([&](QList<DocumentEventExtractor::Candidate>& candidates) {
        for (DocumentEventExtractor::Candidate& candidate : candidates) {
            if (candidate.id == id) {
                candidate.enabled = enabled;
            }
        }
    });
    return true;
}

QString ImportCandidateModel::candidateDateText(const ParsedEvent& event) {
    QString text = cachedDateFormatter(QStringLiteral("MMMdE")).format(event.start);
    if (!event.isAllDay) {
        text += u' ' + cachedDateFormatter(QStringLiteral("jmm")).format(event.start);
    }
    return text;
}
