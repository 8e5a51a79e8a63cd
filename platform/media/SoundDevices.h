// Whether the sound server has a default input or output device to record
// from or play to. False without a server.
#pragma once

#include "platform/media/WaveFormat.h"

namespace media {

WQMEDIA_API bool HasDefaultSoundDevice(bool input);

} // namespace media
