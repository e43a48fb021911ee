// The application: the kit calls these operations on the main thread, except onAudioOutput,
// which its audio thread calls once per block from the music's start on.
//
// One update reads top to bottom as a list of named steps; the game-state machine lives at its end
// and in the key-release handler (start play, restart). The two threads meet only under
// Universe::mutex: the audio thread holds it for each whole block, the main thread while it writes
// what a block reads (amplitudes, volume) or replaces the planet list (Universe::createPlanets takes
// it itself, so nothing here calls that with the lock held). The lock is never held while the
// stream is opened or closed, because closing waits for a block that may be waiting for the lock.

#include "Kalvora.h"

#include <algorithm>
#include <cmath>

namespace {

// The music starts on this frame, whatever the state; the stream asks the device to queue this
// many blocks.
constexpr int kMusicStartFrame = 10;
constexpr int kStreamBlocks = 4;

// The music's volume at the start, and what one press of + or - adds or takes. The step is a
// double: the float volume changes in double precision.
constexpr float kStartVolume = 0.55f;
constexpr double kVolumeStep = 0.1;

// The thrust loop's volume at rest and at kMaxSpeed; it follows the speed without limits.
constexpr float kThrustVolumeAtRest = 0.01f;
constexpr float kThrustVolumeAtMaxSpeed = 2.0f;

// --- The steps of one update --------------------------------------------------------------------

void moveShip(Universe& world) {
    if (world.state != STATE_PLAYING) return;
    world.ship.update();
    world.thrustSound.setVolume(
        ofMap(world.ship.speed, 0.0f, kMaxSpeed, kThrustVolumeAtRest, kThrustVolumeAtMaxSpeed, false));
}

void updateVoices(Universe& world) {
    Poco::Mutex::ScopedLock lock(world.mutex);
    for (Planet* planet : world.planets) planet->updateAmplitude(&world);
}

// Ages every particle once, in list order, and drops the faded ones keeping the order.
void updateDebris(Universe& world) {
    std::vector<Particle*>& particles = world.particles;
    size_t kept = 0;
    for (Particle* particle : particles) {
        particle->update();
        if (particle->life <= 0) delete particle;
        else particles[kept++] = particle;
    }
    particles.resize(kept);
}

void followShip(Universe& world) {
    world.camera.x += (world.ship.pos.x - world.camera.x) * kCameraFollowShare;
    world.camera.y += (world.ship.pos.y - world.camera.y) * kCameraFollowShare;
}

// The offsets stay in the camera's position; the follow pulls it back over the next updates.
void shakeCamera(Universe& world) {
    if (!world.ship.touching) return;
    float shake = world.ship.shake;
    world.camera.x += ofRandom(-shake, shake);
    world.camera.y += ofRandom(-shake, shake);
}

// The faster the ship, the higher the camera.
void zoomCamera(Universe& world) {
    float target =
        ofMap(std::fabs(world.ship.speed), 0.0f, kMaxSpeed, kCameraHeightAtRest, kCameraHeightAtMaxSpeed, false);
    if (target >= kCameraHighestHeight) target = kCameraHighestHeight;
    else if (target <= kCameraLowestHeight) target = kCameraLowestHeight;
    world.camera.z += (target - world.camera.z) * kCameraZoomShare;
}

// --- Transitions --------------------------------------------------------------------------------

// The ship keeps its place, motion and key flags into the next level; only its fuel and the
// distance count change.
void levelUp(Universe& world) {
    world.level += 1;
    world.setLevelBounds();
    world.createPlanets();
    world.createEssences();
    world.ship.distance += 1.0;
    world.ship.refuel();
    world.ship.force = ofPoint(0, 0, 0);
    world.state = STATE_LEVEL_DONE;
}

bool shipInOpenBlackHole(const Universe& world) {
    if (!world.blackHole.isOpen) return false;
    return (world.ship.pos - world.blackHole.pos).lengthSquared() < kCaptureDistanceSq;
}

// Death wins over reaching the black hole; the win is not checked in the update of a level-up.
void checkState(Universe& world) {
    if (world.state != STATE_PLAYING) return;
    if (!world.ship.alive) world.state = STATE_GAME_OVER;
    else if (shipInOpenBlackHole(world)) levelUp(world);
    else if (world.level > kLastLevel) world.state = STATE_WON;
}

void startPlay(Universe& world) {
    world.state = STATE_PLAYING;
    screenTextIndex = 0;
}

// A new run from the title. The ship lands anywhere in the field of the level that ended (y is
// drawn first) and keeps its motion and key flags; the camera glides after it.
void restart(Universe& world) {
    Ship& ship = world.ship;
    float y = ofRandom(world.bounds.min.y, world.bounds.max.y);
    float x = ofRandom(world.bounds.min.x, world.bounds.max.x);
    ship.pos = ofPoint(x, y, 0);
    ship.energy = 1.0f;
    ship.alive = true;
    ship.distance = 0;
    ship.essencesCollected = 0;
    world.level = 0;
    world.setLevelBounds();
    world.createPlanets();
    world.createEssences();
    world.state = STATE_TITLE;
    screenTextIndex = 0;
}

// --- Keys -----------------------------------------------------------------------------------------

// The ship's control flag that a key drives, or null for any other key.
bool* controlFlag(Ship& ship, int key) {
    switch (key) {
    case 'a': case OF_KEY_LEFT: return &ship.turningLeft;
    case 'd': case OF_KEY_RIGHT: return &ship.turningRight;
    case 's': case OF_KEY_DOWN: return &ship.braking;
    case ' ': case 'w': case OF_KEY_UP: return &ship.thrusting;
    default: return nullptr;
    }
}

// --- Music ----------------------------------------------------------------------------------------

// The plain sum of the voices, each at its amplitude: no normalising, no clipping.
float mixSample(const std::vector<Planet*>& planets) {
    float sample = 0;
    for (Planet* planet : planets) sample += planet->voiceSample() * planet->amplitude;
    return sample;
}

// Channels 0 and 1 of each frame; a one-channel block gets channel 0 only, so nothing is ever
// written past the block. Further channels keep the zeros the kit put there.
void writeFrames(float* block, int frames, int channels, const std::vector<float>& mix, float volume) {
    if (channels < 1) return;
    for (int f = 0; f < frames; f++) {
        float value = mix[f] * volume;
        block[f * channels] = value;
        if (channels >= 2) block[f * channels + 1] = value;
    }
}

}  // namespace

void Kalvora::onStart() {
    ofSetVerticalSync(true);
    ofSetFrameRate(60);
    ofSetCircleResolution(8);
    universe.setup();
    framesPerBuffer = kFramesPerBlock;
    sampleRate = kSampleRate;
    volume = kStartVolume;
    universe.volumeShown = volume;
    ofEnableAlphaBlending();
}

// The ship moves only in play; voices, debris and camera go on behind every screen.
void Kalvora::onUpdate() {
    startMusicOnCue();
    moveShip(universe);
    updateVoices(universe);
    updateDebris(universe);
    followShip(universe);
    shakeCamera(universe);
    zoomCamera(universe);
    checkState(universe);
}

// The stream is set up once, a few frames in; it is never set up again.
void Kalvora::startMusicOnCue() {
    if (ofGetFrameNum() != kMusicStartFrame) return;
    soundStream.setup(this, 2, 0, sampleRate, framesPerBuffer, kStreamBlocks);
}

void Kalvora::onDraw() { universe.draw(); }

// The stream goes first, without the lock: its close waits for the audio thread, which may be
// waiting for the lock. After it no block runs, so the lists can go.
void Kalvora::onExit() {
    soundStream.close();
    deleteAll(universe.essences);
    deleteAll(universe.particles);
    Poco::Mutex::ScopedLock lock(universe.mutex);
    deleteAll(universe.planets);
}

void Kalvora::onResize(int, int) {}
void Kalvora::onMouseMove(int, int) {}
void Kalvora::onMouseDrag(int, int, int) {}
void Kalvora::onMouseDown(int, int, int) {}
void Kalvora::onMouseUp(int, int, int) {}

// The volume keys work on every screen; the rest only in play. Every press acts anew, so a held
// key that the platform repeats repeats its effect.
void Kalvora::onKeyDown(int key) {
    if (key == '+') changeVolume(kVolumeStep);
    else if (key == '-') changeVolume(-kVolumeStep);
    if (universe.state != STATE_PLAYING) return;
    if (key == 'g') {
        universe.createEssences();
    } else if (bool* flag = controlFlag(universe.ship, key)) {
        *flag = true;
    }
}

// No limits: below 0 the music is inverted, above 1 it is louder than the voices' sum.
void Kalvora::changeVolume(double step) {
    Poco::Mutex::ScopedLock lock(universe.mutex);
    volume += step;
    universe.volumeShown = volume;
}

void Kalvora::onKeyUp(int key) {
    switch (universe.state) {
    case STATE_TITLE:
    case STATE_LEVEL_DONE:
        startPlay(universe);
        break;
    case STATE_GAME_OVER:
    case STATE_WON:
        if (key == ' ') restart(universe);
        break;
    case STATE_PLAYING:
        if (bool* flag = controlFlag(universe.ship, key)) *flag = false;
        else if (key == 'n') universe.createPlanets();
        break;
    }
}

// Audio thread. No allocation, logging or file access: the mixing buffer exists from set-up on.
void Kalvora::onAudioOutput(float* buffer, int frames, int channels) {
    Poco::Mutex::ScopedLock lock(universe.mutex);
    std::vector<float>& mix = universe.audioBuffer;
    int count = std::min(frames, static_cast<int>(mix.size()));
    for (int s = 0; s < count; s++) mix[s] = mixSample(universe.planets);
    writeFrames(buffer, count, channels, mix, volume);
}
