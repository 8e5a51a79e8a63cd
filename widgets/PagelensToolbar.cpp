/*
 * Gives the bar its colour and its back and refresh buttons, with icons from the program's icon
 * folder.
 */
#include "widgets/PagelensToolbar.h"

#include "common/Paths.h"

CPagelensToolbar::CPagelensToolbar()
{
    m_clrBk = RGB(36, 44, 63);
    AddButton(ID_PAGELENS_BACK, "返回", GetModuleDir() + "\\icon\\" + "返回.png");
    AddButton(ID_PAGELENS_REFRESH, "刷新", GetModuleDir() + "\\icon\\" + "刷新.png");
}
