#pragma once

#include <QObject>
#include <QUrl>

#include <optional>

class AppState;
class QMimeData;
class QWidget;

// Starts the document import for a file dropped on the widget it watches (the main window's detail
// column, the import sheet): installed as that widget's event filter, it makes the widget accept drops.
// A drop offering a local file is accepted, and its first local file, when its extension is one the
// import reads, opens the import sheet (`showImportSheet`) and is imported, on the next turn of the
// event loop. Web links and drops without a file are refused; other files are accepted and ignored;
// while an import is under way a drop does nothing. No highlight is shown.
class DocumentDropTarget final : public QObject {
    Q_OBJECT

public:
    // Owned by `watched`.
    DocumentDropTarget(AppState& state, QWidget* watched);

    // The first local file the data offers; links to web pages are not files.
    [[nodiscard]] static std::optional<QUrl> firstLocalFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void importDroppedFile(const QUrl& file);

    AppState& m_state;
};
