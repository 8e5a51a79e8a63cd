#include "platform/ui/EmbeddedViews.h"

#include "platform/ui/WndCore.h"
#include "platform/ui/X11Connection.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QWidget>

#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kMarkerName = "wqEmbeddedViewHolder";

enum class DirectRendering { Unknown, Offered, None };

// Whether the X server offers direct rendering to its clients (DRI3, DRI2,
// or the own extension of one card maker's driver). A server without it
// (a virtual frame buffer, a remote display, a machine without a card) has
// at best a software rasteriser to offer, and loading one only to ask its
// name maps tens of megabytes. Unknown off X.
DirectRendering XServerDirectRendering()
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return DirectRendering::Unknown;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        const xcb_query_extension_cookie_t cookie =
            xcb_query_extension(connection, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        if (present)
            return DirectRendering::Offered;
    }
    return DirectRendering::None;
}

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
    static const bool has = [] {
        if (XServerDirectRendering() == DirectRendering::None)
            return false;
        // A card's driver may still hand out a software rasteriser (a
        // missing driver, a setting that asks for one): its name tells.
        return !IsSoftwareRenderer(RendererName().c_str());
    }();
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
