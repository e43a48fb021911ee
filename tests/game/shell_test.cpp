// The application shell: start-up settings, the audio stream's one opening at frame 10, and the
// exit path that stops the music before the world's lists are emptied.

#include <gtest/gtest.h>

#include "tests/support/headless_game.h"

namespace {

struct StreamCounts {
    int setups = ofGetNullSoundStats().setups.load();
    int closes = ofGetNullSoundStats().closes.load();
    int newSetups() const { return ofGetNullSoundStats().setups.load() - setups; }
    int newCloses() const { return ofGetNullSoundStats().closes.load() - closes; }
};

void expectListsEmpty(const Universe& world) {
    EXPECT_TRUE(world.planets.empty());
    EXPECT_TRUE(world.essences.empty());
    EXPECT_TRUE(world.particles.empty());
}

}  // namespace

TEST(Shell, StartTurnsOnBlendingAndEightCornerCircles) {
    HeadlessGame game;
    EXPECT_TRUE(game.renderer->alphaBlending);
    game.renderer->clear();
    ofCircle(0, 0, 10);
    ASSERT_EQ(game.renderer->calls.size(), 1u);
    EXPECT_EQ(game.renderer->calls[0].local.size(), 8u);
}

// The stream is set up by the update that sees frame 10, whatever the state, and never again.
TEST(Shell, OpensTheStreamOnceAtFrameTenInAnyState) {
    for (int state : {STATE_TITLE, STATE_PLAYING, STATE_GAME_OVER, STATE_WON}) {
        SCOPED_TRACE(state);
        StreamCounts counts;
        HeadlessGame game;
        game.world.state = state;
        game.frames(9);   // updates at frames 1 to 9
        EXPECT_EQ(counts.newSetups(), 0);
        EXPECT_EQ(game.app->blocksMixed.load(), 0) << "no audio before frame 10";
        game.frame();     // the update at frame 10
        EXPECT_EQ(ofGetFrameNum(), 10);
        EXPECT_EQ(counts.newSetups(), 1);
        EXPECT_TRUE(game.waitForBlocksAbove(0));
        game.frames(60);
        EXPECT_EQ(counts.newSetups(), 1);
    }
}

TEST(Shell, EscapeBeforeFrameTenEmptiesTheListsWithoutAStream) {
    StreamCounts counts;
    HeadlessGame game;
    game.frames(5);
    game.runner.keyDown(OF_KEY_ESC);
    EXPECT_EQ(game.world.state, STATE_TITLE);
    game.exit();
    expectListsEmpty(game.world);
    EXPECT_EQ(counts.newSetups(), 0);
    EXPECT_EQ(counts.newCloses(), 0);
    EXPECT_EQ(game.app->blocksMixed.load(), 0);
}

// Once onExit has closed the stream no block is mixed, so deleting the planets is safe.
TEST(Shell, ExitStopsTheMusicBeforeTheListsGo) {
    StreamCounts counts;
    HeadlessGame game;
    game.frames(12);
    ASSERT_TRUE(game.waitForBlocksAbove(2));
    game.exit();
    long mixed = game.app->blocksMixed.load();
    EXPECT_EQ(counts.newCloses(), 1);
    expectListsEmpty(game.world);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(game.app->blocksMixed.load(), mixed);
}

TEST(Shell, MouseAndResizeChangeNothing) {
    HeadlessGame game;
    ofPoint ship = game.world.ship.pos;
    game.app->onMouseMove(10, 10);
    game.app->onMouseDown(10, 10, 0);
    game.app->onMouseDrag(20, 20, 0);
    game.app->onMouseUp(20, 20, 0);
    game.app->onResize(640, 480);
    EXPECT_EQ(game.world.state, STATE_TITLE);
    EXPECT_EQ(game.world.ship.pos, ship);
}
