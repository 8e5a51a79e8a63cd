// The library's two entry points and its application object.
#include "glancer/Glancer.h"
#include "glancer/GlancerApp.h"
#include "include/IGlancer.h"

#include <new>

namespace {

// Lives from the library's load to its unload.
CKQGlancerApp theApp;

} // namespace

extern "C" WQ_EXPORT IGlancer* DLL_CreateGlancer()
{
    // No exception may cross into the host: a failed allocation (of the
    // panel or of its painter) is a null panel.
    try {
        return new CGlancer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" WQ_EXPORT void DLL_DeleteGlancer(IGlancer* glancer)
{
    if (!glancer)
        return;
    CGlancer* panel = static_cast<CGlancer*>(glancer);
    panel->DestroyPanelWindow();
    delete panel;
}
