#pragma once

#include "logic/auto_background.h"

#include <QRandomGenerator>

#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

// Answers scripted numbers in order (each must be below its bound), then, when seeded, numbers from the
// seed; records every bound it was asked for.
class ScriptedRandom final : public RandomSource {
public:
    // After the scripted answers, numbers from this seed.
    struct Seed {
        quint32 value;
    };

    ScriptedRandom(std::initializer_list<int> answers = {}) : m_answers(answers) {}
    explicit ScriptedRandom(Seed seed) : m_seeded(seed.value), m_hasSeed(true) {}

    int below(int bound) override {
        bounds.push_back(bound);
        if (m_answers.empty()) {
            EXPECT_TRUE(m_hasSeed) << "an unscripted choice below " << bound;
            return m_hasSeed ? static_cast<int>(m_seeded.bounded(bound)) : 0;
        }
        const int answer = m_answers.front();
        m_answers.pop_front();
        EXPECT_LT(answer, bound);
        return answer % bound;
    }
    void script(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }

    std::vector<int> bounds;

private:
    std::deque<int> m_answers;
    QRandomGenerator m_seeded;
    bool m_hasSeed = false;
};
