// Locks and events in the system's shape.
//  - CRITICAL_SECTION and CCriticalSection are recursive: the owning thread may
//    enter again and must leave as often as it entered.
//  - CEvent is an auto-reset or manual-reset event. Events created with the
//    same name share one state inside the process for as long as any holder
//    lives; the first creator's reset mode and initial state hold.
#pragma once

#include "platform/base/WinTypes.h"

#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// Initialize and Delete exist for source compatibility; the section is usable
// from construction on.
WQBASE_API void InitializeCriticalSection(CRITICAL_SECTION* cs);
WQBASE_API void DeleteCriticalSection(CRITICAL_SECTION* cs);
WQBASE_API void EnterCriticalSection(CRITICAL_SECTION* cs);
WQBASE_API void LeaveCriticalSection(CRITICAL_SECTION* cs);
WQBASE_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);

class WQBASE_API CCriticalSection {
public:
    BOOL Lock() { m_mutex.lock(); return TRUE; }
    BOOL Lock(DWORD timeoutMs) { (void)timeoutMs; return Lock(); }   // the class library ignored it too
    BOOL Unlock() { m_mutex.unlock(); return TRUE; }

private:
    friend class CScopeLock;
    std::recursive_mutex m_mutex;
};

// Enters in the constructor and leaves in the destructor.
class WQBASE_API CScopeLock {
public:
    explicit CScopeLock(CRITICAL_SECTION& cs) : m_mutex(cs.mutex) { m_mutex.lock(); }
    explicit CScopeLock(CRITICAL_SECTION* cs) : CScopeLock(*cs) {}
    explicit CScopeLock(CCriticalSection& cs) : m_mutex(cs.m_mutex) { m_mutex.lock(); }
    explicit CScopeLock(CCriticalSection* cs) : CScopeLock(*cs) {}
    CScopeLock(const CScopeLock&) = delete;
    CScopeLock& operator=(const CScopeLock&) = delete;
    ~CScopeLock() { m_mutex.unlock(); }

private:
    std::recursive_mutex& m_mutex;
};

struct EventState;
class CEvent;

// WAIT_OBJECT_0 + index of the first signalled event (or WAIT_OBJECT_0 when
// waitAll and all were signalled at once), WAIT_TIMEOUT, or WAIT_FAILED for an
// empty or null-holding list. Auto-reset events are reset by the wait that
// takes them, and with waitAll only when all are taken together.
WQBASE_API DWORD WaitForMultiple(std::span<CEvent* const> events, bool waitAll = false, DWORD timeoutMs = INFINITE);
WQBASE_API DWORD WaitForMultiple(std::initializer_list<CEvent*> events, bool waitAll = false,
                                 DWORD timeoutMs = INFINITE);

class WQBASE_API CEvent {
public:
    // Argument order as the system's CreateEvent (manual reset, then initial
    // state) -- not the class library's CEvent, whose first argument is the
    // initial state.
    explicit CEvent(BOOL manualReset = FALSE, BOOL initialState = FALSE, const char* name = nullptr);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    ~CEvent();

    BOOL SetEvent();
    BOOL ResetEvent();
    // WAIT_OBJECT_0 when signalled (an auto-reset event is reset again by the
    // wait that took it), WAIT_TIMEOUT when timeoutMs passed; INFINITE waits.
    DWORD Wait(DWORD timeoutMs = INFINITE);
    // True when a named event of this name existed before this object.
    bool AlreadyExisted() const { return m_existed; }

private:
    friend DWORD WaitForMultiple(std::span<CEvent* const> events, bool waitAll, DWORD timeoutMs);
    std::shared_ptr<EventState> m_state;
    bool m_existed = false;
};

