#include "logic/language_completeness.h"

#include "foundation/text_chooser.h"

#include <cmath>

namespace {

bool isComplete(double coverage) {
    return coverage >= 1.0;
}

}  // namespace

int coveragePercent(double coverage) {
    // The share is a ratio of counts: 29 of 100 is 0.29, whose product with 100 falls just short of 29.
    constexpr double kRepresentationError = 1e-9;
    return static_cast<int>(std::trunc(coverage * 100 + kRepresentationError));
}

QString languageOptionLabel(const QString& name, double coverage) {
    if (isComplete(coverage)) {
        return name;
    }
    return name + QStringLiteral("（") + QString::number(coveragePercent(coverage)) + QStringLiteral("%）");
}

QString completenessText(double coverage) {
    if (isComplete(coverage)) {
        return L(QStringLiteral("完成"), QStringLiteral("Complete"));
    }
    return QString::number(coveragePercent(coverage)) + QLatin1Char('%');
}
