#include <mutex>

#include "kit/sound/sound_player_silent.h"

namespace {
struct EventLog {
    std::mutex mutex;
    std::vector<ofSoundEvent> events;
};

// Never destroyed: players owned by static objects may still be used while statics go away.
EventLog& eventLog() {
    static EventLog* log = new EventLog;
    return *log;
}
}  // namespace

void recordSilentSoundEvent(const std::string& path, ofSoundEvent::Kind kind, float value) {
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.events.push_back({path, kind, value});
}

std::vector<ofSoundEvent> ofSilentSoundEvents() {
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.events;
}

void ofClearSilentSoundEvents() {
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.events.clear();
}
