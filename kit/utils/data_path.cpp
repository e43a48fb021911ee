#include <unistd.h>

#include <climits>
#include <string>

#include "kit/ofUtils.h"

namespace {
// "data/" beside the executable, so the game runs from any working directory.
std::string defaultRoot() {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return "data/";
    std::string path(exe, static_cast<size_t>(length));
    return path.substr(0, path.find_last_of('/') + 1) + "data/";
}

std::string& root() {
    static std::string folder = defaultRoot();
    return folder;
}
}  // namespace

void ofSetDataPathRoot(const std::string& folder) {
    root() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string ofToDataPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return root() + path;
}
