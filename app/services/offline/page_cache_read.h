#pragma once

// What a page cache read gives: the snapshot, or why there is none. Screens test it like an
// optional (no snapshot: show what they have); `problem()` tells why for the debug console.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace ostrel {

enum class CacheMiss {
    NotStored,         // nothing (or an empty text) under the key
    Unreadable,        // not JSON, or not a JSON object
    OtherAccount,      // written by another account
    Malformed,         // a required list is missing or not a list
    UnreadableRecord,  // a cached record does not convert (named in problem())
};

template <typename T>
class CacheRead {
public:
    static CacheRead found(T value) {
        CacheRead read;
        read.m_value.emplace(std::move(value));
        return read;
    }
    static CacheRead missing(CacheMiss miss, std::string problem) {
        CacheRead read;
        read.m_miss = miss;
        read.m_problem = std::move(problem);
        return read;
    }

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    const T& value() const {
        if (!m_value)
            throw std::logic_error("no cached snapshot: " + m_problem);
        return *m_value;
    }

    // Why there is no snapshot; meaningless when one was found.
    CacheMiss miss() const { return m_miss; }
    const std::string& problem() const { return m_problem; }

    // The same miss for another kind of result.
    template <typename U>
    CacheRead<U> as() const {
        return CacheRead<U>::missing(m_miss, m_problem);
    }

private:
    CacheRead() = default;
    std::optional<T> m_value;
    CacheMiss m_miss = CacheMiss::NotStored;
    std::string m_problem;
};

}  // namespace ostrel
