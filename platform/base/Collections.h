// The class library's collection templates: CArray (a growable array) and CMap (a hash map walked with POSITION cursors).
// Out-of-range indexes never crash: reads give a default value, writes and
// removals are ignored. CMap walks in insertion order.
#pragma once

#include "platform/base/WinTypes.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// CArray keeps its items in a std::vector and routes every index check through InRange, so bad
// indexes read a freshly reset default value and bad writes or removals do nothing. CMap pairs an
// unordered_map from key to node with a doubly linked list of heap nodes. The list owns the nodes
// and gives the insertion order that POSITION walks follow, while the map only finds them. Every
// insertion goes through operator[], which appends at the tail, and every removal unlinks and
// deletes the node along with dropping its map entry, so the two stay in step.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // growBy is accepted for source compatibility; the vector grows by itself.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        (void)growBy;
        // A negative size empties the array instead of throwing; growing fills the new slots with
        // TYPE{}.
        m_items.resize(static_cast<std::size_t>(std::max<INT_PTR>(newSize, 0)));
    }

    const TYPE& GetAt(INT_PTR index) const { return InRange(index) ? m_items[index] : Fallback(); }
    // The non-const form also hands out the fallback object, so a write through an out-of-range
    // index lands in a scratch value and is lost at the next out-of-range access.
    TYPE& GetAt(INT_PTR index) { return InRange(index) ? m_items[index] : Fallback(); }
    void SetAt(INT_PTR index, ARG_TYPE value)
    {
        if (InRange(index))
            m_items[index] = value;
    }
    // Grows the array when index is past the end, like the class library.
    void SetAtGrow(INT_PTR index, ARG_TYPE value)
    {
        if (index < 0)
            return;
        // Example: with 2 items, SetAtGrow(5, v) resizes to 6, leaves indexes 2 to 4 as TYPE{} and
        // stores v at 5.
        if (index >= GetSize())
            SetSize(index + 1);
        m_items[index] = value;
    }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return GetAt(index); }

    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }

    INT_PTR Add(ARG_TYPE value)
    {
        m_items.push_back(value);
        // The new item's index, which equals the size before the push.
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& other)
    {
        INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        // Index of the first appended item; when other is empty this is the current size and
        // nothing changes.
        return first;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }

    // An index past the end grows the array first, like the class library.
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1)
    {
        if (index < 0 || count <= 0)
            return;
        // Example: with 2 items, InsertAt(4, v) first pads to 4 items with TYPE{}, then inserts at
        // 4, giving 5.
        if (index > GetSize())
            SetSize(index);
        m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), value);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (!InRange(index) || count <= 0)
            return;
        // The count is clamped to the end: with 5 items, RemoveAt(3, 10) erases only indexes 3 and
        // 4.
        INT_PTR last = std::min(index + count, GetSize());
        m_items.erase(m_items.begin() + index, m_items.begin() + last);
    }
    void RemoveAll() { m_items.clear(); }

    // Range-for support.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    bool InRange(INT_PTR index) const { return index >= 0 && index < GetSize(); }
    static TYPE& Fallback()
    {
        // There is one scratch object per thread, reset on every call, so the returned reference
        // stays valid but never keeps a value from one fallback to the next; TYPE must be
        // default-constructible and assignable.
        static thread_local TYPE dummy{};
        dummy = TYPE{};
        return dummy;
    }

    std::vector<TYPE> m_items;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    CMap() = default;
    CMap(const CMap& other) { CopyFrom(other); }
    CMap& operator=(const CMap& other)
    {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_index.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_index.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        // ARG_KEY is converted because the index is keyed by KEY, which needs std::hash and
        // equality.
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        value = it->second->value;
        return TRUE;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    // Inserts a default value when the key is missing.
    VALUE& operator[](ARG_KEY key)
    {
        KEY k(key);
        auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second->value;
        // A new node links after the current tail so walks follow insertion order; an existing key
        // keeps its place even when its value is replaced.
        Node* node = new Node{k, VALUE{}, m_tail, nullptr};
        (m_tail ? m_tail->next : m_head) = node;
        m_tail = node;
        m_index.emplace(std::move(k), node);
        return node->value;
    }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // Unlink deletes the node first; the map iterator can still be erased because only the
        // pointer it holds is no longer used.
        Unlink(it->second);
        m_index.erase(it);
        return TRUE;
    }
    void RemoveAll()
    {
        for (Node* n = m_head; n;) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        // Both ends and the index are reset so the map can be filled again after clearing.
        m_head = m_tail = nullptr;
        m_index.clear();
    }

    // Walk: POSITION p = map.GetStartPosition(); while (p) map.GetNextAssoc(p, k, v);
    // Removing the entry just returned is safe during a walk.
    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_head); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        const Node* node = reinterpret_cast<const Node*>(pos);
        if (!node)
            return;
        key = node->key;
        value = node->value;
        // The cursor moves on before returning, so after the last entry pos becomes null and the
        // caller's while loop stops.
        pos = reinterpret_cast<POSITION>(node->next);
    }

private:
    struct Node {
        KEY key;
        VALUE value;
        Node* prev;
        Node* next;
    };

    void Unlink(Node* node)
    {
        (node->prev ? node->prev->next : m_head) = node->next;
        (node->next ? node->next->prev : m_tail) = node->prev;
        delete node;
    }
    void CopyFrom(const CMap& other)
    {
        for (const Node* n = other.m_head; n; n = n->next)
            (*this)[n->key] = n->value;
    }

    std::unordered_map<KEY, Node*> m_index;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};
