#pragma once

#include "models/feed_records.h"

#include <QHash>
#include <QString>

// The display names of the symbols the application suggests, by exact symbol ("^N225", "AAPL"). Names
// given in two languages are in the interface language in effect. Main thread.
[[nodiscard]] const QHash<QString, QString>& stockPresets();

// The name a quote is shown with: a suggested symbol's name in the interface language in effect (the quote
// keeps the one of the language it was fetched in), else the name the quote came with.
[[nodiscard]] QString stockDisplayName(const StockQuote& quote);

// A fresh table in the interface language in effect now (what stockPresets() holds for it).
[[nodiscard]] QHash<QString, QString> buildStockPresets();
