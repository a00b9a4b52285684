#pragma once

#include "logic/auto_background.h"

#include <QRandomGenerator>

#include <deque>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

// Answers scripted numbers in order (each must be below its bound), then, when seeded, numbers from the
// seed; records every bound it was asked for.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::initializer_list<int> answers = {}, std::optional<quint32> seed = std::nullopt)
        : m_answers(answers), m_seeded(seed.value_or(0)), m_hasSeed(seed.has_value()) {}

    int below(int bound) override {
        bounds.push_back(bound);
        if (m_answers.empty()) {
            EXPECT_TRUE(m_hasSeed) << "an unscripted choice below " << bound;
            return m_hasSeed ? static_cast<int>(m_seeded.bounded(bound)) : 0;
        }
        const int answer = m_answers.front();
        m_answers.pop_front();
        EXPECT_LT(answer, bound);
        return answer;
    }
    void script(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }

    std::vector<int> bounds;

private:
    std::deque<int> m_answers;
    QRandomGenerator m_seeded;
    bool m_hasSeed;
};
