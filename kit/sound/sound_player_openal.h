#pragma once
// The players' backend on OpenAL Soft: each loaded sound is a buffer holding its samples and the
// sources playing it.
//
// Every sound shares one device and context, opened on the first load. Without a device no sound
// is made and the players stay silent. Shutdown releases the sources and buffers of every live
// sound before the context goes, so players destroyed afterwards (the app is destroyed after the
// kit's exit callback) find nothing left to free. A device that goes away while the program runs
// (its sound server died) is noticed by the per-frame update, reported, and let go the same way.

#include <memory>

#include "kit/ofSoundBackend.h"

std::shared_ptr<ofBaseSoundBackend> openAlSoundBackend();
