#pragma once

#include "foundation/persisted.h"

#include <utility>

class AppState;

// Which views a change concerns; each group has its own signal on AppState besides the coarse one.
enum class StateGroup {
    accounts,
    calendars,
    events,
    reminders,
    navigation,
    requests,
    search,
    import,
    feeds,
    appearance,
    zoom,
    status,
    settings,
};

// Announces a change before it happens and tells the views which group changed after it.
class ChangeNotifier {
public:
    virtual ~ChangeNotifier() = default;
    virtual void willChange() = 0;
    virtual void didChange(StateGroup group) = 0;
};

// A published property: assigning it announces the change, stores the value and tells the views.
template <typename T>
class Published {
public:
    Published(ChangeNotifier& owner, StateGroup group, T initial = T{})
        : m_owner(owner), m_group(group), m_value(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    [[nodiscard]] const T& value() const { return m_value; }
    operator const T&() const { return m_value; }
    const T* operator->() const { return &m_value; }

    Published& operator=(T newValue) {
        m_owner.willChange();
        m_value = std::move(newValue);
        ++m_revision;
        m_owner.didChange(m_group);
        return *this;
    }

    // Changes the value in place as one change.
    template <typename Change>
    void modify(Change&& change) {
        m_owner.willChange();
        std::forward<Change>(change)(m_value);
        ++m_revision;
        m_owner.didChange(m_group);
    }

    // How often the value was set: a change made meanwhile, also one that set the same value, shows as
    // a different count.
    [[nodiscard]] quint64 revision() const { return m_revision; }

private:
    ChangeNotifier& m_owner;
    StateGroup m_group;
    T m_value;
    quint64 m_revision = 0;
};

// A persisted setting of the state object: assigning it announces the change, stores and saves the
// value, runs its hook with the previous value, then tells the views.
template <PreferenceValue T, typename Owner>
class Setting {
public:
    Setting(Owner& owner, StateGroup group, Persisted<T, Owner> cell)
        : m_owner(owner), m_group(group), m_cell(std::move(cell)) {}
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    [[nodiscard]] const T& value() const { return m_cell.value(); }
    operator const T&() const { return m_cell.value(); }
    const T* operator->() const { return &m_cell.value(); }
    [[nodiscard]] const QString& key() const { return m_cell.key(); }
    [[nodiscard]] bool hasChangeHook() const { return m_cell.hasChangeHook(); }

    Setting& operator=(T newValue) {
        m_cell.assign(std::move(newValue), m_owner);
        static_cast<ChangeNotifier&>(m_owner).didChange(m_group);
        return *this;
    }

private:
    Owner& m_owner;
    StateGroup m_group;
    Persisted<T, Owner> m_cell;
};
