#include "services/global_hot_key.h"

#include "platform/hot_key_registrar.h"

#include <QPointer>

GlobalHotKey::GlobalHotKey(std::unique_ptr<HotKeyRegistrar> registrar, QObject* parent)
    : QObject(parent), m_registrar(std::move(registrar)) {
    connect(m_registrar.get(), &HotKeyRegistrar::pressed, this, &GlobalHotKey::onRegistrarPressed);
}

GlobalHotKey::~GlobalHotKey() {
    unregister();
}

void GlobalHotKey::registerHotKey(int keyCode, int modifiers) {
    unregister();
    ++m_registration;
    const HotKeyRegistrar::Grab grab = m_registrar->grab(quint32(keyCode), quint32(modifiers));
    switch (grab.outcome) {
        case HotKeyRegistrar::Grab::Outcome::grabbed:
            m_status = HotKeyStatus::registered;
            break;
        case HotKeyRegistrar::Grab::Outcome::refused:
            m_status = HotKeyStatus::refused;
            m_failureReason = grab.detail;
            break;
        case HotKeyRegistrar::Grab::Outcome::unavailable:
            m_status = HotKeyStatus::unavailable;
            m_failureReason = grab.detail;
            break;
    }
}

void GlobalHotKey::unregister() {
    if (m_status == HotKeyStatus::registered) {
        m_registrar->release();
    }
    m_status = HotKeyStatus::off;
    m_failureReason.clear();
    ++m_registration;
}

void GlobalHotKey::onRegistrarPressed(quint32 time) {
    if (m_status != HotKeyStatus::registered) {
        return;
    }
    m_lastPressTime = time;
    const quint64 registration = m_registration;
    QMetaObject::invokeMethod(
        this,
        [this, registration] {
            if (registration == m_registration && onPressed) {
                onPressed();
            }
        },
        Qt::QueuedConnection);
}
