/*
 * Recolours a button through its palette, choosing white or black text by the higher contrast
 * ratio against the tint; white wins a tie.
 */
#include "views/style/prominent_button.h"

#include "logic/app_theme.h"

#include <QPalette>
#include <QPushButton>

void makeProminent(QPushButton* button, const QColor& tint) {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, tint);
    palette.setColor(
        QPalette::ButtonText,
        AppTheme::contrastRatio(tint, white) >= AppTheme::contrastRatio(tint, black) ? white : black);
    button->setPalette(palette);
}
