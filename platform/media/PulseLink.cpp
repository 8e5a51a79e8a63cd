/*
 * Keeps one threaded event loop and one context for the process, made lazily by Connect and ended
 * for good by End. WaitUntil sleeps on the loop's condition and library callbacks call Wake so the
 * waiter looks again. End drops registered streams before releasing the context and freeing the
 * loop, after which Connect fails.
 */
#include "platform/media/PulseLink.h"

#include <mutex>
#include <vector>

namespace media::pulse {
namespace {

pa_threaded_mainloop* g_loop = nullptr;  // made once, freed by End
pa_context* g_context = nullptr;
bool g_ended = false;

std::mutex g_ownersLock;
std::vector<std::weak_ptr<StreamOwner>> g_owners;

void OnContextState(pa_context*, void*)
{
    Wake();
}

pa_context_state_t ContextState()
{
    return g_context ? pa_context_get_state(g_context) : PA_CONTEXT_UNCONNECTED;
}

// Lets go of the present context; its streams hold it until they go.
void ReleaseContext()
{
    if (!g_context)
        return;
    LoopLock lock;
    pa_context_set_state_callback(g_context, nullptr, nullptr);
    pa_context_disconnect(g_context);
    pa_context_unref(g_context);
    g_context = nullptr;
}

} // namespace

LoopLock::LoopLock()
{
    pa_threaded_mainloop_lock(g_loop);
}

LoopLock::~LoopLock()
{
    pa_threaded_mainloop_unlock(g_loop);
}

void Wake()
{
    pa_threaded_mainloop_signal(g_loop, 0);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    // A timer on the event thread wakes the waiter when the time is up.
    struct Deadline {
        bool passed = false;
    } deadline;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(g_loop);
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(timeoutMs) * PA_USEC_PER_MSEC);
    pa_time_event* timer = api->time_new(api, &when, [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
        static_cast<Deadline*>(data)->passed = true;
        Wake();
    }, &deadline);
    bool ok = done();
    while (!ok && !deadline.passed) {
        // Gives up the loop lock while sleeping and takes it back before returning, so library
        // callbacks can run in between.
        pa_threaded_mainloop_wait(g_loop);
        ok = done();
    }
    api->time_free(timer);
    return ok;
}

bool Connect()
{
    if (g_ended)
        return false;
    if (!g_loop) {
        g_loop = pa_threaded_mainloop_new();
        // On failure the loop is freed and g_ended set, so no later call tries to start it again.
        if (!g_loop || pa_threaded_mainloop_start(g_loop) < 0) {
            if (g_loop)
                pa_threaded_mainloop_free(g_loop);
            g_loop = nullptr;
            g_ended = true;
            return false;
        }
    }
    if (ContextState() == PA_CONTEXT_READY)
        return true;
    // A context that is not ready (failed, terminated or still connecting) is let go before a new
    // one is made.
    ReleaseContext();

    LoopLock lock;
    g_context = pa_context_new(pa_threaded_mainloop_get_api(g_loop), "WQClient");
    if (!g_context)
        return false;
    pa_context_set_state_callback(g_context, OnContextState, nullptr);
    if (pa_context_connect(g_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // Stops waiting once the context is ready or has left the good states (failed or terminated);
    // the final check tells the two apart, and a time-out after 3000 ms also yields false.
    return WaitUntil([] { return !PA_CONTEXT_IS_GOOD(ContextState()) || ContextState() == PA_CONTEXT_READY; },
                     3000) &&
           ContextState() == PA_CONTEXT_READY;
}

bool WaitUntilReady(pa_stream* stream)
{
    // The wait's result is not needed: the state read afterwards gives false both for a failed
    // stream and for one still creating.
    WaitUntil([stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; }, 3000);
    return pa_stream_get_state(stream) == PA_STREAM_READY;
}

pa_context* Context()
{
    return g_context;
}

std::string DefaultDevice(bool input)
{
    struct Answer {
        bool done = false;
        std::string name;
        bool input;
    } answer{false, {}, input};
    LoopLock lock;
    pa_operation* op = pa_context_get_server_info(g_context, [](pa_context*, const pa_server_info* info, void* data) {
        auto* a = static_cast<Answer*>(data);
        const char* name = info ? (a->input ? info->default_source_name : info->default_sink_name) : nullptr;
        a->name = name ? name : "";
        a->done = true;
        Wake();
    }, &answer);
    if (!op)
        return {};
    // Stops early when the context fails, since the answer may then never come; the name then
    // stays empty.
    WaitUntil([&answer] { return answer.done || !PA_CONTEXT_IS_GOOD(ContextState()); }, 3000);
    // The answer is a local: no callback may reach it after this returns.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return answer.name;
}

void Register(std::weak_ptr<StreamOwner> owner)
{
    std::lock_guard<std::mutex> guard(g_ownersLock);
    std::erase_if(g_owners, [](const std::weak_ptr<StreamOwner>& o) { return o.expired(); });
    g_owners.push_back(std::move(owner));
}

void End()
{
    std::vector<std::weak_ptr<StreamOwner>> owners;
    {
        std::lock_guard<std::mutex> guard(g_ownersLock);
        // Taken out under the lock and dropped outside it; later Register calls start a fresh
        // list.
        owners.swap(g_owners);
    }
    g_ended = true;
    if (!g_loop)
        return;
    // Streams are dropped before the context is released and the loop stopped, since the streams
    // hold the context.
    for (const auto& weak : owners)
        if (auto owner = weak.lock())
            owner->Drop();
    ReleaseContext();
    pa_threaded_mainloop_stop(g_loop);
    pa_threaded_mainloop_free(g_loop);
    g_loop = nullptr;
}

} // namespace media::pulse
