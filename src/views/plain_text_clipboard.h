#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

// Puts a text on the clipboard as plain text, in place of whatever it held.
inline void copyPlainText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
