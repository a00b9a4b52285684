#pragma once

#include <QString>

#include <unicode/locid.h>

// Dates and numbers on screen are written with Latin digits in every language: the interface's other
// numbers come from the text chooser, which writes Latin digits, and one screen should not mix two sets
// (Arabic would otherwise show Arabic-Indic digits in dates beside Latin ones in texts). Names of months
// and weekdays, separators and the order of fields stay the language's own.

// The ICU locale of an interface language code ("ja", "zh-Hans", "ar") with the "latn" numbering system.
[[nodiscard]] icu::Locale icuLocaleOf(const QString& code);

// The text with every decimal digit written as a Latin one, and the Arabic decimal and thousands signs as
// "." and "," (what the language writes with Latin digits): for numbers that Qt's locales format.
[[nodiscard]] QString withLatinDigits(QString text);
