#pragma once

#include <QHash>
#include <QString>

// The display names of the symbols the application suggests, by exact symbol ("^N225", "AAPL"). Names
// given in two languages are chosen in the interface language of the moment the table is first read,
// so a later change of language shows only after a restart. Main thread.
[[nodiscard]] const QHash<QString, QString>& stockPresets();

// A fresh table in the interface language in effect now (what stockPresets() holds once built).
[[nodiscard]] QHash<QString, QString> buildStockPresets();
