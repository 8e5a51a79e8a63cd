/*
 * Builds the double buffer in the constructor and copies it back in the destructor. For a printer
 * it borrows the target's handles instead and clears them before the base destructor runs.
 */
#include "common/draw/MemDC.h"

namespace Quenvi {

CMemDC::CMemDC(CDC* dc) : m_pDC(dc)
{
    m_bMemDC = !dc->IsPrinting();
    if (!m_bMemDC) {
        // A printer gets the drawing directly.
        m_bPrinting = dc->m_bPrinting;
        m_hDC = dc->m_hDC;
        m_hAttribDC = dc->m_hAttribDC;
        return;
    }
    dc->GetClipBox(&m_rect);
    CreateCompatibleDC(dc);
    // The bitmap spans from 0,0 to the clip box's right and bottom, so drawing in the target's own
    // coordinates lands inside it.
    m_bitmap.CreateCompatibleBitmap(dc, m_rect.right, m_rect.bottom);
    m_oldBitmap = SelectObject(&m_bitmap);
}

CMemDC::~CMemDC()
{
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
        SelectObject(m_oldBitmap);
        return;
    }
    m_hDC = m_hAttribDC = nullptr;
}

} // namespace Quenvi
