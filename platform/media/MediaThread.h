// Internal: the one thread of the process on which every sound device object
// lives. Recording and playback calls come from any thread (the user
// interface, a player's worker); they are carried over here so that no
// caller needs an event loop of its own and none waits on another's.
#pragma once

#include <functional>

namespace media {

// Runs the function on the media thread (at once when called there) and
// waits for it, at most timeoutMs. False when it did not run in time, or
// cannot run at all: no application object exists, or the application is
// already gone. A function that timed out may still run later, so it holds
// what it uses by shared ownership.
bool RunOnMediaThread(const std::function<void()>& fn, int timeoutMs = 5000);
// Runs the function on the media thread later, without waiting.
void PostToMediaThread(std::function<void()> fn);

} // namespace media
