#include "platform/media/MediaThread.h"

#include "platform/media/PulseLink.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>

namespace {

std::mutex g_lock;
QThread* g_thread = nullptr;
QObject* g_context = nullptr;
bool g_ended = false;

// Ends the thread when the application object goes or the process exits,
// whichever comes first. The sound streams left open are dropped first, on
// this thread, and the connection to the sound server ends, so that nothing
// of it runs while the process tears down. Later calls fail at once.
void EndMediaThread()
{
    QThread* thread = nullptr;
    QObject* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_ended)
            return;
        g_ended = true;
        thread = g_thread;
        context = g_context;
    }
    if (!thread)
        return;
    // Queued after every call already on its way, so those run first.
    QMetaObject::invokeMethod(context, [context] {
        media::pulse::End();
        context->thread()->quit();
    }, Qt::QueuedConnection);
    thread->wait(5000);
}

QObject* StartedContext()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_ended || !QCoreApplication::instance())
        return nullptr;
    if (!g_thread) {
        // Never deleted: the thread may still be referenced by objects that
        // outlive the application object.
        g_thread = new QThread;
        g_thread->setObjectName(QStringLiteral("wq-media"));
        g_context = new QObject;
        g_context->moveToThread(g_thread);
        g_thread->start();
        qAddPostRoutine(EndMediaThread);
        std::atexit(EndMediaThread);
    }
    return g_context;
}

} // namespace

bool media::RunOnMediaThread(const std::function<void()>& fn, int timeoutMs)
{
    QObject* context = StartedContext();
    if (!context)
        return false;
    if (QThread::currentThread() == context->thread()) {
        fn();
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    if (!QMetaObject::invokeMethod(context, [fn, done] {
            fn();
            done->set_value();
        }, Qt::QueuedConnection))
        return false;
    return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void media::PostToMediaThread(std::function<void()> fn)
{
    if (QObject* context = StartedContext())
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
