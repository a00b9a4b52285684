#pragma once

#include <QTreeWidget>

class AppState;

// The loaded events as a plain list, one heading per day and one row per event with its time and
// title, for the view modes whose own view is not there yet.
class EventListView final : public QTreeWidget {
    Q_OBJECT

public:
    explicit EventListView(AppState& state, QWidget* parent = nullptr);

    // Rebuilds the list from the state's events.
    void reload();

private:
    AppState& m_state;
};
