// The lock helpers of every subsystem: a scope-bound holder that enters a
// critical section in its constructor and leaves it in its destructor.
#pragma once

#include "platform/base/Sync.h"

class CLockHolder;

void DeleteCriticalSectionThunk(CRITICAL_SECTION* section);
void LeaveCriticalSectionThunk(CLockHolder* holder);

class CLockHolder {
public:
    explicit CLockHolder(CRITICAL_SECTION* section) : m_section(section) { EnterCriticalSection(section); }
    ~CLockHolder() { LeaveCriticalSectionThunk(this); }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;
    CRITICAL_SECTION* Section() const { return m_section; }

private:
    CRITICAL_SECTION* m_section;
};
