#include "support/source_tree.h"

QString sourceTreePath(const QString& relative) {
    const QString root = QStringLiteral(DAYMOSAIC_SOURCE_DIR);
    return relative.isEmpty() ? root : root + u'/' + relative;
}
