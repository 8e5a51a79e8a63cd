// A plain window that records the messages it receives, for the widget tests.
#pragma once

#include "platform/ui/Wnd.h"

#include <vector>

class RecordingWnd : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    // Only these messages are kept (all when empty).
    std::vector<UINT> watched;

    bool CreateTop(int width = 800, int height = 200)
    {
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, width, height), nullptr, 0) != FALSE;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (UINT w : watched)
            if (w == message)
                received.push_back({message, wParam, lParam});
        if (message == WM_CLOSE)
            return 0;   // recorded, not acted on
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
