#pragma once

#include "foundation/text_chooser.h"

#include <QString>

#include <map>

// A value made of chosen texts (a catalogue of names), made once for each interface language and then kept
// for the process: a caller that asks after a change of language gets the texts of that language, and
// what an earlier caller holds stays valid. Main thread only, as the chooser.
template <typename Value>
class PerLanguage {
public:
    explicit PerLanguage(Value (*make)()) : m_make(make) {}

    [[nodiscard]] const Value& current() {
        const QString language = chosenLanguage();
        auto made = m_made.find(language);
        if (made == m_made.end()) {
            made = m_made.emplace(language, m_make()).first;
        }
        return made->second;
    }

private:
    Value (*m_make)();
    std::map<QString, Value> m_made;
};
