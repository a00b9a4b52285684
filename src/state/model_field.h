#pragma once

#include <utility>

// One property of a small state object: assigning a different value stores it and announces it through
// the owner's signal for the property's group (the owner's coarse signal follows). An equal value
// announces nothing.
template <typename Owner, typename T>
class ModelField {
public:
    using Signal = void (Owner::*)();

    ModelField(Owner& owner, Signal signal, T initial = T{})
        : m_owner(owner), m_signal(signal), m_value(std::move(initial)) {}
    ModelField(const ModelField&) = delete;
    ModelField& operator=(const ModelField&) = delete;

    [[nodiscard]] const T& value() const { return m_value; }
    operator const T&() const { return m_value; }
    const T* operator->() const { return &m_value; }

    ModelField& operator=(T newValue) {
        if (newValue == m_value) {
            return *this;
        }
        m_value = std::move(newValue);
        m_owner.announce(m_signal);
        return *this;
    }

private:
    Owner& m_owner;
    Signal m_signal;
    T m_value;
};
