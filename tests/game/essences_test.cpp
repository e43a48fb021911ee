// Essences: how a level's set is dealt, where each one sits, its picture and its glowing disc.

#include <FreeImage.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "tests/support/body_fixture.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own for each test, removed afterwards: empty, or with every picture.
class EssenceTest : public BodyTest {
protected:
    ScratchFolder scratch;
    // Members are initialised in the order they are declared, so this line must stay below
    // scratch, whose path it copies.
    fs::path dataFolder = scratch.path;

    EssenceTest() { ofSetDataPathRoot(scratch.path); }

    // A 2 by 2 opaque picture under each of the eight names.
    void writePictures() {
        // The folder has to exist before the saves below, since FreeImage_Save creates files but
        // no directories.
        fs::create_directories(dataFolder / "PNG32pix");
        FIBITMAP* bitmap = FreeImage_Allocate(2, 2, 32);
        // The pitch is the length of one row in bytes, padding included, so two rows are filled.
        // At 0xff in every byte each pixel is white with full alpha.
        std::fill_n(FreeImage_GetBits(bitmap), FreeImage_GetPitch(bitmap) * 2, 0xff);
        for (int i = 0; i < 4; i++) {
            for (const std::string& name : {goodImageNames[i], badImageNames[i]})
                ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (dataFolder / "PNG32pix" / name).c_str()));
        }
        FreeImage_Unload(bitmap);
    }

    // Homes are picked from world->planets, so a test fills that list before it calls this.
    void deal(int level) {
        world->level = level;
        world->createEssences();
    }

    // Counts the flags in the list itself, as an independent check on the goodEssenceCount that
    // the world keeps.
    int goodInList() const {
        return static_cast<int>(std::count_if(world->essences.begin(), world->essences.end(),
                                              [](const Essence* e) { return e->good; }));
    }
};

bool endsWith(const std::string& text, const std::string& end) {
    // The size test must come first: the sizes are unsigned, so for a text shorter than the end
    // the subtraction would wrap round and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(EssenceTest, AnEssenceSitsOnAnOrbitOfItsHomeAndTakesItsKind) {
    for (bool noise : {false, true}) {
        // The only planet in the list during this pass, so the home can be no other. Its noise
        // flag decides the kind: a noise planet gives an essence that is not good.
        addPlanet(2000, 2500, 200, noise);
        for (unsigned seed = 1; seed <= 30; seed++) {
            ofSeedRandom(seed);
            log.clear();
            Essence essence;
            essence.setup(world.get());
            EXPECT_EQ(essence.universe, world.get());
            EXPECT_EQ(essence.home, world->planets[0]);
            EXPECT_EQ(essence.good, !noise);
            // The lower bound is the planet's own radius, so an essence's centre is never inside
            // its home.
            EXPECT_GE(essence.orbitDistance, 200);
            EXPECT_LT(essence.orbitDistance, 420);
            EXPECT_GE(essence.orbitAngle, 0);
            EXPECT_LT(essence.orbitAngle, 6.2831855f);
            // Near 2500 neighbouring floats are about 0.00024 apart, so the margin allows a few
            // rounding steps.
            EXPECT_NEAR(essence.pos.x, 2000 + essence.orbitDistance * std::cos(essence.orbitAngle), 1e-3);
            EXPECT_NEAR(essence.pos.y, 2500 + essence.orbitDistance * std::sin(essence.orbitAngle), 1e-3);
            EXPECT_EQ(essence.pos.z, 0);
            EXPECT_GE(essence.radius, 50);
            EXPECT_LT(essence.radius, 150);
            EXPECT_EQ(essence.glow, 0);
            EXPECT_GE(essence.glowSpeed, 0.01f);
            EXPECT_LT(essence.glowSpeed, 0.05f);
            // The picture was looked for under its kind's names, and its absence logged once.
            const std::vector<std::string> errors = log.messages();
            // An assertion that ends the test here, because errors[0] is read next.
            ASSERT_EQ(errors.size(), 1u);
            const std::string prefix = "Couldn't load image from " + (dataFolder / "PNG32pix/").string();
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
            const std::string* names = noise ? badImageNames : goodImageNames;
            // Which of the four names is drawn depends on the seed, so any one of them will do.
            EXPECT_TRUE(std::any_of(names, names + 4,
                                    [&](const std::string& n) { return endsWith(errors[0], n + ": not found"); }))
                << errors[0];
            // Without its picture the essence is drawn as its disc alone.
            renderer->clear();
            essence.draw();
            ASSERT_EQ(renderer->calls.size(), 1u);
            EXPECT_EQ(renderer->calls[0].kind, ofDrawCall::Polygon);
        }
        // Without this the next pass would find the first planet still at index 0 and could pick
        // it as the home.
        clearLists();
    }
}

TEST_F(EssenceTest, TheHomeIsChosenAmongAllPlanets) {
    for (int i = 0; i < 5; i++) addPlanet(1000 + 500 * i, 2000, 100, false);
    std::set<Planet*> homes;
    // If the five are equally likely, the chance that 200 draws miss one of them is about 5 *
    // 0.8^200, practically zero.
    for (int i = 0; i < 200; i++) {
        Essence essence;
        essence.setup(world.get());
        homes.insert(essence.home);
    }
    EXPECT_EQ(homes.size(), 5u);
}

TEST_F(EssenceTest, EachLevelDealsItsCountWithAtLeastTwoGood) {
    struct Case { int level; size_t fewest; size_t most; };
    const Case cases[] = {{0, 2, 2}, {1, 4, 4}, {2, 4, 7}, {5, 8, 15}, {10, 15, 28}, {11, 16, 31}};
    for (const Case& c : cases) {
        std::set<size_t> counts;
        world->level = c.level;
        world->setLevelBounds();
        for (unsigned seed = 1; seed <= 100; seed++) {
            ofSeedRandom(seed);
            world->createPlanets();
            deal(c.level);
            counts.insert(world->essences.size());
            EXPECT_GE(world->goodEssenceCount, 2);
            EXPECT_EQ(world->goodEssenceCount, goodInList());
            EXPECT_LE(world->essencesToCollect, world->goodEssenceCount);
            // The lowest quota is half the good ones plus one, cut to a whole number: 5 good give
            // 3.5, so 3. With 2 good it gives 2, which is also the upper limit above.
            EXPECT_GE(world->essencesToCollect, static_cast<int>(0.5f * world->goodEssenceCount + 1));
        }
        // A set is sorted, so its first element is the smallest count seen and its last the
        // largest.
        EXPECT_GE(*counts.begin(), c.fewest) << "level " << c.level;
        EXPECT_LE(*counts.rbegin(), c.most) << "level " << c.level;
        // Where the two limits are equal a single count may appear; elsewhere the count has to
        // vary with the seed, though it need not reach either limit.
        EXPECT_EQ(counts.size() > 1, c.fewest != c.most) << "level " << c.level;
    }
}

TEST_F(EssenceTest, LevelZeroAlwaysDealsTwoGoodAndAQuotaOfTwo) {
    for (unsigned seed = 1; seed <= 100; seed++) {
        ofSeedRandom(seed);
        world->createPlanets();
        deal(0);
        ASSERT_EQ(world->essences.size(), 2u);
        EXPECT_TRUE(world->essences[0]->good && world->essences[1]->good);
        EXPECT_EQ(world->goodEssenceCount, 2);
        EXPECT_EQ(world->essencesToCollect, 2);
    }
}

// With one tone planet among ten most sets have fewer than two good essences: each is thrown away
// whole, and a new set is dealt until one has two.
TEST_F(EssenceTest, ASetWithFewerThanTwoGoodIsDealtAgain) {
    // A draw is good about one time in ten, so a set of four has fewer than two good with a chance
    // of 0.9^4 + 4 * 0.1 * 0.9^3, about 0.95. Some nineteen deals per seed are to be expected.
    for (int i = 0; i < 9; i++) addPlanet(1000 + 300 * i, 2000, 100, true);
    addPlanet(1000, 3000, 100, false);
    size_t mostDeals = 0;
    for (unsigned seed = 1; seed <= 20; seed++) {
        ofSeedRandom(seed);
        log.clear();
        deal(1);
        ASSERT_EQ(world->essences.size(), 4u);
        EXPECT_GE(world->goodEssenceCount, 2);
        EXPECT_EQ(world->goodEssenceCount, goodInList());
        // Every essence dealt looked for its picture once, so the log counts whole sets.
        const size_t errors = log.messages().size();
        // Level 1 deals four at a time, so 76 errors would mean 19 sets. A remainder would mean
        // that a set was given up halfway.
        EXPECT_EQ(errors % 4, 0u);
        mostDeals = std::max(mostDeals, errors / 4);
    }
    EXPECT_GT(mostDeals, 1u);
}

TEST_F(EssenceTest, TheQuotaIsHalfToFourFifthsOfTheGoodOnesPlusOne) {
    for (int i = 0; i < 7; i++) addPlanet(1000 + 300 * i, 2000, 100, false);
    for (int i = 0; i < 3; i++) addPlanet(1000 + 300 * i, 3000, 100, true);
    // Quotas seen for each number of good essences, pooled over all levels and seeds.
    std::map<int, std::set<int>> quotas;
    ofSetLogLevel(OF_LOG_FATAL_ERROR);   // thousands of missing pictures
    for (int level = 0; level <= 5; level++) {
        for (unsigned seed = 1; seed <= 300; seed++) {
            // The level stays below 10, so every pair of seed and level gets a number of its own:
            // seed 3 at level 2 gives 32.
            ofSeedRandom(seed * 10 + level);
            deal(level);
            quotas[world->goodEssenceCount].insert(world->essencesToCollect);
        }
    }
    // The log level is shared by the whole kit, so it is put back for whatever runs next.
    ofSetLogLevel(OF_LOG_NOTICE);
    // For 10 good the quota runs from 0.5 * 10 + 1 = 6 up to, but not including, 0.8 * 10 + 1 = 9.
    // For 3 good it runs from 2.5 to 3.4, which cut to whole numbers gives 2 or 3.
    const std::map<int, std::set<int>> expected = {{2, {2}}, {3, {2, 3}}, {4, {3, 4}}, {10, {6, 7, 8}}};
    // A number of good essences that never came up reads as an empty set here, and so fails.
    for (const auto& [good, expectedQuotas] : expected) EXPECT_EQ(quotas[good], expectedQuotas) << good << " good";
}

TEST_F(EssenceTest, TheDiscGlowsInAndOutInTheColourOfItsKind) {
    // Alpha -1: the glow has just passed an end, and the alpha lies outside 0 to 255 for a frame.
    struct Case { bool good; float glow; float speed; float glowAfter; float speedAfter; int alpha; };
    // The glow moves first and gives the alpha: 0.75 * 255 = 191.25, cut to 191. Past an end the
    // speed turns round but the glow is not clamped, as in 0.875 to 1.125; landing exactly on 1 or
    // 0 does not turn it. These fractions are exact in binary, so they can be compared for
    // equality.
    const Case cases[] = {
        {true, 0.5f, 0.25f, 0.75f, 0.25f, 191},    {false, 0.5f, 0.25f, 0.75f, 0.25f, 191},
        {true, 0.875f, 0.25f, 1.125f, -0.25f, -1}, {true, 0.125f, -0.25f, -0.125f, 0.25f, -1},
        {true, 0.75f, 0.25f, 1.0f, 0.25f, 255},    {false, 0.25f, -0.25f, 0.0f, -0.25f, 0},
    };
    for (const Case& c : cases) {
        // Built by hand without setup, so it has no picture, and it belongs to the world's list,
        // which deletes it.
        Essence* essence = addEssence(300, 200, 80, c.good);
        essence->glow = c.glow;
        essence->glowSpeed = c.speed;
        renderer->clear();
        essence->draw();
        EXPECT_EQ(essence->glow, c.glowAfter);
        EXPECT_EQ(essence->glowSpeed, c.speedAfter) << c.glow;
        ASSERT_EQ(renderer->calls.size(), 1u);   // no picture: the disc alone
        const ofDrawCall& disc = renderer->calls[0];
        EXPECT_TRUE(disc.filled);
        // One corner for each step of the circle resolution, which is 8 in these tests.
        ASSERT_EQ(disc.local.size(), 8u);
        EXPECT_NEAR(planeDistance(disc.local[0], ofPoint(300, 200)), 80, 1e-3);
        if (c.alpha >= 0) {
            const unsigned char a = static_cast<unsigned char>(c.alpha);
            const ofColor colour = c.good ? ofColor{10, 255, 0, a} : ofColor{127, 127, 127, a};
            EXPECT_EQ(disc.colour, colour) << c.glow;
        }
    }
}

TEST_F(EssenceTest, ThePictureCoversTheDiscsSquareInTheDiscsTint) {
    // Must come before setup, which is where an essence looks for its picture.
    writePictures();
    addPlanet(2000, 2000, 200, false);
    Essence essence;
    essence.setup(world.get());
    EXPECT_TRUE(log.messages().empty());
    ASSERT_TRUE(essence.image.isAllocated());
    // Replaces the random glow from setup with a mid-range value, so the alpha stays within 0 to
    // 255 after the step to 0.53.
    essence.glow = 0.5f;
    essence.glowSpeed = 0.03f;
    renderer->clear();
    essence.draw();
    ASSERT_EQ(renderer->calls.size(), 2u);
    // The disc is call 0 and the picture call 1, so the picture lies on top.
    const ofDrawCall& picture = renderer->calls[1];
    ASSERT_EQ(picture.kind, ofDrawCall::Image);
    EXPECT_EQ(picture.colour, renderer->calls[0].colour);
    const float r = essence.radius;
    // An image call records two opposite corners: the least x and y, then the greatest.
    ASSERT_EQ(picture.local.size(), 2u);
    EXPECT_EQ(picture.local[0], ofPoint(essence.pos.x - r, essence.pos.y - r));
    EXPECT_NEAR(picture.local[1].x, essence.pos.x + r, 1e-3);
    EXPECT_NEAR(picture.local[1].y, essence.pos.y + r, 1e-3);
}

}  // namespace
