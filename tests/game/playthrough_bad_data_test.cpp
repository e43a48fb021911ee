// The game on a damaged copy of its data folder: every picture, sound and the font at once
// missing, empty, cut short or overwritten with garbage. Each broken file must be reported with
// the full path that was tried and the reason, and the game must play on without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/support/headless_game.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { Missing, Empty, Truncated, Garbage };

const char* kSounds[] = {"sounds/tolvi_thrust_01.wav", "sounds/tolvi_success_01.wav",
                         "sounds/tolvi_explosion_01.wav"};
const char* kFont = "04B_03B_.TTF";

// Every picture and sound in the built data folder, and the font; the names the game asks for
// must all be among them.
std::vector<std::string> dataFiles() {
    std::vector<std::string> files = {kFont};
    const fs::path root = KALVORA_DATA_DIR;
    for (const char* folder : {"PNG32pix", "sounds"})
        for (const fs::directory_entry& entry : fs::directory_iterator(root / folder))
            files.push_back(fs::relative(entry.path(), root).string());
    return files;
}

void damage(const fs::path& file, Damage how) {
    if (how == Damage::Missing) {
        fs::remove(file);
        return;
    }
    auto size = fs::file_size(file);
    if (how == Damage::Empty) fs::resize_file(file, 0);
    if (how == Damage::Truncated) fs::resize_file(file, size / 2);
    if (how != Damage::Garbage) return;
    std::mt19937 random(static_cast<unsigned>(size));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (decltype(size) i = 0; i < size; ++i) out.put(static_cast<char>(random()));
}

class DamagedCopy {
public:
    explicit DamagedCopy(Damage how) : root_(folder_.path) {
        fs::copy(KALVORA_DATA_DIR, root_, fs::copy_options::recursive);
        for (const std::string& file : dataFiles()) damage(root_ / file, how);
    }
    std::string root() const { return root_.string(); }
    std::string path(const std::string& file) const { return (root_ / file).string(); }

private:
    ScratchFolder folder_;
    fs::path root_;
};

// Error lines that name the path, and give the reason too if one is asked for.
int errorsNaming(const HeadlessGame& h, const std::string& path, const std::string& reason = "") {
    int count = 0;
    for (const std::string& error : h.log.messages())
        if (error.find(path) != std::string::npos && error.find(reason) != std::string::npos) count++;
    return count;
}

// What follows the path in the error line of a picture, a sound or the font broken this way.
std::string reasonFor(Damage how) {
    const char* reasons[] = {": not found", ": empty", ": damaged: ", ": not a "};
    return reasons[static_cast<int>(how)];
}

bool pictureReported(const HeadlessGame& h, const DamagedCopy& data) {
    for (const std::string& file : dataFiles())
        if (file.rfind("PNG32pix/", 0) == 0 && errorsNaming(h, data.path(file)) == 0) return false;
    return true;
}

// The silent backend's record of a sound's load: 1 loaded, 0 failed, -1 never tried.
int loadResult(const std::string& sound) {
    for (const ofSoundEvent& event : ofSilentSoundEvents())
        if (event.kind == ofSoundEvent::Load && event.path == sound) return static_cast<int>(event.value);
    return -1;
}

TEST(BadData, TheDataFolderHoldsEveryFileTheGameReads) {
    std::vector<std::string> files = dataFiles();
    std::vector<std::string> expected = {kFont, kSounds[0], kSounds[1], kSounds[2]};
    for (const std::string& name : goodImageNames) expected.push_back("PNG32pix/" + name);
    for (const std::string& name : badImageNames) expected.push_back("PNG32pix/" + name);
    for (const std::string& file : expected)
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
}

std::string damageName(Damage how) {
    const char* names[] = {"Missing", "Empty", "Truncated", "Garbage"};
    return names[static_cast<int>(how)];
}

void PrintTo(Damage how, std::ostream* out) { *out << damageName(how); }

class BadData : public ::testing::TestWithParam<Damage> {};

TEST_P(BadData, EachBrokenFileIsReportedWithItsPathAndTheGamePlays) {
    DamagedCopy data(GetParam());
    HeadlessGame h(GameOptions().window(1920, 1080).data(data.root()));
    h.frames(70);
    EXPECT_TRUE(h.callsOf(ofDrawCall::TrueTypeString).empty()) << "text drawn without a font";
    EXPECT_FALSE(h.callsOf(ofDrawCall::Polygon).empty()) << "no world drawn";
    h.runner.tap(' ');
    ASSERT_EQ(h.world.state, STATE_PLAYING);

    // Enough new sets at a level with noise planets to have asked for every picture.
    Universe& world = h.world;
    world.level = 5;
    world.setLevelBounds();
    world.createPlanets();
    world.createEssences();
    for (int deal = 0; deal < 300 && !pictureReported(h, data); ++deal) h.runner.tap('g');

    h.runner.keyDown(OF_KEY_UP);
    h.frames(120);
    h.runner.keyUp(OF_KEY_UP);
    placeShip(h.ship, world.essences.front()->pos);
    h.frames(60);
    EXPECT_EQ(h.world.state, STATE_PLAYING);
    EXPECT_FALSE(world.essences.empty());
    EXPECT_TRUE(h.callsOf(ofDrawCall::Image).empty()) << "a broken picture was drawn";

    for (const std::string& file : dataFiles()) {
        int errors = errorsNaming(h, data.path(file));
        EXPECT_EQ(errorsNaming(h, data.path(file), reasonFor(GetParam())), errors)
            << file << ": a line without the reason";
        if (file.rfind("PNG32pix/", 0) == 0) {
            EXPECT_GE(errors, 1) << file;   // each essence loads its own picture
        } else {
            EXPECT_EQ(errors, 1) << file;
        }
        if (file.rfind("sounds/", 0) == 0) {
            EXPECT_EQ(loadResult(file), 0) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BadData,
                         ::testing::Values(Damage::Missing, Damage::Empty, Damage::Truncated, Damage::Garbage),
                         [](const auto& info) { return damageName(info.param); });

}  // namespace
