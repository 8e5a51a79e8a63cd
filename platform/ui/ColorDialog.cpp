/*
 * Runs the Qt colour chooser modally for CColorDialog, and sets or reads a window's tooltip
 * through its handle.
 */
#include "platform/ui/ColorDialog.h"

#include "platform/ui/QtText.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"

#include <QColorDialog>
#include <QWidget>

CColorDialog::CColorDialog(COLORREF initial, DWORD, CWnd* parent) : m_color(initial), m_parent(parent) {}

INT_PTR CColorDialog::DoModal()
{
    // With no parent given, the main window becomes the parent; if neither exists, the dialog has
    // none.
    CWnd* parent = m_parent ? m_parent : AfxGetMainWnd();
    QColorDialog dialog(QColor(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)),
                        WidgetOf(parent ? parent->m_hWnd : nullptr));
    // On cancel m_color keeps its initial value, so GetColor then returns the colour the dialog
    // was created with.
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    QColor chosen = dialog.selectedColor();
    m_color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return IDOK;
}

void SetWindowToolTip(HWND wnd, const char* text)
{
    // A handle with no widget is ignored, and a null text clears the tooltip.
    if (QWidget* widget = WidgetOf(wnd))
        widget->setToolTip(ToQ(text ? text : ""));
}

CString GetWindowToolTip(HWND wnd)
{
    QWidget* widget = WidgetOf(wnd);
    // A handle with no widget reads as an empty string.
    return widget ? FromQ(widget->toolTip()) : CString();
}
