// The program's resources: dialog templates, strings and pictures, looked up
// by type and integer id as the system's module resources were.
#pragma once

#include "platform/ui/UiApi.h"

#include <vector>

// One control of a dialog template; the class is the system's class name
// ("EDIT", "BUTTON", "STATIC", "COMBOBOX", "LISTBOX", "SysListView32",
// "SysTabControl32", "msctls_updown32", "SysDateTimePick32",
// "msctls_progress32", "RichEdit20A"). Position and size in dialog units.
struct DialogItemTemplate {
    const char* className = "";
    UINT id = 0;
    const char* text = "";
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
};

// Size in dialog units; the client area of the dialog.
struct DialogTemplate {
    UINT id = 0;
    int cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    const char* caption = "";
    std::vector<DialogItemTemplate> items;
};

// Dialog units become fixed pixels: 3/2 pixel per horizontal unit and 13/8
// per vertical unit, the proportions of the system's 9-pixel dialog font.
WQUI_API CRect DialogUnitsToPixels(const RECT& units);

WQUI_API void RegisterDialogTemplate(const DialogTemplate& dialog);
WQUI_API const DialogTemplate* FindDialogTemplate(UINT id);
// One entry of a menu template: a null text is a separator; an entry with
// sub-entries is a pop-up.
struct MenuItemTemplate {
    UINT id = 0;
    const char* text = nullptr;
    std::vector<MenuItemTemplate> popup;
};
WQUI_API void RegisterMenuTemplate(UINT id, std::vector<MenuItemTemplate> items);
WQUI_API const std::vector<MenuItemTemplate>* FindMenuTemplate(UINT id);

WQUI_API void RegisterStringResource(UINT id, const char* text);
// Empty when the string is not registered.
WQUI_API CString LoadStringResource(UINT id);
// Binary resources of a type ("PNG", "BITMAP", ...): registered bytes first,
// then the built-in Qt resource ":/res/<type>/<id>.<png|bmp|jpg>".
WQUI_API void RegisterBinaryResource(const char* type, UINT id, std::vector<BYTE> bytes);
WQUI_API bool FindBinaryResource(const char* type, UINT id, std::vector<BYTE>& bytes);
