#pragma once
// Small fixtures shared by the kit's and the game's tests: a log collector and a scratch folder.

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kit/ofLog.h"

// Collects what is logged while it lives, from any thread (the audio thread may log too). Read
// `lines` directly once nothing else logs; the member functions may be called at any time.
struct LogCollector {
    using Line = std::pair<ofLogLevel, std::string>;
    std::vector<Line> lines;

    LogCollector() {
        ofSetLogSink([this](ofLogLevel level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines.emplace_back(level, text);
        });
    }
    ~LogCollector() { ofSetLogSink(nullptr); }
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;

    std::vector<Line> snapshot() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines;
    }
    // The messages logged at exactly this level, in order.
    std::vector<std::string> messages(ofLogLevel level = OF_LOG_ERROR) const {
        std::vector<std::string> found;
        for (const Line& line : snapshot())
            if (line.first == level) found.push_back(line.second);
        return found;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines.clear();
    }

private:
    mutable std::mutex mutex_;
};

// A fresh folder under the temporary folder ($TMPDIR, else /tmp), removed with everything in it.
// When it cannot be made (TMPDIR names a missing or read-only folder) it throws, naming the
// pattern and the error, so that the test fails there instead of writing its files elsewhere.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kalvora-test-XXXXXX";
        path = pattern;
        if (!mkdtemp(path.data())) {
            const int error = errno;
            throw std::runtime_error("cannot make a scratch folder from the pattern " + pattern + ": " +
                                     std::strerror(error) + " (errno " + std::to_string(error) + ")");
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
