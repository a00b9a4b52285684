#include "views/time_grid/block_title_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

QStringList blockTitleLines(const QString& title, const QFont& font, double width, int maximumLines) {
    QStringList lines;
    if (title.isEmpty() || maximumLines < 1) {
        return lines;
    }
    const QFontMetricsF metrics(font);
    QTextLayout layout(title, font);
    QTextOption option;
    // Not "or anywhere": a narrow column would cut every word into letters ("Budg", "et", "revi", "ew").
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            lines.append(metrics.elidedText(title.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(metrics.elidedText(title.mid(line.textStart(), line.textLength()).trimmed(),
                                        Qt::ElideRight, width));
    }
    layout.endLayout();
    return lines;
}
