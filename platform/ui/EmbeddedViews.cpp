#include "platform/ui/EmbeddedViews.h"

#include "platform/ui/WndCore.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWidget>

namespace {

constexpr const char* kMarkerName = "wqEmbeddedViewHolder";

// Whether the display draws with the graphics card at all (a headless
// display may not); asked once.
bool DisplayHasGraphicsCard()
{
    static const bool has = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return has;
}

} // namespace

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
