#pragma once

#include "logic/news_catalog.h"
#include "views/sheet_dialog.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;

// The sheet for a provider whose feeds the user adds by hand: its terms, its feeds with their addresses
// and, per feed, "Copy" (to the clipboard) and "Use this one" (hands the address to `onUse`); "Open the
// official feed list" opens the provider's page in the browser. The sheet writes no setting itself.
// Escape, closing the window and "Close" call `onDismiss` (once).
class NewsFeedGuideView final : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int kSide = 460;
    static constexpr int kFeedListMaxHeight = 200;

    NewsFeedGuideView(NewsCatalog::FeedGuide guide, std::function<void(const QString&)> onUse,
                      std::function<void()> onDismiss, QWidget* parent = nullptr);

    // The address of the feed copied last; nothing until one is.
    [[nodiscard]] const std::optional<QString>& copied() const { return m_copied; }
    void copy(const QString& address);
    void openOfficialPage();

    [[nodiscard]] QPushButton* copyButton(int row) const { return m_rows.at(row).copy; }
    [[nodiscard]] QPushButton* useButton(int row) const { return m_rows.at(row).use; }
    [[nodiscard]] QPushButton* officialPageButton() const { return m_officialPage; }
    [[nodiscard]] QPushButton* closeButton() const { return m_close; }
    [[nodiscard]] QScrollArea* feedList() const { return m_feedList; }

private:
    struct Row {
        QString address;
        QPushButton* copy = nullptr;
        QPushButton* use = nullptr;
    };

    [[nodiscard]] QWidget* feedRow(const NewsCatalog::Feed& feed, QWidget* parent);
    void updateCopyLabels();

    NewsCatalog::FeedGuide m_guide;
    std::function<void(const QString&)> m_onUse;
    std::optional<QString> m_copied;
    QList<Row> m_rows;
    QScrollArea* m_feedList = nullptr;
    QPushButton* m_officialPage = nullptr;
    QPushButton* m_close = nullptr;
};
