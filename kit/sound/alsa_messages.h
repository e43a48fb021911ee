#pragma once
// alsa-lib writes its own errors to standard error, dozens of lines for one device that does not
// open (on a machine without a sound server or card, every probe of ALSA's default device prints
// "cannot find card '0'" and the failures that follow from it). Once quieted, they go nowhere,
// except that the first one on each thread is kept, so that the line saying why no sound plays
// can give ALSA's own words for it.

#include <string>

namespace kit {

// For the whole process, from the first call on; later calls do nothing.
void quietAlsaLib();

// This thread's first alsa-lib error since the last forgetAlsaMessage, or empty.
std::string firstAlsaMessage();
void forgetAlsaMessage();

}  // namespace kit
