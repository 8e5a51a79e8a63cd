// Waiting for the account page to settle: every request it sent answered and
// the reply handled on the interface thread.
#pragma once

#include "replay/WndUserPageMain.h"
#include "tests/platform/ui/UiTestSupport.h"

inline bool AccountPageSettled(CWndUserPageMain& page)
{
    return uitest::PumpUntil([&] {
        bool none = false;
        {
            CScopeLock requests(page.m_requestLock);
            none = page.m_requests.empty();
        }
        // A reply already taken off the list is read to its end and its
        // message handled (which may send the next requests).
        { CScopeLock reading(page.m_replyLock); }
        uitest::Pump();
        CScopeLock requests(page.m_requestLock);
        return none && page.m_requests.empty();
    });
}
