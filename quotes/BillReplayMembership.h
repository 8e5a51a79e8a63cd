// A quote window's place in the bill replay manager's listener set. It joins
// the bill replay installed when the window comes up and leaves that same one
// when the window goes, whether or not one is still installed by then; going
// out of scope leaves too, so a window deleted while it is still up is never
// told of a bill after it is gone.
#pragma once

#include "include/IBillReplay.h"
#include "include/InstalledService.h"

class BillReplayMembership {
public:
    explicit BillReplayMembership(IOrderBackPlayNotify* listener) : m_listener(listener) {}
    ~BillReplayMembership() { Leave(); }
    BillReplayMembership(const BillReplayMembership&) = delete;
    BillReplayMembership& operator=(const BillReplayMembership&) = delete;

    // Joins the installed bill replay, if any and not joined yet.
    void Join()
    {
        if (m_joined)
            return;
        m_joined = InstalledService<IBillReplay>::Get();
        if (m_joined)
            m_joined->AddListener(m_listener);
    }
    // Leaves the bill replay it joined.
    void Leave()
    {
        if (m_joined)
            m_joined->RemoveListener(m_listener);
        m_joined = nullptr;
    }

private:
    IOrderBackPlayNotify* m_listener;
    IBillReplay* m_joined = nullptr;
};
