// Every failed load of a picture, a sound or a font gives its real reason, in the same words for
// the same fault whichever library reads the file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/sound/sound_file.h"
#include "tests/support/huge_png.h"
#include "tests/support/log_and_files.h"
#include "tests/support/wav_header.h"

namespace {
enum class Loader { Picture, Sound, Font };
const Loader kLoaders[] = {Loader::Picture, Loader::Sound, Loader::Font};

const char* nameOf(Loader loader) {
    const char* names[] = {"picture", "sound", "font"};
    return names[static_cast<int>(loader)];
}

// What follows the prefix in the one line logged, or a description of what was logged instead.
std::string reasonAfter(const LogCollector& log, const std::string& prefix) {
    if (log.lines.size() != 1) return "(" + std::to_string(log.lines.size()) + " lines logged)";
    const std::string& line = log.lines[0].second;
    if (log.lines[0].first != OF_LOG_ERROR || line.compare(0, prefix.size(), prefix) != 0)
        return "(unexpected line: " + line + ")";
    return line.substr(prefix.size());
}

// The reason the load gives, "" when the file loaded.
std::string loadReason(Loader loader, const std::string& path) {
    LogCollector log;
    if (loader == Loader::Picture) {
        ofImage image;
        return image.loadImage(path) ? "" : reasonAfter(log, "Couldn't load image from " + path + ": ");
    }
    if (loader == Loader::Font) {
        ofTrueTypeFont font;
        return font.loadFont(path, 52) ? "" : reasonAfter(log, "ofTrueTypeFont: couldn't load font from " + path + ": ");
    }
    SoundFileData data;
    std::string error;
    return readSoundFile(path, data, error) ? "" : error;
}

// A file of the kind that loads.
std::string writeGood(Loader loader, const ScratchFolder& folder, const std::string& name) {
    const std::string path = folder.file(name);
    if (loader == Loader::Picture) huge_png::write(path, 32, 32, huge_png::Kind::Rgba);
    if (loader == Loader::Sound) wav_header::writeSilence(path, 44100, 2, 22050);
    if (loader == Loader::Font) std::filesystem::copy_file(std::string(KALVORA_DATA_DIR) + "/04B_03B_.TTF", path);
    return path;
}

bool runningAsRoot() { return geteuid() == 0; }

// Root reads files whatever their permission bits say: the test runs again in a process of the
// user nobody, and passes when that run passes. The build folder may be closed to other users, so
// that process runs a copy of this program.
void rerunAsNobody() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    ScratchFolder folder;
    chmod(folder.path.c_str(), 0755);
    const std::string program = folder.file("kit_tests");
    std::filesystem::copy_file("/proc/self/exe", program);
    const std::string output = folder.file("output.txt");   // written by this user's shell
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + program +
                                " --gtest_filter=" + test->test_suite_name() + "." + test->name() + " >" +
                                output + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "as nobody:\n" << readFile(output);
    EXPECT_NE(readFile(output).find("[  PASSED  ] 1 test"), std::string::npos) << readFile(output);
}
}  // namespace

TEST(LoadErrors, TheSameFaultHasTheSameReasonForEveryKindOfFile) {
    for (Loader loader : kLoaders) {
        SCOPED_TRACE(nameOf(loader));
        ScratchFolder folder;
        const std::string good = readFile(writeGood(loader, folder, "good"));
        folder.write("empty", "");
        folder.write("garbage", std::string(4000, '\x5a'));
        folder.write("truncated", good.substr(0, good.size() / 2));
        std::filesystem::create_directory(folder.file("folder"));
        ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);   // opened blindly, it would block

        EXPECT_EQ(loadReason(loader, folder.file("good")), "");
        EXPECT_EQ(loadReason(loader, folder.file("missing")), "not found");
        EXPECT_EQ(loadReason(loader, folder.file("missing-folder/good")), "not found");
        EXPECT_EQ(loadReason(loader, folder.file("folder")), "is a directory");
        EXPECT_EQ(loadReason(loader, folder.file("fifo")), "not a regular file");
        EXPECT_EQ(loadReason(loader, folder.file("empty")), "empty");
        const std::string foreign[] = {"not a PNG picture", "not a sound file", "not a font file"};
        EXPECT_EQ(loadReason(loader, folder.file("garbage")), foreign[static_cast<int>(loader)]);
        EXPECT_EQ(loadReason(loader, folder.file("truncated")).rfind("damaged: ", 0), 0u)
            << loadReason(loader, folder.file("truncated"));
    }
}

// The reason comes before anything is read, so the bytes need not be a picture, a sound or a font.
TEST(LoadErrors, AFileOrAFolderWithoutReadPermissionIsReportedSo) {
    if (runningAsRoot()) return rerunAsNobody();
    ScratchFolder folder;
    const std::string locked = folder.write("locked", "bytes of any kind");
    std::filesystem::create_directory(folder.file("closed"));
    const std::string inClosed = folder.write("closed/inside", "bytes of any kind");
    chmod(locked.c_str(), 0);
    chmod(folder.file("closed").c_str(), 0);
    for (Loader loader : kLoaders) {
        SCOPED_TRACE(nameOf(loader));
        EXPECT_EQ(loadReason(loader, locked), "permission denied");
        EXPECT_EQ(loadReason(loader, inClosed), "permission denied");
    }
    chmod(folder.file("closed").c_str(), 0700);   // so that the scratch folder can be removed
}
