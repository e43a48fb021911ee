/*
 * Drops messages below a threshold and hands the rest to a replaceable sink or, with none set, to
 * the console: cerr from warning up, cout below.
 */
#include <iostream>
#include <mutex>

#include "kit/ofLog.h"

namespace {
ofLogLevel threshold = OF_LOG_NOTICE;
std::function<void(ofLogLevel, const std::string&)> sink;
std::mutex sinkMutex;
}  // namespace

const char* ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return "error";
        case OF_LOG_FATAL_ERROR: return "fatal error";
        case OF_LOG_SILENT: return "silent";
    }
    return "";
}

void ofSetLogLevel(ofLogLevel level) { threshold = level; }

// An empty function brings the console output back.
void ofSetLogSink(std::function<void(ofLogLevel, const std::string&)> newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sink = std::move(newSink);
}

void ofLogMessage(ofLogLevel level, const std::string& message) {
    if (level < threshold || level == OF_LOG_SILENT) return;
    // Held while the sink runs, so messages from several threads come out one at a time; a sink
    // must not log or set a sink itself.
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (sink) {
        sink(level, message);
        return;
    }
    std::ostream& out = level >= OF_LOG_WARNING ? std::cerr : std::cout;
    out << "[ " << ofGetLogLevelName(level) << " ] " << message << std::endl;
}
