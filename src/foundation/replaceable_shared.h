#pragma once

#include <atomic>

// The process-wide instance of a service interface: a default object made on first use, which tests
// (or the application entry) can replace. set() does not take ownership; nullptr restores the default.
template <typename Interface, typename Default>
class ReplaceableShared {
public:
    static Interface& get() {
        if (Interface* replaced = s_replacement.load()) {
            return *replaced;
        }
        static Default fallback;
        return fallback;
    }
    static void set(Interface* replacement) { s_replacement.store(replacement); }

private:
    static inline std::atomic<Interface*> s_replacement{nullptr};
};
