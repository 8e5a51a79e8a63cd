#include "platform/web/PagelensLibrary.h"

#include "include/IPagelensView.h"
#include "platform/base/Module.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt's GUI library exports this for the libraries that draw through the
// widgets' shared graphics context (the web engine among them).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The web engine renders through a graphics context shared with the widgets.
// Made before the engine loads, when the first page needs it: until then the
// program runs without any OpenGL. Fails harmlessly where there is none.
void ShareGraphicsContext()
{
    if (QOpenGLContext::globalShareContext() || !QCoreApplication::instance())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

struct Entries {
    bool Tried = false;
    IPagelensView* (*Create)() = nullptr;
    void (*Delete)(IPagelensView*) = nullptr;
    std::string Failure;
};

// Views are made and given back on the user-interface thread only.
Entries& State()
{
    static Entries entries;
    return entries;
}

Entries& Library()
{
    Entries& entries = State();
    if (entries.Tried)
        return entries;
    entries.Tried = true;
    ShareGraphicsContext();
    HMODULE module = LoadModule("libPagelens.so");
    auto create = reinterpret_cast<IPagelensView* (*)()>(ModuleSymbol(module, "DLL_CreatePagelens"));
    auto destroy = reinterpret_cast<void (*)(IPagelensView*)>(ModuleSymbol(module, "DLL_DeletePagelens"));
    auto registerSchemes = reinterpret_cast<void (*)()>(ModuleSymbol(module, "RegisterPagelensSchemes"));
    if (!create || !destroy || !registerSchemes) {
        entries.Failure = "libPagelens.so: " + WhyModuleFailed();
        return entries;
    }
    // The scheme goes in before the engine starts with the first view.
    registerSchemes();
    entries.Create = create;
    entries.Delete = destroy;
    return entries;
}

}  // namespace

IPagelensView* pagelens::CreateView()
{
    Entries& entries = Library();
    return entries.Create ? entries.Create() : nullptr;
}

void pagelens::DeleteView(IPagelensView* view)
{
    if (!view)
        return;
    if (Entries& entries = Library(); entries.Delete)
        entries.Delete(view);
}

std::string pagelens::LoadFailure()
{
    return State().Failure;
}
