#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "kit/ofUtils.h"
#include "kit/utils/data_file.h"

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

std::string reasonFor(int error) {
    switch (error) {
        case ENOENT: return "not found";
        case EACCES: return "permission denied";
        case EISDIR: return "is a directory";
        default: return kit::asReason(std::strerror(error));
    }
}
}  // namespace

void ofSetDataPathRoot(const std::string& folder) {
    root() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string ofToDataPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return root() + path;
}

// Opened without blocking, so that a FIFO in place of a file cannot hold the game up; the libraries
// that read the file open it again once it has passed.
std::string kit::dataFileProblem(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return reasonFor(errno);
    struct stat info {};
    const int statError = fstat(fd, &info) == 0 ? 0 : errno;
    close(fd);
    if (statError != 0) return reasonFor(statError);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (info.st_size == 0) return "empty";
    return "";
}

std::string kit::asReason(std::string message) {
    while (!message.empty() && (message.back() == '.' || std::isspace(static_cast<unsigned char>(message.back()))))
        message.pop_back();
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}
