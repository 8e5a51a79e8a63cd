// The embedded browser view: the view object the web windows drive through
// IPagelensView, the sink that hears back through IBrowserNotify, and the
// library's entry points. No browser-engine type crosses this boundary.
// Optional: the web windows load libPagelens.so on first use
// (platform/web/PagelensLibrary.h); when it cannot be loaded they log why
// and show no page.
#pragma once

#include "include/Export.h"
#include "platform/ui/UiApi.h"

// Told by the view, always on the thread that created it (the user-interface
// thread): receivers may touch their windows directly. The slot order is fixed.
class IBrowserNotify {
public:
    // A page finished loading, successfully or with the engine's error page.
    virtual void OnDocumentComplete() = 0;
    // A page command of the "wqprotocol" scheme. The view itself never calls
    // it; the window that owns the view routes commands here from
    // OnBeforeNavigate.
    virtual void OnProtocolCommand(const char* url) = 0;
    // Every navigation the engine is asked to make, in any frame, with the
    // URL as narrow (GBK) text; percent-escapes of non-ASCII characters are
    // decoded, escapes of delimiters such as '&' and '=' stay. The host
    // cannot cancel it: "wqprotocol" addresses are never loaded (the page
    // stays), every other address loads.
    virtual void OnBeforeNavigate(const char* url) = 0;
    // The page title in UTF-8 (a page without a title gives its address).
    virtual void OnTitleChange(const char* utf8Title) = 0;

protected:
    ~IBrowserNotify() = default;
};

// One browser view inside a parent window. The slot order is fixed; the
// object goes back through DLL_DeletePagelens, never through this interface.
// Every operation before CreateView or after CloseView does nothing.
class IPagelensView {
public:
    virtual void GoBack() = 0;
    virtual void Refresh() = 0;
    virtual void GoForward() = 0;
    virtual void StopLoading() = 0;
    // Non-zero shows the view, zero hides it; a new view starts hidden.
    virtual void Show(int show) = 0;
    // Places the view at the rectangle (client coordinates of the parent);
    // the sink may be null. Does nothing when the parent is no window.
    virtual void CreateView(HWND parent, RECT rect, IBrowserNotify* sink) = 0;
    // Removes the view from its parent; no notification follows.
    virtual void CloseView() = 0;
    // New width and height; the view keeps its top-left corner.
    virtual void Resize(int width, int height) = 0;
    // What shows before and behind a page's own background.
    virtual void SetBackColor(COLORREF color) = 0;
    // A UTF-16 address, zero-terminated; an address that cannot be parsed
    // is ignored.
    virtual void Navigate(const char16_t* url) = 0;
    virtual BOOL CanGoBack() = 0;
    virtual BOOL CanGoForward() = 0;
    virtual void SetViewFocus() = 0;

protected:
    ~IPagelensView() = default;
};

extern "C" {
// A new view; never null.
WQ_EXPORT IPagelensView* DLL_CreatePagelens();
// Destroys a view made by DLL_CreatePagelens (closing it first when it is
// still open); null is ignored. Safe from inside a notification of that view.
WQ_EXPORT void DLL_DeletePagelens(IPagelensView* view);
// Registers the "wqprotocol" scheme with the browser engine, which takes it
// until its first page starts; called before the application object exists
// it also sets the process attributes the engine prefers. The program loads
// this library with its first view and calls this first (see
// platform/web/PagelensLibrary.h); a later call does nothing.
WQ_EXPORT void RegisterPagelensSchemes();
}
