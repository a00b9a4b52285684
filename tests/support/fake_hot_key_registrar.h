#pragma once

#include "platform/hot_key_registrar.h"

#include <QList>

#include <functional>
#include <utility>

// A display for the hot key: it answers grabs as a test tells it to, counts what is held, and delivers a
// press only while the combination is held, as a real display does.
class FakeHotKeyRegistrar final : public HotKeyRegistrar {
public:
    Grab::Outcome nextOutcome = Grab::Outcome::grabbed;
    QString detail;
    int grabs = 0;
    int releases = 0;
    QList<std::pair<quint32, quint32>> grabbedKeys;
    std::function<void(quint32 keyCode, quint32 modifiers)> onGrab;

    Grab grab(quint32 keyCode, quint32 modifiers) override {
        release();
        ++grabs;
        grabbedKeys.append({keyCode, modifiers});
        if (onGrab) {
            onGrab(keyCode, modifiers);
        }
        m_held = nextOutcome == Grab::Outcome::grabbed;
        return {nextOutcome, m_held ? QString() : detail};
    }
    void release() override {
        if (m_held) {
            ++releases;
            m_held = false;
        }
    }

    [[nodiscard]] bool isHeld() const { return m_held; }
    // The user presses the combination: delivered only while it is held.
    void press(quint32 time = 1000) {
        if (m_held) {
            Q_EMIT pressed(time);
        }
    }

private:
    bool m_held = false;
};
