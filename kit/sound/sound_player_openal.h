#pragma once
// The players' backend on OpenAL Soft: each loaded sound is a buffer holding its samples and the
// sources playing it.
//
// Every sound shares one device and context, opened on the first load on the default output.
// Without a device no sound is made and the players stay silent. Shutdown releases the sources and
// buffers of every live sound before the context goes, so players destroyed afterwards (the app is
// destroyed after the kit's exit callback) find nothing left to free.
//
// The effects follow the system's default output as the music does. OpenAL Soft's PulseAudio
// backend would pin its stream to the output it opened on; the kit lets the sound server move it
// (its allow-moves option, given as a default that the user's own OpenAL configuration overrides).
// A device that goes away anyway (a pinned stream's output was unplugged, or its sound server
// died) is noticed by the per-frame update, which opens the default output again and carries every
// sound over with its settings, each copy resuming where it would be by then. When that fails the
// effects fall silent for good, with one warning.

#include <memory>

#include "kit/ofSoundBackend.h"

std::shared_ptr<ofBaseSoundBackend> openAlSoundBackend();
