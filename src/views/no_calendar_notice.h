#pragma once

#include <QWidget>

class AppState;
class QLabel;
class QPushButton;

// The card laid over the calendar area while there is no calendar to put events in: it says so and
// offers the two ways of getting one, connecting a Google account or using the calendars on this
// computer. While the state knows access to those calendars was refused, a note says where access
// is given and a button opens the calendar folder. Its fonts are fixed pixel sizes, not scaled with
// the text size setting.
class NoCalendarNotice final : public QWidget {
    Q_OBJECT

public:
    explicit NoCalendarNotice(AppState& state, QWidget* parent = nullptr);

    // The card's width over an area of the given width: 460 pixels, or more where its buttons need it,
    // never more than the area.
    [[nodiscard]] int widthIn(int areaWidth) const;

    [[nodiscard]] QPushButton* connectGoogleButton() const { return m_connectGoogle; }
    [[nodiscard]] QPushButton* useLocalCalendarsButton() const { return m_useLocal; }
    [[nodiscard]] QPushButton* openFolderButton() const { return m_openFolder; }
    // The note and its button, shown while access is refused.
    [[nodiscard]] QWidget* deniedPart() const { return m_denied; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followAccess();
    void retitle();
    void recolour();

    AppState& m_state;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_explanation;
    QPushButton* m_connectGoogle;
    QPushButton* m_useLocal;
    QWidget* m_denied;
    QLabel* m_deniedNote;
    QPushButton* m_openFolder;
};
