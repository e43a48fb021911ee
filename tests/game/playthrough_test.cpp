// Whole runs of the game, as a player sees them: the title, every level from 0 to the black hole
// of level 10, the level-done screens between them, the win and the restart; and runs that end in
// game over. The ship is moved through the world's public data (onto an essence, next to the
// open black hole), and each step is checked against what the screens and the HUD then show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/expected_text.h"
#include "tests/support/headless_game.h"

namespace {

const GameOptions kFullHd = GameOptions().window(1920, 1080);

// What each level from 0 to 11 is built with: the field's side, the planets (the random ones and
// the tone planet), and the fewest and the most essences a deal gives.
struct LevelShape {
    float side;
    int planets;
    int fewestEssences;
    int mostEssences;
};
const LevelShape kLevels[] = {{5000, 3, 2, 2},     {10000, 5, 4, 4},    {15000, 7, 4, 7},    {20000, 9, 5, 10},
                              {25000, 11, 7, 12},  {30000, 13, 8, 15},  {35000, 15, 9, 18},  {35000, 17, 11, 20},
                              {35000, 19, 12, 23}, {35000, 21, 14, 25}, {35000, 23, 15, 28}, {35000, 25, 16, 31}};

// Stands for the run's travelled distance in an expected screen line. The screens must show it as
// the HUD label "distance ..." of the same frame does, and that must be the ship's distance.
const std::string kDistance = "<distance>";

std::string withDistance(std::string line, const HeadlessGame& h) {
    size_t at = line.find(kDistance);
    if (at == std::string::npos) return line;
    const std::string label = h.hudLabel(expected::kHudDistanceY);
    const std::string shown = label.substr(expected::hudDistance("").size());
    EXPECT_NEAR(std::stof(shown), h.ship.distance, 1e-5f * std::max(1.0f, h.ship.distance)) << label;
    return line.replace(at, kDistance.size(), shown);
}

// Shows the screen for `frames` frames and checks every drawn line against the shared line index:
// it steps on each frame number divisible by 60, before that frame's line is drawn.
void expectScreenCycle(HeadlessGame& h, const std::vector<std::string>& lines, int frames) {
    int index = screenTextIndex;
    for (int i = 0; i < frames; ++i) {
        h.frame();
        int drawn = HeadlessGame::lastDrawnFrame();
        if (drawn % 60 == 0) index = (index + 1) % static_cast<int>(lines.size());
        const std::string line = withDistance(lines[index], h);
        if (h.screenText() != line) {
            ADD_FAILURE() << "frame " << drawn << ": drawn \"" << h.screenText() << "\", expected line "
                          << index << " \"" << line << "\"";
            return;
        }
    }
}

// An essence the ship can be put on without the wrap-around taking it elsewhere before the pickup
// (one frame's pull moves the ship by at most 15).
bool reachable(const Universe& world, const Essence& essence) {
    float side = world.bounds.size.x;
    return essence.pos.x > 20 && essence.pos.y > 20 && essence.pos.x < side - 20 && essence.pos.y < side - 20;
}

Essence* reachableEssence(Universe& world, bool good) {
    for (Essence* essence : world.essences)
        if (essence->good == good && reachable(world, *essence)) return essence;
    return nullptr;
}

void expectWorldOfLevel(Universe& world, int level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LevelShape& shape = kLevels[level];
    EXPECT_EQ(world.level, level);
    EXPECT_EQ(world.bounds.max, ofPoint(shape.side, shape.side, 0));
    ASSERT_EQ(static_cast<int>(world.planets.size()), shape.planets);
    EXPECT_EQ(world.planets.back()->noise, 0);
    EXPECT_FALSE(world.blackHole.isOpen);
    int count = static_cast<int>(world.essences.size());
    EXPECT_GE(count, shape.fewestEssences);
    EXPECT_LE(count, shape.mostEssences);
    int good = 0;
    for (const Essence* essence : world.essences) good += essence->good ? 1 : 0;
    EXPECT_EQ(world.goodEssenceCount, good);
    EXPECT_GE(good, 2);
    EXPECT_GE(world.essencesToCollect, static_cast<int>(0.5f * good + 1.0f));
    EXPECT_LE(world.essencesToCollect, good);
}

struct RunTally {
    int goodPickups = 0;
    int redeals = 0;      // 'g' presses when no good essence could be reached
    int newPlanets = 0;   // 'n' presses when a planet covered the black hole's centre
};

// Puts the ship on good essences, one a frame, until the quota is met and the black hole opens.
void collectQuota(HeadlessGame& h, RunTally& tally) {
    Universe& world = h.world;
    for (int guard = 0; world.essencesToCollect > 0; ++guard) {
        ASSERT_LT(guard, 300) << "quota " << world.essencesToCollect << " never met";
        Essence* target = reachableEssence(world, true);
        if (!target) {
            h.runner.tap('g');
            tally.redeals++;
            continue;
        }
        int quota = world.essencesToCollect, collected = h.ship.essencesCollected;
        int chimes = soundEventCount(kSuccessSound, ofSoundEvent::Play);
        placeShip(h.ship, target->pos);
        h.frame();
        ASSERT_EQ(h.world.state, STATE_PLAYING);
        int picked = h.ship.essencesCollected - collected;
        ASSERT_GE(picked, 1) << "the ship sat on a good essence and did not take it";
        EXPECT_EQ(quota - world.essencesToCollect, picked);
        EXPECT_EQ(soundEventCount(kSuccessSound, ofSoundEvent::Play) - chimes, picked);
        EXPECT_TRUE(h.ship.alive);
        EXPECT_GT(h.ship.energy, 0.0f);
        EXPECT_LE(h.ship.energy, 1.0f);
        tally.goodPickups += picked;
    }
    EXPECT_TRUE(world.blackHole.isOpen);
    EXPECT_EQ(world.blackHole.blinkPeriod, 5);
}

// The ship as the frame of the level-up found it.
struct ShipBefore {
    float distance = 0;
    float energy = 0;
};

// Starts the ship at rest 15 units from the open black hole's centre: the hole's pull, clamped to
// 15 a frame, carries it onto the centre in one update. Another side is tried if a planet's pull
// bends the path. False when no side leads in: a planet's body may cover the hole's centre.
bool enterBlackHole(HeadlessGame& h, ShipBefore& before) {
    for (int attempt = 0; attempt < 8 && h.world.state == STATE_PLAYING; ++attempt) {
        float angle = attempt * 0.785398f;
        placeShip(h.ship, h.world.blackHole.pos + ofPoint(15 * std::cos(angle), 15 * std::sin(angle)));
        before = {h.ship.distance, h.ship.energy};
        h.frame();
    }
    return h.world.state == STATE_LEVEL_DONE;
}

// Plays one level from its start to the level-done screen and checks the level-up. Where a planet
// keeps the ship off the black hole's centre, the player's way on is new planets ('n'), which
// close the hole, and new essences ('g') to open it again.
void playLevel(HeadlessGame& h, RunTally& tally) {
    Universe& world = h.world;
    int level = world.level;   // its world was checked when it was built
    ShipBefore before;
    for (int tries = 0; world.state == STATE_PLAYING; ++tries) {
        ASSERT_LT(tries, 20) << "the ship never reached the black hole's centre at level " << level;
        ASSERT_NO_FATAL_FAILURE(collectQuota(h, tally));
        if (enterBlackHole(h, before)) break;
        ASSERT_EQ(world.state, STATE_PLAYING);
        h.runner.tap('n');
        h.runner.tap('g');
        tally.newPlanets++;
    }
    ASSERT_EQ(world.state, STATE_LEVEL_DONE);
    expectWorldOfLevel(world, level + 1);
    EXPECT_GE(h.ship.distance, before.distance + 1.0f);
    EXPECT_LT(h.ship.distance, before.distance + 1.01f);
    EXPECT_GE(h.ship.energy, std::min(1.0f, before.energy + 0.05f));
    EXPECT_EQ(h.ship.force, ofPoint(0, 0, 0));
    EXPECT_EQ(screenTextIndex, 0);
    expectScreenCycle(h, expected::levelDoneLines(world.level, kDistance), level == 0 || level == 10 ? 600 : 250);
    h.runner.tap(level % 2 ? int(OF_KEY_UP) : 'x');
    EXPECT_EQ(h.world.state, STATE_PLAYING);
    EXPECT_EQ(screenTextIndex, 0);
}

void expectFreshTitle(HeadlessGame& h) {
    EXPECT_EQ(h.world.state, STATE_TITLE);
    EXPECT_EQ(screenTextIndex, 0);
    EXPECT_EQ(h.ship.energy, 1.0f);
    EXPECT_TRUE(h.ship.alive);
    EXPECT_EQ(h.ship.distance, 0.0f);
    EXPECT_EQ(h.ship.essencesCollected, 0);
    expectWorldOfLevel(h.world, 0);
    EXPECT_EQ(h.world.goodEssenceCount, 2);
    EXPECT_EQ(h.world.essencesToCollect, 2);
}

TEST(Playthrough, TitleEveryLevelWinAndRestart) {
    long long streamsBefore = ofGetNullSoundStats().setups, blocksBefore = ofGetNullSoundStats().blocks;
    HeadlessGame h(kFullHd);
    expectFreshTitle(h);
    EXPECT_EQ(soundEventCount(kSuccessSound, ofSoundEvent::Play), 1);
    EXPECT_EQ(soundEventCount(kExplosionSound, ofSoundEvent::Play), 0);

    h.frame();
    for (const expected::HudLabel& label : expected::startHud()) EXPECT_EQ(h.hudLabel(label.y), label.text);
    expectScreenCycle(h, expected::titleLines(), 100);
    auto title = h.callsOf(ofDrawCall::TrueTypeString);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_NEAR(title[0].points[0].x, 384, 0.01);
    EXPECT_NEAR(title[0].points[0].y, 540, 0.01);
    EXPECT_EQ(title[0].colour, (ofColor{0, 255, 0, 255}));

    h.runner.keyDown('q');
    EXPECT_EQ(h.world.state, STATE_TITLE) << "a press leaves the title";
    h.runner.keyUp('q');
    ASSERT_EQ(h.world.state, STATE_PLAYING);
    h.frame();
    EXPECT_EQ(h.screenText(), "") << "a screen line drawn in play";

    RunTally tally;
    for (int level = 0; level <= 10; ++level) {
        ASSERT_NO_FATAL_FAILURE(playLevel(h, tally)) << "level " << level;
        EXPECT_EQ(h.hudLabel(expected::kHudLevelY), expected::hudLevel(level + 1));
    }
    std::printf("[ run ] %d good essences collected, %d redeals, %d new planets, distance %g\n", tally.goodPickups,
                tally.redeals, tally.newPlanets, static_cast<double>(h.ship.distance));
    // The flight into a black hole can cross a good essence too, so the run may count more than
    // the tally of deliberate pickups; every one of them chimed once.
    EXPECT_GE(h.ship.essencesCollected, tally.goodPickups);
    EXPECT_EQ(soundEventCount(kSuccessSound, ofSoundEvent::Play), 1 + h.ship.essencesCollected);
    EXPECT_GE(soundEventCount(kExplosionSound, ofSoundEvent::Play), tally.goodPickups);

    // The first update played in level 11 ends the game in the won state.
    h.frame();
    ASSERT_EQ(h.world.state, STATE_WON);
    EXPECT_EQ(h.world.level, 11);
    expectScreenCycle(h, expected::endLines(true, 11, kDistance, h.ship.essencesCollected), 900);

    h.runner.tap('x');
    h.runner.keyDown(' ');
    EXPECT_EQ(h.world.state, STATE_WON) << "only the release of space restarts";
    h.runner.keyUp(' ');
    expectFreshTitle(h);

    EXPECT_EQ(ofGetNullSoundStats().setups - streamsBefore, 1) << "the stream opens once, at frame 10";
    for (int wait = 0; wait < 100 && ofGetNullSoundStats().blocks == blocksBefore; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(ofGetNullSoundStats().blocks, blocksBefore) << "no music block was mixed";
    long long closes = ofGetNullSoundStats().closes;
    h.exit();
    EXPECT_EQ(ofGetNullSoundStats().closes - closes, 1);
    EXPECT_TRUE(h.world.planets.empty() && h.world.essences.empty() && h.world.particles.empty());
}

// Ship placement that ends the run: into a planet's body until a bump drains the last energy, or
// onto a bad essence with almost no energy left.
enum class Death { Bump, BadPickup };

// A point inside a planet's body, halfway out, that no essence comes near: a good essence picked
// up in the frame of the fatal bump would refuel the dead ship above 0.
bool bumpPoint(const Universe& world, ofPoint& point) {
    for (const Planet* planet : world.planets) {
        for (int side = 0; side < 8; ++side) {
            float angle = side * 0.785398f;
            point = planet->pos + ofPoint(std::cos(angle), std::sin(angle)) * (planet->radius * 0.5f);
            bool clear = std::none_of(world.essences.begin(), world.essences.end(),
                                      [&point](const Essence* e) { return (e->pos - point).length() < 400; });
            if (clear) return true;
        }
    }
    return false;
}

void dieByBump(HeadlessGame& h) {
    ofPoint point;
    for (int deal = 0; deal < 200 && !bumpPoint(h.world, point); ++deal) h.runner.tap('g');
    ASSERT_TRUE(bumpPoint(h.world, point)) << "every planet's body had an essence near it in 200 deals";
    h.runner.keyDown(' ');   // held as thrust; its release on the game-over screen restarts
    for (int frame = 0; frame < 3000 && h.world.state == STATE_PLAYING; ++frame) {
        h.ship.energy = std::min(h.ship.energy, 0.0001f);
        placeShip(h.ship, point);
        h.frame();
    }
}

// A reachable bad essence with no good one within 400, which the pickup could reach first.
Essence* isolatedBadEssence(const Universe& world) {
    for (Essence* bad : world.essences) {
        if (bad->good || !reachable(world, *bad)) continue;
        bool clear = std::none_of(world.essences.begin(), world.essences.end(), [bad](const Essence* other) {
            return other->good && (other->pos - bad->pos).length() < 400;
        });
        if (clear) return bad;
    }
    return nullptr;
}

bool hasNoisePlanet(const Universe& world) {
    return std::any_of(world.planets.begin(), world.planets.end(), [](const Planet* p) { return p->noise != 0; });
}

// Level 3 as a level-up builds it, dealt again ('g') until a bad essence lies clear of the good
// ones. Its eight random planets are all tone planets for about one deal in 256, and then no
// deal of essences holds a bad one: such a level gets new planets ('n') first.
Essence* dealIsolatedBadEssence(HeadlessGame& h) {
    Universe& world = h.world;
    world.level = 3;
    world.setLevelBounds();
    world.createPlanets();
    world.createEssences();
    for (int deal = 0; deal < 200; ++deal) {
        if (Essence* bad = isolatedBadEssence(world)) return bad;
        if (!hasNoisePlanet(world)) h.runner.tap('n');
        h.runner.tap('g');
    }
    return nullptr;
}

void dieByBadPickup(HeadlessGame& h) {
    Universe& world = h.world;
    Essence* bad = dealIsolatedBadEssence(h);
    ASSERT_NE(bad, nullptr) << "no bad essence clear of the good ones in 200 deals at level 3";
    int quota = world.essencesToCollect, collected = h.ship.essencesCollected;
    int booms = soundEventCount(kExplosionSound, ofSoundEvent::Play);
    h.ship.energy = 0.0001f;
    placeShip(h.ship, bad->pos);
    h.frame();
    EXPECT_EQ(world.essencesToCollect, quota);
    EXPECT_EQ(h.ship.essencesCollected, collected);
    EXPECT_GE(soundEventCount(kExplosionSound, ofSoundEvent::Play) - booms, 2);
}

void PrintTo(Death death, std::ostream* out) { *out << (death == Death::Bump ? "Bump" : "BadPickup"); }

class GameOver : public ::testing::TestWithParam<Death> {};

TEST_P(GameOver, ShowsTheRunAndSpaceRestarts) {
    HeadlessGame h(kFullHd);
    h.runner.tap('a');
    ASSERT_EQ(h.world.state, STATE_PLAYING);
    Essence* first = reachableEssence(h.world, true);
    ASSERT_NE(first, nullptr);
    placeShip(h.ship, first->pos);
    h.frame();
    ASSERT_GE(h.ship.essencesCollected, 1) << "both of level 0's essences may lie under the ship";

    if (GetParam() == Death::Bump) ASSERT_NO_FATAL_FAILURE(dieByBump(h));
    else ASSERT_NO_FATAL_FAILURE(dieByBadPickup(h));
    ASSERT_EQ(h.world.state, STATE_GAME_OVER);
    EXPECT_FALSE(h.ship.alive);
    EXPECT_EQ(h.ship.energy, 0.0f);
    EXPECT_EQ(screenTextIndex, 0);
    int level = h.world.level;
    float side = h.world.bounds.size.x;

    expectScreenCycle(h, expected::endLines(false, level, kDistance, h.ship.essencesCollected), 900);
    EXPECT_EQ(h.hudLabel(expected::kHudEnergyY), expected::hudEnergy("0"));
    h.runner.tap('x');
    h.runner.tap('n');
    EXPECT_EQ(h.world.state, STATE_GAME_OVER);
    EXPECT_EQ(static_cast<int>(h.world.planets.size()), kLevels[level].planets) << "'n' acted outside play";
    bool thrustHeld = h.ship.thrusting;
    h.runner.keyUp(' ');
    expectFreshTitle(h);
    EXPECT_EQ(h.ship.thrusting, thrustHeld) << "a restart cleared a key flag";
    EXPECT_GE(h.ship.pos.x, 0.0f);
    EXPECT_LT(h.ship.pos.x, side);
    EXPECT_GE(h.ship.pos.y, 0.0f);
    EXPECT_LT(h.ship.pos.y, side);
    expectScreenCycle(h, expected::titleLines(), 100);
}

INSTANTIATE_TEST_SUITE_P(Playthrough, GameOver, ::testing::Values(Death::Bump, Death::BadPickup),
                         [](const auto& info) { return info.param == Death::Bump ? "Bump" : "BadPickup"; });

// The gravity law has no direction at a body's very centre; a ship put there must not turn into
// NaN, which would lose it for the rest of the run.
TEST(Playthrough, ShipOnTheOpenBlackHolesCentreStaysFinite) {
    HeadlessGame h(kFullHd);
    h.runner.tap('x');
    RunTally tally;
    ASSERT_NO_FATAL_FAILURE(collectQuota(h, tally));
    placeShip(h.ship, h.world.blackHole.pos);
    for (int frame = 0; frame < 120; ++frame) {
        h.frame();
        ASSERT_TRUE(isFinite(h.ship.pos) && isFinite(h.ship.vel) && isFinite(h.ship.force)) << "frame " << frame;
    }
}

}  // namespace
