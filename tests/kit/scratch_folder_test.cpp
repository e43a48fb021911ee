// The tests' scratch folder (tests/support) must stop a test whose temporary folder cannot hold
// it, rather than hand it a path that writes elsewhere.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "tests/support/log_and_files.h"

namespace {
// Sets TMPDIR while it lives and then puts back what was there.
class TmpDirSetting {
public:
    explicit TmpDirSetting(const char* value) {
        if (const char* old = std::getenv("TMPDIR")) before_ = old, hadOne_ = true;
        setenv("TMPDIR", value, 1);
    }
    ~TmpDirSetting() {
        if (hadOne_) setenv("TMPDIR", before_.c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::string before_;
    bool hadOne_ = false;
};
}  // namespace

TEST(ScratchFolder, WhenItCannotBeMadeThrowsNamingThePatternAndTheError) {
    const std::pair<const char*, std::string> cases[] = {
        {"/nonexistent-kalvora", "/nonexistent-kalvora/kalvora-test-XXXXXX: No such file or directory (errno 2)"},
        {"/sys", "/sys/kalvora-test-XXXXXX: "}};   // no one may make a folder there, root included
    for (const auto& [tmpDir, expected] : cases) {
        SCOPED_TRACE(tmpDir);
        TmpDirSetting setting(tmpDir);
        try {
            ScratchFolder folder;
            ADD_FAILURE() << "made " << folder.path;
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("cannot make a scratch folder from the pattern " + expected, 0), 0u) << message;
        }
    }
}
