/*
 * Asks on the media thread, through the shared server connection, whether the server names a
 * default device of that kind.
 */
#include "platform/media/SoundDevices.h"

#include "platform/media/MediaThread.h"
#include "platform/media/PulseLink.h"

#include <atomic>
#include <memory>

bool media::HasDefaultSoundDevice(bool input)
{
    auto found = std::make_shared<std::atomic<bool>>(false);
    media::RunOnMediaThread([input, found] {
        *found = media::pulse::Connect() && !media::pulse::DefaultDevice(input).empty();
    });
    return *found;
}
