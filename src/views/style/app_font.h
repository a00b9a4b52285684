#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <optional>

// One selectable font family of the appearance settings.
struct FontFamily {
    QString id;
    QString name;
    QString note;

    bool operator==(const FontFamily&) const = default;
};

// Every text of the application is set in a font made here, so that the chosen family changes the
// whole interface at once. The point size passed in is final: callers multiply their base size by
// the text scale of their view style; nothing here scales again.
namespace AppFont {

// The six families in the order the settings show them; texts are chosen on first use.
[[nodiscard]] const QList<FontFamily>& families();

// The family used when a call names none. Read from the stored "fontFamilyId" on first use
// ("system" when absent), afterwards set by the setting's change hook.
[[nodiscard]] QString currentFamilyId();
void setCurrentFamilyId(const QString& familyId);

// The installed family a request is set in: the family's face, or the system face
// when that face is not installed. Unknown ids (other capitals, other versions) mean "system".
[[nodiscard]] QString faceFamily(const std::optional<QString>& familyId);

// `familyId` absent means currentFamilyId(). The system and rounded families keep the requested
// weight; the others know a regular and a bold face, bold from semibold upwards.
[[nodiscard]] QFont font(const std::optional<QString>& familyId, qreal pointSize,
                         QFont::Weight weight = QFont::Normal);
[[nodiscard]] QFont font(qreal pointSize, QFont::Weight weight = QFont::Normal);

// The same font sized in device-independent pixels (rounded to whole pixels), for painted views whose
// layout is measured in the same units as their texts: a title line 14 high holds an 11 font.
[[nodiscard]] QFont pixelFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Tests: forget the current family, so the next read takes it from the store again.
void resetCurrentFamilyIdForTesting();

}  // namespace AppFont
