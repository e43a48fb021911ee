/*
 * Puts a Universe into one of a few named scenes. parseScene() turns a name into a scene, and
 * apply() builds it once, going to the level first and then setting ship and run state on top. The
 * heavy play scene also needs keepHeavy() after each update, to hold the particle count and keep
 * the run in play.
 */
#include "stage/scenes.h"

#include <cmath>

#include "game/Kalvora.h"

namespace stage {
namespace {

constexpr float kTwoPi = 6.2831853f;

// Debris as a bump leaves it: around the ship, drifting outward at 0.5 a frame.
void addParticle(Universe& world) {
    const Ship& ship = world.ship;
    float angle = ofRandom(kTwoPi);
    float distance = ship.radius * ofRandom(1.2f, 12.0f);
    ofPoint offset(distance * std::cos(angle), distance * std::sin(angle), 0);
    Particle* particle = new Particle();
    // Scaling by 0.5 / length keeps the outward direction: an offset of (30, 40), length 50,
    // becomes (0.3, 0.4).
    particle->init(&world, ship.pos + offset, offset * (0.5f / offset.length()));
    world.particles.push_back(particle);
}

void goToLevel(Universe& world, int level) {
    world.level = level;
    world.setLevelBounds();
    world.createPlanets();
    world.createEssences();
}

void endRun(Universe& world, int level, float distance, int collected, int state) {
    goToLevel(world, level);
    world.ship.distance = distance;
    world.ship.essencesCollected = collected;
    world.state = state;
}

}  // namespace

// The scene is written only on a match, so after false the caller's variable is as it was.
bool parseScene(const std::string& name, Scene& scene) {
    static const struct { const char* name; Scene scene; } names[] = {
        {"title", Scene::Title}, {"play11", Scene::Play11}, {"leveldone", Scene::LevelDone},
        {"gameover", Scene::GameOver}, {"won", Scene::Won}};
    for (const auto& entry : names)
        if (name == entry.name) {
            scene = entry.scene;
            return true;
        }
    return false;
}

void apply(Universe& world, Scene scene) {
    switch (scene) {
    case Scene::Title:
        break;
    case Scene::Play11:
        goToLevel(world, kHeavyLevel);
        world.ship.thrusting = true;
        keepHeavy(world);
        break;
    case Scene::LevelDone:
        goToLevel(world, 4);
        world.ship.distance = 3.5f;
        world.state = STATE_LEVEL_DONE;
        break;
    case Scene::GameOver:
        endRun(world, 3, 7.25f, 5, STATE_GAME_OVER);
        world.ship.energy = 0;
        world.ship.alive = false;
        break;
    case Scene::Won:
        endRun(world, 11, 42.5f, 61, STATE_WON);
        break;
    }
}

void keepHeavy(Universe& world) {
    // The list holds raw pointers, so each particle is deleted before its entry is dropped.
    while (world.particles.size() > kHeavyParticles) {
        delete world.particles.back();
        world.particles.pop_back();
    }
    while (world.particles.size() < kHeavyParticles) addParticle(world);
    // From here on, whatever ended the run during an update is undone.
    world.state = STATE_PLAYING;
    world.ship.alive = true;
    world.ship.energy = 1.0f;
    world.blackHole.isOpen = false;
}

}  // namespace stage
