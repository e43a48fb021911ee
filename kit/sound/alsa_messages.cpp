/*
 * Replaces alsa-lib's error printing with a handler that fills a per-thread buffer once, then
 * ignores errors until that same thread clears its flag.
 */
#include "kit/sound/alsa_messages.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
thread_local char firstMessage[256];
thread_local bool haveMessage = false;

// Formats only the first message: on the audio thread the rest cost nothing.
void keepFirstMessage(const char*, int, const char*, int err, const char* format, ...) {
    if (haveMessage) return;
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(firstMessage, sizeof firstMessage, format, args);
    va_end(args);
    // vsnprintf returns the uncut length: a 300-character message is stored as 255 and gets no
    // suffix, since 256 - 300 would wrap to a huge size.
    if (err && length >= 0 && static_cast<size_t>(length) < sizeof firstMessage)
        std::snprintf(firstMessage + length, sizeof firstMessage - length, ": %s", snd_strerror(err));
    haveMessage = true;
}
}  // namespace

namespace kit {

void quietAlsaLib() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(keepFirstMessage); });
}

std::string firstAlsaMessage() { return haveMessage ? firstMessage : ""; }

// The old text may stay, as it is read only while the flag is set.
void forgetAlsaMessage() { haveMessage = false; }

}  // namespace kit
