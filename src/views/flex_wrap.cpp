#include "views/flex_wrap.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace {

constexpr int kWrapSpacing = 6;
constexpr int kMinimumColumnWidth = 10;

}  // namespace

FlexWrap::FlexWrap(const QList<QWidget*>& cells, QWidget* parent) : QWidget(parent), m_cells(cells) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kWrapSpacing);
    grid->setVerticalSpacing(kWrapSpacing);
    for (int column = 0; column < kColumns; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, kMinimumColumnWidth);
    }
    for (qsizetype index = 0; index < cells.size(); ++index) {
        // The holder ignores the cell's width, so that every column gets a third of the room however
        // wide its cells are; the cell keeps its own width at the holder's leading edge.
        auto* holder = new QWidget(this);
        holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(cells[index]);
        row->addStretch(1);
        grid->addWidget(holder, int(index / kColumns), int(index % kColumns));
    }
}
