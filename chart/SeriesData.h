// The records of one series (bars or indicator values): a growable array with
// an all-zero default record, so that every index lookup is safe. The records
// are the series' own copy, or a list it shares with whoever computes them.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

template <class T>
class CSeriesData {
public:
    CSeriesData() { std::memset(static_cast<void*>(&m_default), 0, sizeof(T)); }
    virtual ~CSeriesData() = default;

    // The default record when empty; the last record for an index at or past
    // the end (a negative index, taken as unsigned, is past the end too).
    const T& GetItem(int index) const
    {
        const std::vector<T>& items = Held();
        if (items.empty())
            return m_default;
        if (static_cast<unsigned>(index) >= items.size())
            return items.back();
        return items[static_cast<size_t>(index)];
    }

    // Merges the caller's records: a shorter list or reset replaces
    // everything; the same count refreshes the last record; a longer list
    // refreshes the previously last record and appends the rest.
    void SetData(const T* src, int count, int decimals, bool reset)
    {
        m_decimals = decimals;
        if (m_shared) {
            m_shared.reset();
            m_items.clear();
        }
        if (count < 1 || !src) {
            m_items.clear();
            m_replaced = 0;
            return;
        }
        size_t n = static_cast<size_t>(count);
        if (m_items.size() > n || reset)
            m_items.clear();
        if (m_items.empty()) {
            m_items.assign(src, src + n);
            m_replaced = 1;
            return;
        }
        if (m_items.size() == n) {
            m_items[n - 1] = src[n - 1];
            m_replaced = 0;
            return;
        }
        size_t old = m_items.size();
        m_items.resize(n);
        for (size_t i = old - 1; i < n; ++i)
            m_items[i] = src[i];
        m_replaced = 0;
    }

    // Reads the records in place from items, which the caller changes only on
    // this series' thread and between reads; until SetData copies again.
    // Every record may differ from what was read before.
    void Share(std::shared_ptr<const std::vector<T>> items, int decimals)
    {
        m_decimals = decimals;
        m_items.clear();
        m_items.shrink_to_fit();
        m_shared = std::move(items);
        m_replaced = 1;
    }

    int Count() const { return static_cast<int>(Held().size()); }
    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals) { m_decimals = decimals; }
    int Replaced() const { return m_replaced; }
    const T* Items() const { return Held().data(); }

private:
    const std::vector<T>& Held() const { return m_shared ? *m_shared : m_items; }

    std::vector<T> m_items;
    std::shared_ptr<const std::vector<T>> m_shared;
    T m_default;
    int m_decimals = 0;
    int m_replaced = 0;
};
