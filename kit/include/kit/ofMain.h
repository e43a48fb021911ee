#pragma once
// Everything the game uses of the kit.

#include "kit/ofAppRunner.h"
#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit/ofLog.h"
#include "kit/ofPoint.h"
#include "kit/ofSoundPlayer.h"
#include "kit/ofSoundStream.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/ofUtils.h"
