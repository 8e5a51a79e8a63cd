// The contexts that draw into a window's pixels.
#include "platform/ui/Messaging.h"
#include "platform/ui/WndCore.h"

CPaintDC::CPaintDC(CWnd* wnd) : m_wnd(wnd)
{
    WndCore* core = wnd ? wnd->Core() : nullptr;
    if (core && core->inPaint && !core->beganPaint) {
        core->beganPaint = true;
        core->paintDc.owner = this;
        AttachData(&core->paintDc, false);
        QRect box = core->paintDc.systemClip ? core->paintDc.systemClip->boundingRect() : core->ClientRect();
        m_ps.rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
        m_ps.fErase = FALSE;
        if (core->eraseNeeded) {
            core->eraseNeeded = false;
            m_ps.fErase = !CallWindowProcOf(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC), 0);
        }
        return;
    }
    // Outside a paint message the update region is empty: nothing shows.
    auto* d = new DcData;
    if (core && !core->native) {
        core->EnsureSurface();
        core->CatchUp();
        core->WhitenBlank(QRegion(core->ClientRect()));
        d->SetSurface(core->surface);
    }
    d->systemClip = QRegion();
    AttachData(d, true);
}

CPaintDC::~CPaintDC()
{
    WndCore* core = m_wnd ? m_wnd->Core() : nullptr;
    if (core && Data() == &core->paintDc)
        core->paintDc.owner = nullptr;
}

CClientDC::CClientDC(CWnd* wnd)
{
    WndCore* core = wnd ? wnd->Core() : nullptr;
    auto* d = new DcData;
    if (core && !core->native) {
        core->EnsureSurface();
        // Drawing lands on the window's own pixels: what went straight to
        // the screen is painted into them first.
        core->CatchUp();
        core->WhitenBlank(QRegion(core->ClientRect()));
        d->SetSurface(core->surface);
        m_hWnd = wnd->m_hWnd;
    }
    AttachData(d, true);
}

CClientDC::~CClientDC()
{
    // What was drawn shows at the next screen update, without a paint message.
    if (WndCore* core = WndCore::Find(m_hWnd); core && core->widget)
        core->widget->update();
    if (Data())
        Data()->ReleaseSurface();
}

HDC GetDC(HWND wnd)
{
    if (!wnd) {
        auto* screen = new CDC;
        screen->CreateCompatibleDC(nullptr);
        screen->Data()->memory = false;
        screen->Data()->ReleaseSurface();
        return screen->m_hDC;
    }
    CWnd* w = CWnd::FromHandle(wnd);
    return w ? (new CClientDC(w))->m_hDC : nullptr;
}

int ReleaseDC(HWND, HDC dc)
{
    CDC* owner = CDC::FromHandle(dc);
    if (!owner)
        return 0;
    delete owner;
    return 1;
}
