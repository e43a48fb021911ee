#pragma once
// The silent backend's record of what the players were asked to do (see ofSilentSoundEvents).

#include <string>

#include "kit/ofSoundPlayer.h"

void recordSilentSoundEvent(const std::string& path, ofSoundEvent::Kind kind, float value);
