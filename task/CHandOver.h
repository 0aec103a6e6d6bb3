#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Results that a task finds piece by piece (rows of a walk, counts of a pass, rows of the
// overview), handed from its workers to the thread that shows them. The workers put, the
// window takes whatever has come, in the order it was put. A function set with SetReadyFn
// learns when something arrives in an empty hand-over, so that the window need not look for
// nothing.
template <class T> class CHandOver {
public:
    // Called on the putting thread when something was put into an empty hand-over (once until
    // the next Take). It runs under the hand-over's lock, so that no call comes after
    // SetReadyFn({}) has returned; it must not call the hand-over.
    void SetReadyFn(std::function<void()> fn) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_fnReady = std::move(fn);
    }

    void Put(T item) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(std::move(item));
        Announce();
    }
    // Moves every element of `items` over; `items` is left empty.
    void PutAll(std::vector<T>& items) {
        if (items.empty())
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_items.empty())
            m_items.swap(items);
        else
            for (T& item : items)
                m_items.push_back(std::move(item));
        items.clear();
        Announce();
    }

    // Appends what has come since the last call to `items`; answers whether anything came.
    bool Take(std::vector<T>& items) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bAnnounced = false;
        if (m_items.empty())
            return false;
        if (items.empty())
            items.swap(m_items);
        else
            for (T& item : m_items)
                items.push_back(std::move(item));
        m_items.clear();
        return true;
    }

    [[nodiscard]] size_t Waiting() const {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_items.size();
    }

private:
    // Calls the ready function once per arrival after a Take; m_lock held.
    void Announce() {
        if (m_bAnnounced || !m_fnReady)
            return;
        m_bAnnounced = true;
        m_fnReady();
    }

    mutable std::mutex m_lock;
    std::vector<T> m_items;
    std::function<void()> m_fnReady;
    bool m_bAnnounced = false;
};
