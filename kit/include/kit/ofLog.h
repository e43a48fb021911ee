#pragma once
// The logger: one line per message, "[ level ] message", errors and warnings to standard error.

#include <functional>
#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT
};

// "verbose", "notice", "warning", "error", "fatal error", "silent".
const char* ofGetLogLevelName(ofLogLevel level);

// Messages below this level are dropped (default: notice).
void ofSetLogLevel(ofLogLevel level);

void ofLogMessage(ofLogLevel level, const std::string& message);

// Replaces where messages go (tests collect them); an empty function restores the console.
void ofSetLogSink(std::function<void(ofLogLevel, const std::string&)> sink);

// Stream form: ofLog(OF_LOG_ERROR) << "text " << value; the line is sent when the statement ends.
class ofLog {
public:
    explicit ofLog(ofLogLevel level = OF_LOG_NOTICE) : level_(level) {}
    ~ofLog() { ofLogMessage(level_, out_.str()); }
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    template <class T> ofLog& operator<<(const T& value) { out_ << value; return *this; }

private:
    ofLogLevel level_;
    std::ostringstream out_;
};
