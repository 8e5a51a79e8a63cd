// Quenvi::CMemDC: the double buffer of owner-drawn windows. Painting goes
// into a memory bitmap covering the target's clip box (in the target's own
// coordinates) and is copied to the target in one piece when the object goes
// away, so that no half-drawn frame ever shows.
#pragma once

#include "platform/ui/Dc.h"

namespace Quenvi {

class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* dc);
    ~CMemDC() override;

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};

} // namespace Quenvi
