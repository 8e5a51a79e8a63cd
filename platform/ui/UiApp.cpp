#include "platform/ui/UiApp.h"

#include "platform/base/Process.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Input.h"
#include "platform/ui/ModalCapture.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScreenChanges.h"
#include "platform/ui/ToolkitTextGaps.h"
#include "platform/ui/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QPointer>
#include <QLocale>
#include <QTranslator>
#include <QThread>
#include <QTimer>

#include <vector>

void EnsureDispatcher();

namespace {
CWnd* g_mainWnd = nullptr;
// At most this many passes over what is pending in one pump.
constexpr int kPendingPasses = 50;

// Used on the user-interface thread only.
std::vector<std::function<void()>>& ShutdownFunctions()
{
    static std::vector<std::function<void()>> functions;
    return functions;
}

// The toolkit's own dialogs (font, colour, files), the texts of its
// controls and the web pages' menus speak the program's language, Chinese,
// from the translations that the system installs with the toolkit; without
// them they stay in English. What those leave out is answered after them
// (ToolkitTextGaps). The program's locale is Chinese (China), so that
// calendars, date fields and file dialogs name months, weekdays and dates
// in Chinese whatever the system's locale (the web engine takes its own
// language from it when it starts). Installed once for each application
// object (they go with it).
void InstallToolkitTranslation()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QPointer<QTranslator> gaps;
    if (gaps)
        return;
    // The translator installed last is asked first.
    gaps = new ToolkitTextGaps(qApp);
    QCoreApplication::installTranslator(gaps);
    for (const char* catalog : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(QLatin1String(catalog), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
}

void UiInitialize(int& argc, char** argv)
{
    InstallFontSubstitutions();
    if (!QCoreApplication::instance()) {
        new QApplication(argc, argv);
        // Windows of this program close through their own messages; the
        // message loop ends only by PostQuitMessage.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    InstallToolkitTranslation();
    EnsureDispatcher();
    WatchScreenChanges();
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
            // A drag ends when the program turns inactive; the capture of a
            // pop-up whose modal loop runs stays (it holds the pointer grab,
            // and the program is inactive while the boss key hides it).
            if (state != Qt::ApplicationActive && !HeldByModalLoop(GetCapture()))
                ReleaseCapture();
        });
    }
}

bool UiIsInitialized()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int UiRunMessageLoop()
{
    return QCoreApplication::instance() ? QCoreApplication::exec() : -1;
}

void UiPumpMessages(int maxTimeMs)
{
    if (!QCoreApplication::instance())
        return;
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::sendPostedEvents();
    // What is pending now and what it posts in turn (a paint that asks for
    // another), pass after pass until one finds nothing to do, however long
    // each takes on a busy machine; the passes are counted so that a timer
    // that is always due cannot hold the caller.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        for (int pass = 0; pass < kPendingPasses && dispatcher->processEvents(QEventLoop::AllEvents); ++pass) {
        }
    if (maxTimeMs <= 0)
        return;
    // The rest of the time is spent waiting for events rather than spinning
    // on a core; a timer wakes the wait every few milliseconds so that the
    // time is kept and what other threads post is seen soon.
    QTimer wake;
    wake.start(5);
    while (timer.elapsed() < maxTimeMs) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool UiIsUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void UiAtMessageLoopEnd(std::function<void()> fn)
{
    if (!QCoreApplication::instance())
        return;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, std::move(fn), Qt::SingleShotConnection);
}

void UiReturnFreeMemorySoon(int delayMs)
{
    static bool pending = false;
    if (!QCoreApplication::instance() || pending)
        return;
    pending = true;
    QTimer::singleShot(delayMs, qApp, [] {
        pending = false;
        ReturnFreeMemory();
    });
}

void UiAtShutdown(std::function<void()> fn)
{
    if (fn)
        ShutdownFunctions().push_back(std::move(fn));
}

void UiShutdown()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto& functions = ShutdownFunctions();
    while (!functions.empty()) {
        std::function<void()> fn = std::move(functions.back());
        functions.pop_back();
        fn();
    }
    UiDestroyAllWindows();
    // What was handed to deleteLater goes now, while the application object
    // is still there to take it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_mainWnd = nullptr;
    delete app;
}

CWnd* AfxGetMainWnd()
{
    return g_mainWnd;
}

void AfxSetMainWnd(CWnd* wnd)
{
    g_mainWnd = wnd;
}

CString AfxGetAppName()
{
    CString name = LoadStringResource(128);
    return name.IsEmpty() ? CString("WQClient") : name;
}
