#include "tests/platform/ui/UiTestSupport.h"

#include "platform/base/CodePage.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WndCore.h"
#include "tests/platform/ui/ModalGuard.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A message box that a test does not answer fails it with the box's text
// and is closed, instead of holding the program until the test driver's
// time-out; any other modal window gets longer, as a dialog may wait on a
// loaded machine's network.
constexpr int kUnansweredBoxMs = 15000;
constexpr int kUnansweredModalMs = 120000;

// Creates the application object before the first test runs.
class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        // Window tests always run headless, also when started by hand.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        UiInitialize(argc, argv);
        m_guard = std::make_unique<ModalGuard>(
            [](const std::string& modal) {
                ADD_FAILURE() << "a modal window nobody answered stayed open and is closed now: " << GbkToUtf8(modal);
            },
            kUnansweredBoxMs, kUnansweredModalMs);
    }
    // The application object goes after the last test, not with the static
    // objects: the engines it stops must end while the process is whole.
    void TearDown() override
    {
        m_guard.reset();
        UiShutdown();
    }

private:
    std::unique_ptr<ModalGuard> m_guard;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Every test starts with the pointer away from every window, wherever the
// test before it in the same process left it: a test then sees the same
// hover whether it runs alone or after others. Offscreen only: on a real
// window system the pointer cannot leave the screen.
class PointerAwayAtStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            uitest::PointerAway();
    }
};

struct PointerAwayInstaller {
    PointerAwayInstaller() { ::testing::UnitTest::GetInstance()->listeners().Append(new PointerAwayAtStart); }
};
[[maybe_unused]] const PointerAwayInstaller g_pointerAway;

} // namespace

namespace uitest {

QImage OnScreen(const CWnd* wnd)
{
    QWidget* widget = WidgetOf(wnd);
    if (!widget)
        return QImage();
    Pump();
    QWidget* top = widget->window();
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    return static_cast<QImage*>(device)->copy(QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()));
}

QWidget* WidgetOf(HWND wnd)
{
    WndCore* core = WndCore::Find(wnd);
    return core ? core->widget.data() : nullptr;
}

QWidget* WidgetOf(const CWnd* wnd)
{
    return wnd ? uitest::WidgetOf(wnd->m_hWnd) : nullptr;
}

void Pump(int ms)
{
    UiPumpMessages(ms);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // Between events the wait sleeps instead of spinning on a core; the
    // condition may also change off the event loop (a thread of the
    // program, a server), so a timer wakes it every few milliseconds.
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // A wait that runs inside the event loop's own dispatch of events
        // (a step run soon, a timer) does not always get posted events, the
        // toolkit's repaint requests among them, from processEvents alone: a
        // window would stop painting for as long as the wait lasts.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool WaitUntilActive(const CWnd* wnd, int timeoutMs)
{
    QWidget* window = WidgetOf(wnd)->window();
    // The activations that the window system has queued come first: the
    // window may already count as active while another activation of it
    // still waits, and would take the focus from a pop-up opened next.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return PumpUntil([window] { return QApplication::activeWindow() == window; }, timeoutMs);
}

void RunSoon(std::function<void()> fn, int delayMs)
{
    QTimer::singleShot(delayMs, qApp, std::move(fn));
}

Poll::Poll(std::function<void()> fn) : m_fn(std::move(fn)), m_timer(std::make_unique<QTimer>())
{
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (m_running)
            return;
        m_running = true;
        m_fn();
        m_running = false;
    });
    m_timer->start(10);
}

Poll::~Poll() = default;

void PointerAway()
{
    QCursor::setPos(-10000, -10000);
}

void MouseMove(const CWnd* wnd, QPoint p)
{
    QTest::mouseMove(WidgetOf(wnd), p);
}

void MousePress(const CWnd* wnd, QPoint p, Qt::MouseButton button)
{
    QTest::mousePress(WidgetOf(wnd), button, Qt::NoModifier, p);
}

void MouseRelease(const CWnd* wnd, QPoint p, Qt::MouseButton button)
{
    QTest::mouseRelease(WidgetOf(wnd), button, Qt::NoModifier, p);
}

void Click(const CWnd* wnd, QPoint p)
{
    MousePress(wnd, p);
    MouseRelease(wnd, p);
}

void Drag(const CWnd* wnd, QPoint from, QPoint to, int steps)
{
    MouseMove(wnd, from);
    MousePress(wnd, from);
    for (int step = 1; step <= steps; ++step)
        MouseMove(wnd, from + (to - from) * step / steps);
    MouseRelease(wnd, to);
}

void Key(const CWnd* wnd, int qtKey, const QString& text)
{
    QWidget* w = WidgetOf(wnd);
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    if (WidgetOf(wnd))
        QApplication::sendEvent(w, &release);
}

void TypeText(const CWnd* wnd, const QString& text)
{
    for (QChar c : text) {
        int key = c.isLetterOrNumber() && c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0;
        Key(wnd, key, QString(c));
    }
}

CWnd* FindVisibleWindow(const std::function<bool(CWnd*)>& match)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        WndCore* core = WndCore::OfWidget(w);
        if (core && core->wnd && match(core->wnd))
            return core->wnd;
    }
    return nullptr;
}

} // namespace uitest
