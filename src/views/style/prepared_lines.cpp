/*
 * Cuts and lays out each text once per font and width, then draws the stored result on later
 * paints. The store is shared by all PreparedLines objects, so two with the same font reuse each
 * other's lines. Both draw functions go through line(), which fills the store on a miss.
 */
#include "views/style/prepared_lines.h"

#include <QHash>
#include <QPainter>

namespace {

// Enough for the texts of a few busy weeks; beyond it the store starts afresh.
constexpr qsizetype kMaximumLines = 4000;

// Widths are compared exactly, so 100 and 100.5 make two entries for the same text.
struct LineKey {
    int fontId = 0;
    double width = 0;
    QString text;

    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.fontId, key.width, key.text);
}

QHash<LineKey, QStaticText>& storedLines() {
    static QHash<LineKey, QStaticText> lines;
    return lines;
}

int idOfFont(const QFont& font) {
    static QHash<QString, int> ids;
    const QString key = font.key();
    auto found = ids.constFind(key);
    if (found == ids.cend()) {
        // The size is read before the insertion: the first font gets 1, the next 2. Entries are
        // never removed, so an id keeps its meaning even after the lines are cleared.
        found = ids.insert(key, int(ids.size()) + 1);
    }
    return *found;
}

}  // namespace

PreparedLines::PreparedLines(const QFont& font) : m_font(font), m_metrics(font), m_fontId(idOfFont(font)) {}

QStaticText PreparedLines::line(const QString& text, double width) const {
    QHash<LineKey, QStaticText>& lines = storedLines();
    const LineKey key{m_fontId, width, text};
    auto found = lines.constFind(key);
    if (found == lines.cend()) {
        if (lines.size() >= kMaximumLines) {
            // Copies already handed out stay valid, because QStaticText shares its data by
            // reference count.
            lines.clear();
        }
        QStaticText line(m_metrics.elidedText(text, Qt::ElideRight, width));
        // Otherwise a text that looks like HTML would be laid out as rich text.
        line.setTextFormat(Qt::PlainText);
        // Prepared with the font that draw() sets; another font on the painter would force a new
        // layout.
        line.prepare(QTransform(), m_font);
        found = lines.insert(key, line);
    }
    return *found;
}

void PreparedLines::draw(QPainter& painter, const QPointF& topLeft, const QString& text, double width) const {
    // Setting a font resolves it for the device again, which costs more than drawing a short line.
    if (painter.font() != m_font) {
        painter.setFont(m_font);
    }
    painter.drawStaticText(topLeft, line(text, width));
}

void PreparedLines::draw(QPainter& painter, const QPointF& topLeft, const QString& text, double width,
                         const LayoutMirror& mirror) const {
    if (painter.font() != m_font) {
        painter.setFont(m_font);
    }
    const QStaticText prepared = line(text, width);
    // Mirrored by the width the cut text really takes, not the width allowed, so a short line
    // still meets the right edge.
    painter.drawStaticText(mirror.topLeft(topLeft, prepared.size().width()), prepared);
}
