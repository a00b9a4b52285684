#pragma once

#include <QHashFunctions>

#include <optional>

// Hashing of records over all their fields. An absent optional hashes apart from every present value.
class ValueHasher {
public:
    explicit ValueHasher(size_t seed) : m_hash(seed) {}

    template <typename T>
    ValueHasher& add(const T& value) {
        return combine(qHash(value, 0));
    }

    template <typename T>
    ValueHasher& add(const std::optional<T>& value) {
        if (!value) {
            return combine(0x51ed270b);
        }
        combine(1);
        return add(*value);
    }

    [[nodiscard]] size_t result() const { return m_hash; }

private:
    ValueHasher& combine(size_t hash) {
        m_hash ^= hash + 0x9e3779b97f4a7c15ULL + (m_hash << 6) + (m_hash >> 2);
        return *this;
    }

    size_t m_hash;
};
