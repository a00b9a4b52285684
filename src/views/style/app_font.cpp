#include "views/style/app_font.h"

#include "foundation/per_language.h"
#include "foundation/text_chooser.h"
#include "platform/preferences_store.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

const QString kFamilyKey = QStringLiteral("fontFamilyId");
const QString kSystemFamilyId = QStringLiteral("system");

// Debian faces standing in for the desktop faces the families were designed around.
const QString kSystemFace = QStringLiteral("Noto Sans CJK JP");
const QString kRoundedFace = QStringLiteral("MotoyaLMaru");
const QString kMinchoFace = QStringLiteral("IPAexMincho");
const QString kKleeFace = QStringLiteral("Klee One");

// How one family sets a regular and a bold request.
struct FaceRule {
    QString id;
    QString face;
    bool keepsRequestedWeight;
    QFont::Weight regularWeight;
    QFont::Weight boldWeight;
};

const QList<FaceRule>& faceRules() {
    // Klee One has a SemiBold face; IPAex Mincho and Motoya L Maruberi have one weight only, so
    // their bold is the emboldened regular face.
    static const QList<FaceRule> rules = {
        {kSystemFamilyId, kSystemFace, true, QFont::Normal, QFont::Normal},
        {QStringLiteral("rounded"), kRoundedFace, true, QFont::Normal, QFont::Normal},
        {QStringLiteral("mincho"), kMinchoFace, false, QFont::Normal, QFont::Bold},
        {QStringLiteral("tsukushi"), kRoundedFace, false, QFont::Normal, QFont::Bold},
        {QStringLiteral("klee"), kKleeFace, false, QFont::Normal, QFont::DemiBold},
        {QStringLiteral("yukyo"), kKleeFace, false, QFont::Normal, QFont::DemiBold},
    };
    return rules;
}

const FaceRule& ruleFor(const QString& familyId) {
    const QList<FaceRule>& rules = faceRules();
    for (const FaceRule& rule : rules) {
        if (rule.id == familyId) {
            return rule;
        }
    }
    return rules.first();
}

bool isBoldRequest(QFont::Weight weight) {
    return weight >= QFont::DemiBold;
}

QMutex g_fontMutex;
std::optional<QString> g_currentFamilyId;

// Font files do not come and go while the application runs; asking the database once per family
// keeps font creation cheap in paint code.
bool isInstalled(const QString& family) {
    static QHash<QString, bool> known;
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    auto found = known.constFind(family);
    if (found == known.cend()) {
        found = known.insert(family, QFontDatabase::families().contains(family));
    }
    return *found;
}

}  // namespace

namespace AppFont {

namespace {

QList<FontFamily> makeFamilies() {
    return {
        {kSystemFamilyId, L(QStringLiteral("モダン"), QStringLiteral("Modern")),
         L(QStringLiteral("Noto Sans CJK・端正で読みやすい"),
           QStringLiteral("Noto Sans CJK. Clean and easy to read."))},
        {QStringLiteral("rounded"), L(QStringLiteral("丸ゴシック"), QStringLiteral("Rounded")),
         L(QStringLiteral("モトヤLマルベリ・やさしい印象"),
           QStringLiteral("Motoya L Maruberi. Soft and friendly."))},
        {QStringLiteral("mincho"), L(QStringLiteral("明朝"), QStringLiteral("Serif")),
         L(QStringLiteral("IPAex明朝・上品で美しい"), QStringLiteral("IPAex Mincho. Elegant and refined."))},
        {QStringLiteral("tsukushi"), L(QStringLiteral("筑紫丸ゴシック"), QStringLiteral("Tsukushi Rounded")),
         L(QStringLiteral("やわらかく温かい丸ゴシック"), QStringLiteral("A warm, gentle rounded face."))},
        {QStringLiteral("klee"), L(QStringLiteral("クレー（楷書）"), QStringLiteral("Klee")),
         L(QStringLiteral("手書き楷書風・優雅"), QStringLiteral("Handwritten brush style. Graceful."))},
        {QStringLiteral("yukyo"), L(QStringLiteral("教科書体"), QStringLiteral("Textbook")),
         L(QStringLiteral("クレー One・端正な手書き調"),
           QStringLiteral("Klee One. Neat handwriting style."))},
    };
}

}  // namespace

const QList<FontFamily>& families() {
    static PerLanguage<QList<FontFamily>> list(makeFamilies);
    return list.current();
}

QString currentFamilyId() {
    QMutexLocker locker(&g_fontMutex);
    if (!g_currentFamilyId) {
        const auto stored = PreferencesStore::shared().value(kFamilyKey);
        g_currentFamilyId =
            stored && stored->typeId() == QMetaType::QString ? stored->toString() : kSystemFamilyId;
    }
    return *g_currentFamilyId;
}

void setCurrentFamilyId(const QString& familyId) {
    QMutexLocker locker(&g_fontMutex);
    g_currentFamilyId = familyId;
}

void resetCurrentFamilyIdForTesting() {
    QMutexLocker locker(&g_fontMutex);
    g_currentFamilyId.reset();
}

QString faceFamily(const std::optional<QString>& familyId) {
    const FaceRule& rule = ruleFor(familyId.value_or(currentFamilyId()));
    if (isInstalled(rule.face)) {
        return rule.face;
    }
    return isInstalled(kSystemFace) ? kSystemFace : QFont().family();
}

QFont font(const std::optional<QString>& familyId, qreal pointSize, QFont::Weight weight) {
    const FaceRule& rule = ruleFor(familyId.value_or(currentFamilyId()));
    const QString face = faceFamily(rule.id);
    QFont result;
    // Glyphs the chosen face lacks come from the system face rather than from whatever fontconfig picks.
    result.setFamilies(face == kSystemFace ? QStringList{face} : QStringList{face, kSystemFace});
    result.setPointSizeF(pointSize);
    if (rule.keepsRequestedWeight) {
        result.setWeight(weight);
    } else {
        result.setWeight(isBoldRequest(weight) ? rule.boldWeight : rule.regularWeight);
    }
    return result;
}

QFont font(qreal pointSize, QFont::Weight weight) {
    return font(std::nullopt, pointSize, weight);
}

QFont pixelFont(qreal pixelSize, QFont::Weight weight) {
    QFont result = font(std::nullopt, pixelSize, weight);
    result.setPixelSize(std::max(1, qRound(pixelSize)));
    return result;
}

}  // namespace AppFont
