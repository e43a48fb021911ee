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

#include "BlackHole.h"
#include "Essence.h"
#include "Particle.h"
#include "Planet.h"
#include "Ship.h"
#include "kit/ofMain.h"

// The music's format: the voices are tuned for this rate, and the stream asks for blocks of this
// many frames, each mixed whole in the world's buffer.
constexpr int kSampleRate = 44100;
constexpr int kFramesPerBlock = 256;

// 2 pi as the double at which a tone voice's phase wraps; the debris rings and the essences' orbit
// angles are drawn with it too.
constexpr double kTwoPi = 6.283185307179586;

// The field is a square whose side grows by one step a level, up to the largest side at level 6.
constexpr int kFieldSideStep = 5000;
constexpr int kMaxFieldSide = 35000;

// The game is won once the black hole of this level is passed.
constexpr int kLastLevel = 10;

// The camera looks straight down from its height. Each frame it closes kCameraFollowShare of its
// gap to the ship and kCameraZoomShare of its gap to the height that the ship's speed asks for
// (both in double precision). That height rises from kCameraHeightAtRest towards
// kCameraHeightAtMaxSpeed at kMaxSpeed and is kept between the lowest and the highest height, so
// the highest is reached at about half the speed bound.
constexpr float kCameraStartHeight = 1800.0f;
constexpr double kCameraFollowShare = 0.052;
constexpr double kCameraZoomShare = 0.00725;
constexpr float kCameraHeightAtRest = 1200.0f;
constexpr float kCameraHeightAtMaxSpeed = 10000.0f;
constexpr float kCameraLowestHeight = 1000.0f;
constexpr float kCameraHighestHeight = 5500.0f;

// The quota is a random share of the good essences dealt, plus one.
constexpr float kMinQuotaShare = 0.5f;
constexpr float kMaxQuotaShare = 0.8f;

// The HUD, in window pixels: the energy bar and below it the quota bar, each kHudBarHeight high,
// then the labels, one a row. A met quota flashes its bar full on one frame in kQuotaFlashPeriod.
constexpr int kHudBarHeight = 25;
constexpr int kHudLabelX = 5;
constexpr int kHudFirstRow = 70;
constexpr int kHudRowHeight = 10;
constexpr int kQuotaFlashPeriod = 10;

// The text screens' font size, and how many frames each of their lines stays: a second.
constexpr int kScreenFontSize = 52;
constexpr int kFramesPerScreenLine = 60;

enum GameState {
    STATE_TITLE = 0,
    STATE_PLAYING = 1,
    STATE_LEVEL_DONE = 2,
    STATE_GAME_OVER = 3,
    STATE_WON = 4
};

// Deletes every object a list owns and leaves the list empty.
template <typename T> void deleteAll(std::vector<T*>& list) {
    for (T* item : list) delete item;
    list.clear();
}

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
        audioBuffer.assign(kFramesPerBlock, 0.0f);
        state = STATE_TITLE;
        volumeShown = 0;
        setupSounds();
        font.loadFont("04B_03B_.TTF", kScreenFontSize, true, false, false, 0.3f, 0);
        level = 0;
        setLevelBounds();
        ship.setup(this);
        camera = ofPoint(bounds.center.x, bounds.center.y, kCameraStartHeight);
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
        int side = level < 1 ? kFieldSideStep : level < 6 ? kFieldSideStep * (level + 1) : kMaxFieldSide;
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
        deleteAll(planets);
        blackHole.setup(this);
        int n = bodyCountForLevel(level);
        float reachFactor = level * kReachFactorPerLevel + kReachFactorAtLevel0;
        if (reachFactor >= kMaxReachFactor) reachFactor = kMaxReachFactor;
        else if (reachFactor <= kMinReachFactor) reachFactor = kMinReachFactor;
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
        deleteAll(essences);
        int n = bodyCountForLevel(level);
        if (n > 4) n = varyCount(n);
        for (int i = 0; i < n; i++) {
            Essence* essence = new Essence();
            essence->setup(this);
            if (essence->good) goodEssenceCount += 1;
            essences.push_back(essence);
        }
        if (goodEssenceCount < 2) createEssences();
        essencesToCollect = static_cast<int>(ofRandom(kMinQuotaShare, kMaxQuotaShare) * goodEssenceCount + 1.0f);
    }

    // One whole frame: world through the camera, HUD, then the text screen of the state.
    void draw() {
        ofBackground(34, 255);
        drawWorld();
        ofSetupScreen();
        drawHud();
        ofSetColor(0, 255, 0);
        if (state == STATE_TITLE) drawTitleScreen();
        if (state == STATE_LEVEL_DONE) drawLevelDoneScreen();
        if (state == STATE_GAME_OVER) drawGameOverScreen();
        if (state == STATE_WON) drawWinScreen();
    }

    // The field seen straight down from the camera, on top of the kit's screen view. The bodies
    // set their own colours and leave filling on after the black hole.
    void drawWorld() {
        ofGluLookAt(camera.x, camera.y, camera.z, camera.x, camera.y, 0, 0, 1, 0);
        ofSetColor(0);
        ofNoFill();
        ofRect(bounds.min.x, bounds.min.y, bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y);
        for (Planet* planet : planets) planet->draw();
        blackHole.draw();
        for (Essence* essence : essences) essence->draw();
        for (Particle* particle : particles) particle->draw();
        ship.draw();
    }

    // Energy and quota bars and the labels. The bars are solid because the black hole's body left
    // filling on.
    void drawHud() {
        int width = ofGetWidth();
        ofSetColor(0, 255, 128);
        ofRect(0, 0, ship.energy * width, kHudBarHeight);
        ofSetColor(0, 255, 0);
        float quota = ofMap(static_cast<float>(essencesToCollect), 0, static_cast<float>(goodEssenceCount), 0,
                            static_cast<float>(width), false);
        ofRect(0, kHudBarHeight, quota, kHudBarHeight);
        if (essencesToCollect == 0 && ofGetFrameNum() % kQuotaFlashPeriod == 0)
            ofRect(0, kHudBarHeight, width, kHudBarHeight);
        ofSetColor(0, 50, 25);
        const std::string labels[] = {"Kalvora", "level " + ofToString(level),
                                      "energy " + ofToString(ship.energy),
                                      "distance " + ofToString(ship.distance),
                                      "musicvolume " + ofToString(volumeShown)};
        int y = kHudFirstRow;
        for (const std::string& label : labels) {
            ofDrawBitmapString(label, kHudLabelX, y);
            y += kHudRowHeight;
        }
    }

    // The mechanism of all four text screens: one line at a time, the next on every frame whose
    // number is a multiple of kFramesPerScreenLine, drawn in the colour draw() set, a fifth in and
    // halfway down.
    void drawScreenLine(const std::vector<std::string>& lines) {
        int count = static_cast<int>(lines.size());
        if (ofGetFrameNum() % kFramesPerScreenLine == 0) screenTextIndex = (screenTextIndex + 1) % count;
        float x = static_cast<float>(ofGetWidth() / 5);
        float y = static_cast<float>(ofGetHeight() / 2);
        font.drawString(lines[screenTextIndex % count], x, y);
    }

    void drawTitleScreen() {
        // The two credits differ in one space at the start of the fifth row.
        static const std::vector<std::string> lines = {
            "KALVORA", " ", "PRESS ANY KEY\n TO BEGIN", " ", "CURSOR or \nWASD keys\n+- VOLUME", " ",
            "SAVE YOUR EARTH", " ", "COLLECT ESSENCES", " ", "TIMETRAVEL\nTHRU\nBLACKHOLE", " ", "FIX HOME", " ",
            "KALVORA\nFLY BY GRAVITY\nGATHER ESSENCES\nEVERY WORLD\n HUMS ITS OWN\nTUNE", " ",
            "KALVORA\nFLY BY GRAVITY\nGATHER ESSENCES\nEVERY WORLD\nHUMS ITS OWN\nTUNE", " "};
        drawScreenLine(lines);
    }

    // The level-up has raised the level already: line 0 names the level just finished.
    void drawLevelDoneScreen() {
        drawScreenLine({"YOU WIN\nLEVEL " + ofToString(level - 1), "", "TRAVELLED " + ofToString(ship.distance), "",
                        "GETREADY\nLEVEL " + ofToString(level), "", "PRESS ANY KEY\n TO BEGIN", "", "KALVORA", ""});
    }

    void drawGameOverScreen() {
        std::vector<std::string> lines = endScreenLines("GAME OVER");
        lines[7] = "YOUR WORLD IS DEAD";
        lines[8] = "FOLD SPACE\nTRY AGAIN";
        lines[10] = "PRESS SPACE TO START";
        drawScreenLine(lines);
    }

    void drawWinScreen() {
        std::vector<std::string> lines = endScreenLines("YOU WIN!!");
        lines[7] = "YOUR WORLD WILL ENDURE!";
        lines[8] = "CONGRATULATIONS!";
        lines[9] = "CONGRATULATIONS!\nYOU BEAT KALVORA!";
        drawScreenLine(lines);
    }

    // The 14 lines of an end screen with the heading and the run's results filled in; the rest
    // are empty until the caller adds its own.
    std::vector<std::string> endScreenLines(const std::string& heading) {
        std::vector<std::string> lines(14);
        lines[0] = heading;
        lines[2] = "YOU REACHED\nLEVEL " + ofToString(level);
        lines[4] = "TRAVELLED\n" + ofToString(ship.distance);
        lines[6] = "COLLECTED " + ofToString(ship.essencesCollected) + "\nESSENCES";
        return lines;
    }
};
