#pragma once

#include "logic/slot_finder.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QTimer>

#include <functional>

class AppState;
class QCheckBox;
class QComboBox;
class QLabel;
class BusyIndicator;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The sheet "Find a time (share your open slots)": the user picks a meeting length, the days ahead,
// the daily hours, whether to skip weekends and a margin around events; the sheet lists the open slots
// around the events of the visible calendars and copies them as a proposal text. Each presentation
// makes a new sheet, which starts from the initial settings and searches as it first appears and after
// every change of a setting. Every way of closing it (Close, Escape, the window's close button) calls
// `onDismiss` once; the presenter decides what closing means (hiding, deleting the sheet).
class SlotFinderView final : public QDialog {
    Q_OBJECT

public:
    SlotFinderView(AppState& state, std::function<void()> onDismiss, QWidget* parent = nullptr);

    [[nodiscard]] const SlotFinderConfig& config() const { return m_config; }
    [[nodiscard]] const QList<TimeInterval>& slots() const { return m_slots; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool isCopied() const { return m_copied; }
    // Turns "Copied" back after a copy.
    [[nodiscard]] const QTimer& copiedReset() const { return m_copiedReset; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildForm(QVBoxLayout* column);
    void fillMenus();
    void fillEndHourMenu();
    void retitle();
    void restyle();
    void render();
    void renderList();
    void setConfig(const SlotFinderConfig& config);
    void startSearch();
    QCoro::Task<> search();
    void copy();
    [[nodiscard]] QColor accent() const;

    AppState& m_state;
    std::function<void()> m_onDismiss;
    bool m_dismissed = false;
    bool m_appeared = false;
    bool m_restyling = false;

    SlotFinderConfig m_config;
    QList<TimeInterval> m_slots;
    bool m_loading = false;
    bool m_copied = false;
    // Only the newest search sets the slots and ends the loading: an older one that finishes later
    // would otherwise put back slots of settings the user has already changed.
    quint64 m_newestSearch = 0;
    QTimer m_copiedReset;

    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_subtitle;
    QList<QLabel*> m_sectionSymbols;
    QList<QLabel*> m_sectionTitles;
    QComboBox* m_durationMenu;
    QComboBox* m_daysMenu;
    QComboBox* m_startHourMenu;
    QComboBox* m_endHourMenu;
    QLabel* m_hoursSeparator;
    QCheckBox* m_weekdaysOnly;
    QComboBox* m_bufferMenu;
    BusyIndicator* m_spinner;
    QLabel* m_status;
    QLabel* m_limitNote;
    QStackedWidget* m_results;
    QLabel* m_emptySymbol;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    QWidget* m_list;
    QLabel* m_footerNote;
    QPushButton* m_close;
    QPushButton* m_copy;
};
