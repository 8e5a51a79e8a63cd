#include "platform/ui/EmbeddedViews.h"

#include "platform/ui/WndCore.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QWidget>

#include <cctype>
#include <string>

namespace {

constexpr const char* kMarkerName = "wqEmbeddedViewHolder";

// The renderer's name, empty when the display has no OpenGL at all.
std::string RendererName()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    context.doneCurrent();
    return renderer;
}

} // namespace

bool IsSoftwareRenderer(const char* renderer)
{
    if (!renderer || !*renderer)
        return true;
    std::string name(renderer);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mesa's rasterisers and the generic names software drivers report.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.find(soft) != std::string::npos)
            return true;
    return false;
}

bool DisplayHasGraphicsCard()
{
    static const bool has = [] { return !IsSoftwareRenderer(RendererName().c_str()); }();
    return has;
}

void PrepareForEmbeddedViews(HWND wnd)
{
    QWidget* widget = WidgetOf(wnd);
    if (!widget)
        return;
    QWidget* top = widget->window();
    // A native window that exists keeps the kind it was made with.
    if (top->testAttribute(Qt::WA_WState_Created))
        return;
    if (top->findChild<QOpenGLWidget*>(kMarkerName, Qt::FindDirectChildrenOnly) || !DisplayHasGraphicsCard())
        return;
    // The window kind follows its children when it is made: one hidden,
    // empty graphics-card widget among them is enough, and as it never
    // shows it never draws.
    auto* marker = new QOpenGLWidget(top);
    marker->setObjectName(kMarkerName);
    marker->hide();
}
