#pragma once

#include <QByteArray>
#include <QString>

// The plain text of an RTF document: paragraphs and line breaks as line feeds, tabs kept, a table row
// as one line with its cells joined by a tab. Text in the fonts' code pages (\fcharset, \ansicpg) and
// Unicode escapes (\uN with its \ucN fallback) is decoded; font, colour and style tables, pictures,
// objects, headers, footers and ignorable destinations ({\*\...}) are left out, the shown result of a
// field is kept. Never fails: what cannot be read is skipped. Any thread.
[[nodiscard]] QString rtfPlainText(const QByteArray& rtf);
