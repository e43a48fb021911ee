#include "Ship.h"

// All motion is per frame at 60 frames a second: there is no time step. Several constants are
// applied in double precision and the result kept as a float (speed + kThrustStep, speed *
// kSpeedDecay and the like); the mixed-precision expressions below are deliberate, as the flight
// feel was tuned on them.

#include <cmath>

#include "Bodies.h"
#include "Universe.h"
#include "kit/ofMain.h"

namespace {
void playAtRandomSpeed(ofSoundPlayer& sound) {
    sound.setSpeed(ofRandom(0.9f, 1.1f));
    sound.play();
}

// An open black hole is not solid to the ship: it pulls everywhere within its reach, inside its
// disc too, which is how the ship reaches the centre that ends the level.
constexpr BodyForceLaw kShipGravity{1.0f, false};
}  // namespace

void Ship::setup(Universe* owner) {
    universe = owner;
    pos = randomInsetPosition(universe->bounds);
    vel = acc = force = thrustVec = ofPoint();
    radius = 50;
    angle = 0;
    speed = 0;
    energy = 1;
    shake = 0;
    thrusting = braking = turningLeft = turningRight = false;
    touching = false;
    alive = true;
    essencesCollected = 0;
}

void Ship::update() {
    // A fresh frame: the bodies and the thrust are summed anew.
    acc = force = thrustVec = ofPoint();
    float oldX = pos.x;
    float oldY = pos.y;
    // Pull and push of the bodies, and whether one is touched.
    applyGravity();
    // Touching shakes the camera and now and then bumps.
    handleContact();
    // The bodies' share of the acceleration is limited before the thrust joins it.
    acc += force;
    acc.limit(kMaxShipPull);
    // Keys: heading, thrust, brake; the thrust magnitude decays by itself.
    steer();
    updateSpeed();
    thrustVec = ofPoint(speed * std::cos(angle), speed * std::sin(angle), 0);
    acc += thrustVec;
    // The velocity keeps no drag of its own, only a limit, which holds before the ship moves.
    vel += acc;
    vel.limit(kMaxVelocity);
    pos += vel;
    // City-block distance of the move inside the field; a wrap never counts.
    if (alive) distance = distance + (std::fabs(pos.x - oldX) + std::fabs(pos.y - oldY)) * kDistanceUnit;
    // Back into the field, then whatever essences the ship now overlaps.
    wrapAround();
    collectEssences();
}

// The ship's mass in the gravity law is its radius; the pull sums into this frame's force.
void Ship::applyGravity() { touching = addBodyForces(*universe, pos, radius, kShipGravity, force); }

// While touching, the shake grows every frame; about one frame in nine is a bump, which costs
// energy, scatters debris around the ship and sounds.
void Ship::handleContact() {
    if (!touching) {
        shake = 0;
        return;
    }
    shake += ofRandom(kMaxShakeStep);
    if (ofRandom(1.0f) < kBumpChance) {
        drain();
        spawnDebrisRing(pos.x, pos.y);
        playAtRandomSpeed(universe->explosionSound);
    }
}

void Ship::steer() {
    if (turningLeft) angle -= kTurnStep;
    if (turningRight) angle += kTurnStep;
}

// Thrust costs energy in proportion to the new speed, but only a drain can kill the ship.
void Ship::updateSpeed() {
    if (alive && thrusting) {
        speed = speed + kThrustStep;
        energy = energy + speed * -kThrustEnergyCost;
    }
    if (braking) speed = speed - kBrakeStep;
    speed = speed * kSpeedDecay;
    if (speed >= kMaxSpeed) {
        speed = kMaxSpeed;
    } else if (speed <= -kMaxSpeed) {
        speed = -kMaxSpeed;
    }
}

// Each axis moves by at most one field size per frame; a ship further out comes back over
// several frames.
void Ship::wrapAround() {
    const FieldBounds& bounds = universe->bounds;
    if (pos.x < bounds.min.x) pos.x += bounds.size.x;
    if (pos.x > bounds.max.x) pos.x -= bounds.size.x;
    if (pos.y < bounds.min.y) pos.y += bounds.size.y;
    if (pos.y > bounds.max.y) pos.y -= bounds.size.y;
}

void Ship::refuel() {
    energy = energy + ofRandom(kMinRefuel, kMaxRefuel);
    if (energy > 1) energy = 1;
}

// The only place where the ship dies; exactly 0 energy still lives.
void Ship::drain() {
    energy = energy - ofRandom(kMinDrain, kMaxDrain);
    if (energy < 0) {
        energy = 0;
        alive = false;
    }
}

void Ship::draw() {
    // The hull, turned to the heading, with the name at its place (bitmap text stays upright).
    if (touching) {
        ofSetColor(255, 0, 0);
    } else {
        ofSetColor(0, 255, 0);
    }
    ofPushMatrix();
    ofTranslate(pos);
    ofRotateZ(angle * 57.29577951308232);
    float halfWidth = 0.7 * radius;
    ofTriangle(-radius, halfWidth, -radius, -halfWidth, radius, 0);
    ofSetColor(0);
    ofDrawBitmapString("Kalvora", 0, 0);
    ofPopMatrix();
    // Velocity and the bodies' force, at 7.5 times scale.
    ofSetColor(0, 0, 0, 100);
    ofLine(pos.x, pos.y, pos.x + 7.5f * vel.x, pos.y + 7.5f * vel.y);
    ofSetColor(0, 0, 255, 100);
    ofLine(pos.x, pos.y, pos.x + 7.5f * force.x, pos.y + 7.5f * force.y);
    if (thrusting) drawExhaust();
}

// Ten thrust vectors behind the ship, fanned out by up to the speed on each axis, in colours that
// drift slowly with the frame number.
void Ship::drawExhaust() {
    int frame = ofGetFrameNum();
    int r = static_cast<int>(ofNoise(frame * 0.025) * 255.0f);
    int g = static_cast<int>(ofNoise(frame * 0.005) * 255.0f);
    int b = static_cast<int>(ofNoise(frame * 0.007) * 255.0f);
    ofSetColor(r, g, b);
    int lines = speed >= 5 ? 5 : speed > 1 ? static_cast<int>(speed) : 1;
    for (int i = 0; i < lines; i++) {
        float endY = pos.y + -10.0f * thrustVec.y;
        float jitterY = ofRandom(-speed, speed);
        float endX = pos.x + -10.0f * thrustVec.x;
        float jitterX = ofRandom(-speed, speed);
        ofLine(pos.x, pos.y, endX + jitterX, endY + jitterY);
    }
}

// Picks up every essence the ship overlaps, in list order. The test compares with the sum of the
// squared radii, not the square of their sum; equality picks up.
void Ship::collectEssences() {
    std::vector<Essence*>& essences = universe->essences;
    size_t i = 0;
    while (i < essences.size()) {
        Essence* essence = essences[i];
        float reachSq = radius * radius + essence->radius * essence->radius;
        if ((essence->pos - pos).lengthSquared() > reachSq) {
            i++;
            continue;
        }
        pickUp(*essence);
        delete essence;
        essences.erase(essences.begin() + i);   // the next essence moves into index i
    }
}

// A good essence refuels and counts the quota down; the quota coming to exactly 0 opens the black
// hole, so collecting beyond it opens nothing. Every pickup costs energy and scatters debris.
void Ship::pickUp(const Essence& essence) {
    if (essence.good) {
        playAtRandomSpeed(universe->successSound);
        refuel();
        universe->essencesToCollect -= 1;
        if (universe->essencesToCollect == 0) {
            universe->blackHole.isOpen = true;
            universe->blackHole.blinkPeriod = kOpenBlinkPeriod;
        }
        essencesCollected += 1;
    } else {
        playAtRandomSpeed(universe->explosionSound);
    }
    drain();
    spawnDebrisRing(essence.pos.x, essence.pos.y);
    playAtRandomSpeed(universe->explosionSound);
}

// 5 to 14 particles evenly on a circle around (cx, cy), the first on the +x side, each drifting
// outward at 0.5 a frame. A faster ship scatters a wider ring.
void Ship::spawnDebrisRing(float cx, float cy) {
    int count = static_cast<int>(ofRandom(5, 15));
    float step = kTwoPi / count;
    float ringRadius = ofMap(speed, 0, 25, 250, 550);
    for (int j = 0; j < count; j++) {
        float a = step * j;
        ofPoint offset(ringRadius * std::cos(a), ringRadius * std::sin(a), 0);
        float length = offset.length();
        ofPoint velocity = length > 0 ? offset / length * 0.5f : offset * 0.5f;
        Particle* particle = new Particle();
        particle->init(universe, ofPoint(cx + offset.x, cy + offset.y, 0), velocity);
        universe->particles.push_back(particle);
    }
}
