// Internal: the process's one connection to the sound server, on the sound
// server's own client library. It runs an event thread of its own; every
// call into the library is made with that thread's lock held (LoopLock), and
// callbacks from the library run on that thread with the lock held.
//
// Connect, Disconnect and End are called on the media thread only.
#pragma once

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <string>

namespace media::pulse {

// Holds the event thread's lock for its lifetime.
class LoopLock {
public:
    LoopLock();
    ~LoopLock();
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;
};

// What owns a stream: told to let go of it at once, without calling anyone
// back, when the connection ends.
class StreamOwner {
public:
    virtual ~StreamOwner() = default;
    virtual void Drop() = 0;
};

// Connects when not connected (again after the server went away). False when
// there is no server, it refuses, it does not answer in time, or the
// connection has ended for good. Never starts a server.
bool Connect();
// The context of the present connection; valid after Connect returned true.
pa_context* Context();
// Tells whoever waits in WaitUntil to look again; from library callbacks.
void Wake();
// Waits, with the lock held, until done() or the time is up; the lock is
// given up while waiting. True when done() became true.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
// Waits, with the lock held, until a stream being connected is ready; false
// when it failed or did not become ready in time.
bool WaitUntilReady(pa_stream* stream);
// The server's default output or input device; empty when it has none.
std::string DefaultDevice(bool input);

// Owners are told to drop their streams when the connection ends; they
// need not unregister (they are held weakly).
void Register(std::weak_ptr<StreamOwner> owner);
// Drops every stream still open and ends the connection for good.
void End();

} // namespace media::pulse
