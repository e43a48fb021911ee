/*
 * Runs a small recording app under ofHeadlessRunner and checks the order of its callbacks, the
 * frame number each one sees and what the renderer holds when drawing begins. The fixture gives
 * one recording renderer to both the kit and the app, and takes it from the kit again after the
 * test. A test builds a runner around the app, steps it, then compares the app's entries or the
 * renderer's records with literal values. The renderer, the sound backend and the frame number are
 * reached through global functions, so whatever a test installs there has to be taken out again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ofGraphics.h"
#include "kit/ofSoundBackend.h"
#include "kit_testing/ofHeadless.h"
#include "kit_testing/ofRecordingRenderer.h"
#include "tests/support/log_and_files.h"

namespace {
// Writes down every call with the frame number it saw, and what the renderer held when drawing began.
struct Diary : ofBaseApp {
    // Must be set before the first draw, since onDraw uses it unchecked.
    std::shared_ptr<ofRecordingRenderer> renderer;
    std::vector<std::string> entries;
    std::vector<ofDrawCall> callsBeforeDraw;
    ofPoint cornerAtDraw;
    // Starts at -1 so that a draw that never ran cannot pass for one that saw 0 flushes.
    int flushesAtDraw = -1;

    // The number is read at the moment of the call, so "update@1" after "draw@0" shows that the
    // counter moved between the two.
    void note(const std::string& what) { entries.push_back(what + "@" + std::to_string(ofGetFrameNum())); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onDraw() override {
        note("draw");
        callsBeforeDraw = renderer->calls;
        flushesAtDraw = renderer->flushes;
        // In the screen view a pixel projects onto itself: 1920 x 1080 gives (1919, 1079). This
        // has to be measured before the camera moves below.
        cornerAtDraw = renderer->project({ofGetWidth() - 1.0f, ofGetHeight() - 1.0f});
        ofGluLookAt(0, 0, 500, 0, 0, 0, 0, 1, 0);   // the next frame must not inherit this
        // Drops this frame's calls, so the next draw sees only what was recorded after this point.
        // The flush test relies on the flush count surviving it.
        renderer->clear();
    }
    void onKeyDown(int key) override { note("down " + std::to_string(key)); }
    void onKeyUp(int key) override { note("up " + std::to_string(key)); }
};

struct HeadlessRunner : testing::Test {
    std::shared_ptr<ofRecordingRenderer> renderer = std::make_shared<ofRecordingRenderer>();
    Diary app;
    void SetUp() override {
        app.renderer = renderer;
        ofSetCurrentRenderer(renderer);
    }
    void TearDown() override { ofSetCurrentRenderer(nullptr); }
};
}  // namespace

TEST_F(HeadlessRunner, DrivesTheAppInTheLoopsOrder) {
    // start() accounts for "start@0" and "update@0"; each frame then draws, advances the counter
    // and updates, so three frames end at "update@3".
    ofHeadlessRunner runner(app, 1280, 720);
    runner.start();
    runner.frames(3);
    EXPECT_EQ(app.entries, (std::vector<std::string>{"start@0", "update@0", "draw@0", "update@1", "draw@1",
                                                     "update@2", "draw@2", "update@3"}));
    EXPECT_EQ(ofGetFrameNum(), 3);
}

// The sound's once-a-frame work (a lost device's report) follows each frame's update, as in the
// GLUT loop.
TEST_F(HeadlessRunner, UpdatesTheSoundAfterEachFramesUpdate) {
    struct DiaryBackend : ofBaseSoundBackend {
        Diary* diary = nullptr;
        std::unique_ptr<ofBaseSoundPlayer> newPlayer() override { return nullptr; }
        void shutdown() override {}
        void update() override { diary->note("sound"); }
    };
    auto backend = std::make_shared<DiaryBackend>();
    backend->diary = &app;
    const std::shared_ptr<ofBaseSoundBackend> before = ofGetSoundBackend();
    ofSetSoundBackend(backend);
    ofHeadlessRunner runner(app, 1280, 720);
    runner.start();
    runner.frames(2);
    ofSetSoundBackend(before);
    // There is no "sound@0": the first update belongs to start(), not to a frame.
    EXPECT_EQ(app.entries, (std::vector<std::string>{"start@0", "update@0", "draw@0", "update@1", "sound@1",
                                                     "draw@1", "update@2", "sound@2"}));
}

TEST_F(HeadlessRunner, EachDrawStartsClearedInTheScreenView) {
    ofHeadlessRunner runner(app, 1920, 1080);
    runner.start();
    ofBackground(34);
    // Forgets what was recorded so far, so the single Background call expected below comes from
    // the second frame itself, whose draw also follows the first one's camera move.
    renderer->clear();
    runner.frames(2);
    ASSERT_EQ(app.callsBeforeDraw.size(), 1u);
    EXPECT_EQ(app.callsBeforeDraw[0].kind, ofDrawCall::Background);
    EXPECT_EQ(app.callsBeforeDraw[0].colour, (ofColor{34, 34, 34, 255}));
    EXPECT_NEAR(app.cornerAtDraw.x, 1919, 1e-3);
    EXPECT_NEAR(app.cornerAtDraw.y, 1079, 1e-3);
}

// The renderer may hold shapes back; the frame is not done until it has sent them.
TEST_F(HeadlessRunner, EachFrameEndsWithTheRendererSendingWhatItHolds) {
    ofHeadlessRunner runner(app, 1280, 720);
    runner.start();
    for (int frame = 0; frame < 3; ++frame) {
        runner.frame();
        // During frame 0 no flush has happened yet, and after it there is one.
        EXPECT_EQ(app.flushesAtDraw, frame);
        EXPECT_EQ(renderer->flushes, frame + 1);
    }
}

TEST_F(HeadlessRunner, ANewWindowSizeReachesTheScreenView) {
    ofHeadlessRunner runner(app, 1280, 720);
    runner.start();
    runner.setWindowSize(640, 480);
    runner.frame();
    EXPECT_NEAR(app.cornerAtDraw.x, 639, 1e-3);
    EXPECT_NEAR(app.cornerAtDraw.y, 479, 1e-3);
}

TEST_F(HeadlessRunner, ReportsWindowSizeAndJumpsFrames) {
    ofHeadlessRunner runner(app, 1280, 720);
    EXPECT_EQ(ofGetWidth(), 1280);
    EXPECT_EQ(ofGetHeight(), 720);
    runner.setWindowSize(1366, 768);
    EXPECT_EQ(ofGetWidth(), 1366);
    EXPECT_EQ(ofGetHeight(), 768);
    // Without start() the entries begin with the draw, which sees 59; the update after it sees 60.
    runner.setFrameNum(59);
    runner.frame();
    EXPECT_EQ(app.entries, (std::vector<std::string>{"draw@59", "update@60"}));
}

TEST_F(HeadlessRunner, ANewRunnerStartsAtFrameZero) {
    {
        ofHeadlessRunner first(app, 1280, 720);
        first.frames(5);
    }
    ofHeadlessRunner second(app, 1280, 720);
    EXPECT_EQ(ofGetFrameNum(), 0);
}

TEST_F(HeadlessRunner, KeysGoStraightToTheApp) {
    ofHeadlessRunner runner(app, 1280, 720);
    runner.keyDown(OF_KEY_LEFT);
    runner.keyUp(OF_KEY_LEFT);
    runner.tap('w');
    // 119 is the character code of 'w'; a tap is a down followed by an up, with no frame in
    // between.
    EXPECT_EQ(app.entries, (std::vector<std::string>{"down 356@0", "up 356@0", "down 119@0", "up 119@0"}));
}

// Apps set vertical sync in onStart, which the headless runner calls with no GL context at all:
// there it does nothing, says nothing and leaves the loop running.
TEST_F(HeadlessRunner, VerticalSyncWithoutAWindowIsHarmless) {
    struct SyncingApp : Diary {
        void onStart() override {
            ofSetVerticalSync(true);
            ofSetVerticalSync(false);
            note("start");
        }
    } syncing;
    // SetUp filled in only the fixture's own app, so this one needs the renderer by hand.
    syncing.renderer = renderer;
    LogCollector log;
    ofHeadlessRunner runner(syncing, 1280, 720);
    runner.start();
    runner.frames(1);
    EXPECT_EQ(syncing.entries, (std::vector<std::string>{"start@0", "update@0", "draw@0", "update@1"}));
    EXPECT_TRUE(log.lines.empty());
}
