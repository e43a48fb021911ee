#include "game/Particle.h"

#include "game/Universe.h"
#include "kit/ofMain.h"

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

// Ages the particle and moves it. Planets pull within their reach and push out of their bodies;
// the black hole pushes out of its body whether open or not, and pulls more gently than a planet.
void Particle::update() {
    life -= fade;
    acc = ofPoint();
    for (Planet* planet : universe->planets) {
        float dx = planet->pos.x - pos.x;
        float dy = planet->pos.y - pos.y;
        float dd = dx * dx + dy * dy;
        if (dd > planet->reachSq) continue;
        if (dd <= planet->radius * planet->radius + size * size) dd = -dd;
        addBodyPull(acc, dx, dy, planet->radius * 100.0f * size / dd);
    }
    const BlackHole& hole = universe->blackHole;
    float dx = hole.pos.x - pos.x;
    float dy = hole.pos.y - pos.y;
    float dd = dx * dx + dy * dy;
    if (dd <= hole.radius * hole.radius + size * size) dd = -dd;
    if (dd <= hole.reachSq) addBodyPull(acc, dx, dy, size * hole.radius / dd);
    acc.limit(5.0f);
    vel += acc;
    pos += vel;
}

// A white streak 2.5 frames of motion long that fades from alpha 250 towards 50.
void Particle::draw() {
    ofSetColor(255, 255, 255, static_cast<int>(life * 200.0f + 50.0f));
    ofLine(pos.x, pos.y, pos.x + vel.x * tail, pos.y + vel.y * tail);
}
