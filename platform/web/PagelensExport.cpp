/*
 * Two plain entry points that make and free one CPagelensView.
 */
#include "include/IPagelensView.h"
#include "platform/web/PagelensView.h"

IPagelensView* DLL_CreatePagelens()
{
    return new CPagelensView;
}

void DLL_DeletePagelens(IPagelensView* view)
{
    delete static_cast<CPagelensView*>(view);
}
