// The panel's own string table. It is kept inside the library, not in the
// process-wide resource registry, so that its ids never meet another
// deliverable's.
#pragma once

#include "platform/base/CString.h"

// Ids of the texts the painter loads.
enum GlancerStringId : unsigned {
    IDS_GL_ASK5 = 10101,  // 10101..10105 卖(5)..卖(1), 10106..10110 买(1)..买(5)
    IDS_GL_BID5 = 10110,
    IDS_GL_RATIO = 10125,
    IDS_GL_OUTER = 10127,
    IDS_GL_INNER = 10128,
    IDS_GL_LAST = 10129,  // 10129..10140 the five-level field captions
    IDS_GL_VOLRATIO = 10140,
    IDS_GL_DIFF = 10162,
    IDS_GL_LONG_OPEN = 10182,
    IDS_GL_LONG_CLOSE = 10183,
    IDS_GL_LONG_SWAP = 10184,
    IDS_GL_SHORT_OPEN = 10185,
    IDS_GL_SHORT_CLOSE = 10186,
    IDS_GL_SHORT_SWAP = 10187,
};

// The text of the id; empty when the table has none.
CString LoadResString(unsigned id);
