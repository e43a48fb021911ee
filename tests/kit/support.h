#pragma once
// Small fixtures shared by the kit's tests: a log collector and a scratch folder.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/ofLog.h"

// Collects what is logged while it lives.
struct LogCollector {
    std::vector<std::pair<ofLogLevel, std::string>> lines;
    LogCollector() {
        ofSetLogSink([this](ofLogLevel level, const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LogCollector() { ofSetLogSink(nullptr); }
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvora-kit-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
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
