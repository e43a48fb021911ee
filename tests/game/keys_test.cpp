// The keyboard: the volume keys on every screen, the ship's four flags in play only, the hidden
// 'g' (on press) and 'n' (on release), and key releases as the screens' way out.

#include <gtest/gtest.h>

#include "tests/support/expected_text.h"
#include "tests/support/headless_game.h"

namespace {

// Pairs a key with the ship flag it drives. The pointer to member lets one loop read or write the
// right flag on whichever ship a test has, as ship.*c.flag.
struct ControlKey {
    int key;
    bool Ship::*flag;
};

// Nine keys share four flags: two each for left, right and braking, and three for thrusting. The
// tests walk the whole table, so a new control key needs only a row here.
const ControlKey kControlKeys[] = {
    {'a', &Ship::turningLeft}, {OF_KEY_LEFT, &Ship::turningLeft}, {'d', &Ship::turningRight},
    {OF_KEY_RIGHT, &Ship::turningRight}, {'s', &Ship::braking}, {OF_KEY_DOWN, &Ship::braking},
    {' ', &Ship::thrusting}, {'w', &Ship::thrusting}, {OF_KEY_UP, &Ship::thrusting},
};

bool anyFlag(const Ship& ship) { return ship.thrusting || ship.braking || ship.turningLeft || ship.turningRight; }

}  // namespace

TEST(Keys, EachControlKeySetsAndClearsItsOwnFlagInPlay) {
    HeadlessGame game;
    Ship& ship = game.world.ship;
    game.world.state = STATE_PLAYING;
    // One game serves all the keys, so each key must leave every flag clear for the next; the
    // check after the release makes sure of that.
    for (const ControlKey& c : kControlKeys) {
        SCOPED_TRACE(c.key);
        game.runner.keyDown(c.key);
        EXPECT_TRUE(ship.*c.flag);
        // The flags add up as 0 or 1 each, so together with the check above a sum of 1 proves that
        // no other flag was set.
        int set = ship.thrusting + ship.braking + ship.turningLeft + ship.turningRight;
        EXPECT_EQ(set, 1) << "one flag per key";
        game.runner.keyDown(c.key);   // a repeated press sets it again
        EXPECT_TRUE(ship.*c.flag);
        game.runner.keyUp(c.key);
        EXPECT_FALSE(anyFlag(ship));
        EXPECT_EQ(game.world.state, STATE_PLAYING);
    }
}

TEST(Keys, UpperCaseAndOtherKeysDoNothingInPlay) {
    HeadlessGame game;
    game.world.state = STATE_PLAYING;
    // No deal gives a quota of -7, so an essence deal set off by one of these keys would show as a
    // changed quota.
    int quota = game.world.essencesToCollect = -7;
    // The casts give the list a single element type, which the loop needs to deduce it; chars
    // mixed with the plain int would not compile.
    for (int key : {int('W'), int('A'), int('S'), int('D'), int('G'), int('N'), int('='), int('x'), 27}) {
        game.runner.tap(key);
        EXPECT_FALSE(anyFlag(game.world.ship)) << key;
        EXPECT_EQ(game.world.state, STATE_PLAYING) << key;
    }
    EXPECT_EQ(game.world.essencesToCollect, quota);
    EXPECT_EQ(game.app->volume, 0.55f);
}

TEST(Keys, ControlKeysOutsidePlaySetAndClearNoFlag) {
    for (int state : {STATE_TITLE, STATE_LEVEL_DONE, STATE_GAME_OVER, STATE_WON}) {
        for (const ControlKey& c : kControlKeys) {
            SCOPED_TRACE(testing::Message() << "state " << state << " key " << c.key);
            // A release on these screens can change the state, so each key gets a new game.
            HeadlessGame game;
            game.world.state = state;
            game.runner.keyDown(c.key);
            EXPECT_FALSE(anyFlag(game.world.ship));
            // The flag is set by hand because the press outside play has just left it clear, and
            // there would be nothing for the release to keep.
            game.world.ship.*c.flag = true;
            game.world.state = state;
            game.runner.keyUp(c.key);
            EXPECT_TRUE(game.world.ship.*c.flag) << "a release outside play clears nothing";
        }
    }
}

// Held thrust carries over the level-done screen: its release starts play, the flag stays.
TEST(Keys, ThrustHeldIntoLevelDoneKeepsThrustingAfterPlayResumes) {
    HeadlessGame game;
    Universe& world = game.world;
    besideOpenBlackHole(world);
    game.runner.keyDown('w');
    game.app->onUpdate();
    ASSERT_EQ(world.state, STATE_LEVEL_DONE);
    // The release arrives while the level-done screen is up, so it is spent on leaving that screen
    // and never clears the flag.
    game.runner.keyUp('w');
    EXPECT_EQ(world.state, STATE_PLAYING);
    EXPECT_TRUE(world.ship.thrusting);
    float speed = world.ship.speed;
    game.app->onUpdate();
    // The growing speed shows that the kept flag really drives the ship and is not just left set.
    EXPECT_GT(world.ship.speed, speed);
}

TEST(Keys, SixMinusPressesGoBelowZeroAndTheHudShowsIt) {
    HeadlessGame game;
    // Only presses are sent, since a release on the title screen would start play and break the
    // state check below.
    for (int i = 0; i < 6; i++) game.runner.keyDown('-');
    // Six steps of 0.1 down from 0.55 give -0.05, so there is no floor at zero. The tolerance
    // allows for rounding in the repeated steps.
    EXPECT_NEAR(game.app->volume, -0.05f, 1e-5f);
    EXPECT_EQ(game.world.volumeShown, game.app->volume);
    EXPECT_EQ(game.world.state, STATE_TITLE) << "presses start nothing";
    game.frame();
    std::string label;
    // The label is found by its fixed beginning, which the helper gives when called with an empty
    // value.
    for (const ofDrawCall& call : game.callsOf(ofDrawCall::BitmapString))
        if (call.text.rfind(expected::hudMusicVolume(""), 0) == 0) label = call.text;
    const std::string shown = expected::hudMusicVolume("-0.05");
    // Only the start is compared, as the rounded sum may print more digits after -0.05. If no
    // label was found, the empty text fails here.
    EXPECT_EQ(label.substr(0, shown.size()), shown);
}

// The volume keys act on every screen, and repeat with every press.
TEST(Keys, VolumeKeysWorkInEveryState) {
    for (int state : {STATE_TITLE, STATE_PLAYING, STATE_LEVEL_DONE, STATE_GAME_OVER, STATE_WON}) {
        SCOPED_TRACE(state);
        HeadlessGame game;
        game.world.state = state;
        // Seven steps up from 0.55 give 1.25, so the volume is not capped at 1 either.
        for (int i = 0; i < 7; i++) game.runner.keyDown('+');
        EXPECT_NEAR(game.app->volume, 1.25f, 1e-5f);
        game.runner.keyDown('-');
        EXPECT_NEAR(game.app->volume, 1.15f, 1e-5f);
        EXPECT_EQ(game.world.volumeShown, game.app->volume);
        EXPECT_EQ(game.world.state, state);
    }
}

TEST(Keys, ReleaseOfAVolumeKeyStartsPlayFromTheTitle) {
    HeadlessGame game;
    // The tap ends with a release, and on the title a volume key's release starts play like
    // another key's.
    game.runner.tap('+');
    EXPECT_EQ(game.world.state, STATE_PLAYING);
}

// 'g' deals on every press (repeats too), in play only, and leaves the black hole as it was.
TEST(Keys, GDealsNewEssencesOnEachPressInPlay) {
    HeadlessGame game;
    Universe& world = game.world;
    world.essencesToCollect = -7;
    game.runner.keyDown('g');
    EXPECT_EQ(world.essencesToCollect, -7) << "not outside play";
    // This release leaves the title screen and so brings the game into play for the presses below.
    game.runner.keyUp('g');
    ASSERT_EQ(world.state, STATE_PLAYING);
    world.blackHole.isOpen = true;
    // The second press comes without a release between, as a held key repeats. The quota goes back
    // to -7 each time so that the second deal is seen as well.
    for (int press = 0; press < 2; press++) {
        world.essencesToCollect = -7;
        game.runner.keyDown('g');
        EXPECT_EQ(world.essencesToCollect, 2) << press;
        EXPECT_EQ(world.essences.size(), 2u);
    }
    EXPECT_TRUE(world.blackHole.isOpen);
}

// 'n' builds new planets and a closed black hole on its release, and leaves the essences alone.
TEST(Keys, NBuildsNewPlanetsOnReleaseInPlay) {
    HeadlessGame game;
    Universe& world = game.world;
    world.state = STATE_PLAYING;
    world.blackHole.isOpen = true;
    world.essencesToCollect = 0;
    // This copies the pointers, so the comparison at the end demands the same essence objects in
    // the same order, not just as many.
    std::vector<Essence*> essences = world.essences;
    // Valid only up to the release of 'n', which replaces the planets; after it the front planet
    // is read from the list again.
    Planet* firstPlanet = world.planets.front();
    firstPlanet->rotation = 1234;   // marks the old planet: a new one starts at rotation 0
    game.runner.keyDown('n');
    EXPECT_TRUE(world.blackHole.isOpen) << "nothing on the press";
    EXPECT_EQ(world.planets.front()->rotation, 1234);
    game.runner.keyUp('n');
    EXPECT_FALSE(world.blackHole.isOpen);
    EXPECT_EQ(world.planets.size(), 3u);
    EXPECT_EQ(world.planets.front()->rotation, 0);
    EXPECT_EQ(world.essences, essences);
    EXPECT_EQ(world.essencesToCollect, 0);
}

TEST(Keys, SpaceHeldAsThrustAtDeathRestartsOnRelease) {
    HeadlessGame game;
    Universe& world = game.world;
    world.state = STATE_PLAYING;
    calmWorld(world);
    game.runner.keyDown(' ');
    world.ship.alive = false;
    game.app->onUpdate();
    ASSERT_EQ(world.state, STATE_GAME_OVER);
    // A repeated press, as from a key still held, must not leave the game-over screen; only the
    // release below does.
    game.runner.keyDown(' ');
    EXPECT_EQ(world.state, STATE_GAME_OVER);
    game.runner.keyUp(' ');
    EXPECT_EQ(world.state, STATE_TITLE);
    EXPECT_TRUE(world.ship.alive);
    EXPECT_TRUE(world.ship.thrusting) << "flags set at the end stay through the restart";
}
