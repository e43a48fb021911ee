#include "Particle.h"

#include "Bodies.h"
#include "Universe.h"
#include "kit/ofMain.h"

namespace {
// Planets pull debris a hundred times harder than the ship, and the black hole pushes it out of
// its body whether open or not.
constexpr BodyForceLaw kDebrisGravity{100.0f, true};
}  // namespace

void Particle::init(Universe* owner, const ofPoint& position, const ofPoint& velocity) {
    universe = owner;
    pos = position;
    vel = velocity;
    acc = ofPoint();
    size = 10;
    life = 1.0f;
    fade = ofRandom(0.001f, 0.002f);
    tail = 2.5f;
}

// Ages the particle and moves it under the bodies' pull and push, its size as its mass.
void Particle::update() {
    life -= fade;
    acc = ofPoint();
    addBodyForces(*universe, pos, size, kDebrisGravity, acc);
    acc.limit(kMaxDebrisPull);
    vel += acc;
    pos += vel;
}

// A white streak 2.5 frames of motion long that fades from alpha 250 towards 50.
void Particle::draw() {
    ofSetColor(255, 255, 255, static_cast<int>(life * 200.0f + 50.0f));
    ofLine(pos.x, pos.y, pos.x + vel.x * tail, pos.y + vel.y * tail);
}
