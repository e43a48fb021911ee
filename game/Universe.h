#pragma once
// The game world: the whole state of a run. Every member function is defined here, inside the
// class, so the world reads as one piece. Planets, particles and essences are owned through the
// lists; whoever takes one out of its list deletes it. The destructor deletes none of them:
// Kalvora::onExit empties the lists first.
//
// Universe::mutex is the one lock between the main thread and the audio thread. The audio thread
// holds it for each whole block; the main thread holds it while it replaces or deletes the planet
// list and while it writes the voices' amplitudes or the volume, and never while the audio stream
// is opened or closed.

#include <string>
#include <vector>

#include <Poco/Mutex.h>

#include "game/BlackHole.h"
#include "game/Essence.h"
#include "game/Particle.h"
#include "game/Planet.h"
#include "game/Ship.h"
#include "kit/ofMain.h"

enum GameState {
    STATE_TITLE = 0,
    STATE_PLAYING = 1,
    STATE_LEVEL_DONE = 2,
    STATE_GAME_OVER = 3,
    STATE_WON = 4
};

// The line shown by the text screens; shared by all four.
inline int screenTextIndex = 0;

// The square field of a level, from (0, 0) to (side, side).
struct FieldBounds {
    ofPoint min;
    ofPoint max;
    ofPoint center;
    ofPoint size;
};

class Universe {
public:
    Ship ship;
    std::vector<Planet*> planets;
    std::vector<Particle*> particles;
    std::vector<Essence*> essences;
    BlackHole blackHole;
    int state = 0;
    int level = 0;
    int essencesToCollect = 0;
    int goodEssenceCount = 0;
    ofPoint camera;
    FieldBounds bounds;
    std::vector<float> audioBuffer;
    Poco::Mutex mutex;
    float volumeShown = 0;
    ofSoundPlayer thrustSound;
    ofSoundPlayer successSound;
    ofSoundPlayer explosionSound;
    ofTrueTypeFont font;

    // Start of a run: sounds, font, and level 0 in the title state.
    void setup() {
        audioBuffer.assign(256, 0.0f);
        state = STATE_TITLE;
        volumeShown = 0;
        setupSounds();
        font.loadFont("04B_03B_.TTF", 52, true, false, false, 0.3f, 0);
        level = 0;
        setLevelBounds();
        ship.setup(this);
        camera = ofPoint(bounds.center.x, bounds.center.y, 1800.0f);
        createPlanets();
        createEssences();
    }

    // The thrust loop runs silently from the start; the success chime greets the player once.
    void setupSounds() {
        thrustSound.loadSound("sounds/tolvi_thrust_01.wav", true);
        thrustSound.setVolume(0);
        thrustSound.setLoop(true);
        thrustSound.play();
        successSound.loadSound("sounds/tolvi_success_01.wav", true);
        successSound.setMultiPlay(true);
        successSound.setVolume(1.0f);
        successSound.play();
        explosionSound.loadSound("sounds/tolvi_explosion_01.wav", true);
        explosionSound.setMultiPlay(true);
        explosionSound.setVolume(1.0f);
    }

    void setLevelBounds() {
        int side = level < 1 ? 5000 : level < 6 ? 5000 * (level + 1) : 35000;
        float s = static_cast<float>(side);
        bounds.min = ofPoint(0, 0, 0);
        bounds.max = ofPoint(s, s, 0);
        bounds.size = ofPoint(s, s, 0);
        bounds.center = ofPoint(s / 2, s / 2, 0);
    }

    // Planets and essences both grow with the level: 2, then 2 per level + 2, capped at 200.
    static int bodyCountForLevel(int level) { return level < 1 ? 2 : level < 99 ? 2 * level + 2 : 200; }

    // Draws a count between 0.7 and 1.3 times n.
    static int varyCount(int n) {
        float low = n * 0.7;
        float high = n * 1.3;
        return static_cast<int>(ofRandom(low, high));
    }

    // New planets and a closed black hole for the current level, under the lock because the
    // audio thread walks the planet list. The last planet is always a tone planet.
    void createPlanets() {
        Poco::Mutex::ScopedLock lock(mutex);
        for (Planet* planet : planets) delete planet;
        planets.clear();
        blackHole.setup(this);
        int n = bodyCountForLevel(level);
        float reachFactor = level * 1.61f + 2.05f;
        if (reachFactor >= 10) reachFactor = 10;
        else if (reachFactor <= 2) reachFactor = 2;
        if (n > 100) n = varyCount(n);
        for (int i = 0; i < n; i++) addPlanet(reachFactor, false);
        addPlanet(reachFactor, true);
    }

    void addPlanet(float reachFactor, bool forceTone) {
        Planet* planet = new Planet();
        planet->setup(this, reachFactor);
        if (forceTone) {
            ofPoint position = planet->pos;
            planet->init(position, planet->radius, false, reachFactor);
        }
        planet->updateAmplitude(this);
        planets.push_back(planet);
    }

    // A new set of essences and the quota for the current level. A set with fewer than two good
    // essences is dealt again; the inner call sets the quota, and this one sets it once more.
    void createEssences() {
        goodEssenceCount = 0;
        for (Essence* essence : essences) delete essence;
        essences.clear();
        int n = bodyCountForLevel(level);
        if (n > 4) n = varyCount(n);
        for (int i = 0; i < n; i++) {
            Essence* essence = new Essence();
            essence->setup(this);
            if (essence->good) goodEssenceCount += 1;
            essences.push_back(essence);
        }
        if (goodEssenceCount < 2) createEssences();
        essencesToCollect = static_cast<int>(ofRandom(0.5f, 0.8f) * goodEssenceCount + 1.0f);
    }

    // One whole frame: world through the camera, HUD, then the text screen of the state.
    void draw() {
    }

    void drawTitleScreen() {
    }

    void drawLevelDoneScreen() {
    }

    void drawGameOverScreen() {
    }

    void drawWinScreen() {
    }
};
