#pragma once
// What the field's bodies, the planets and the black hole, have in common: where they are placed,
// how they are drawn, and the one gravity law by which they pull and push what flies among them.
// The ship and the debris both obey it, each with its own constants (BodyForceLaw).

#include <cmath>

#include "Universe.h"

// A random point in the middle three fifths of the field on each axis, where the bodies and the
// ship start; y is drawn before x.
inline ofPoint randomInsetPosition(const FieldBounds& bounds) {
    float insetX = 0.2 * bounds.size.x;
    float insetY = 0.2 * bounds.size.y;
    float y = ofRandom(bounds.min.y + insetY, bounds.max.y - insetY);
    float x = ofRandom(bounds.min.x + insetX, bounds.max.x - insetX);
    return ofPoint(x, y, 0);
}

// The reach ring as an outline, then the body filled, both turned by the rotation in degrees about
// the body's centre. Filling stays on for what is drawn after.
inline void drawBody(const ofPoint& pos, float rotation, float reach, float bodyRadius) {
    ofPushMatrix();
    ofTranslate(pos);
    ofRotateZ(rotation);
    ofNoFill();
    ofCircle(0, 0, reach);
    ofFill();
    ofCircle(0, 0, bodyRadius);
    ofPopMatrix();
}

// Adds a body's pull (dx, dy) * g to sum. A body centred on the mover (a squared distance of 0,
// or so small that g overflows) has no direction to pull in, and adds nothing.
inline void addBodyPull(ofPoint& sum, float dx, float dy, float g) {
    if (!std::isfinite(g)) return;
    sum.x += dx * g;
    sum.y += dy * g;
}

// A body of radius R within its reach pulls a mover of size m (its radius and its mass) toward its
// centre with R * strength * m / distance: inverse distance, not inverse square. A solid body
// pushes the mover straight out with the same size once their centres are at most sqrt(R² + m²)
// apart. Planets are always solid and pull with planetStrength; the black hole pulls with
// strength 1 and is solid while closed, and also while open when openHoleSolid is set.
struct BodyForceLaw {
    float planetStrength;
    bool openHoleSolid;
};

// One body whose centre lies (dx, dy) from the mover, dd = dx² + dy² away; true when touched.
inline bool addBodyForce(ofPoint& sum, float dx, float dy, float dd, float radius, float reachSq, float strength,
                         float m, bool solid) {
    bool touching = solid && dd <= radius * radius + m * m;
    if (touching) dd = -dd;
    if (dd <= reachSq) addBodyPull(sum, dx, dy, radius * strength * m / dd);
    return touching;
}

// Adds the force of every planet, in list order, and then of the black hole on a mover of size m
// at pos to sum; true when the mover touches a solid body. The black hole's contact is tested
// before its reach, a planet's reach before its contact.
inline bool addBodyForces(const Universe& world, const ofPoint& pos, float m, const BodyForceLaw& law, ofPoint& sum) {
    bool touching = false;
    for (const Planet* planet : world.planets) {
        float dx = planet->pos.x - pos.x;
        float dy = planet->pos.y - pos.y;
        float dd = dx * dx + dy * dy;
        if (dd > planet->reachSq) continue;
        touching |= addBodyForce(sum, dx, dy, dd, planet->radius, planet->reachSq, law.planetStrength, m, true);
    }
    const BlackHole& hole = world.blackHole;
    float dx = hole.pos.x - pos.x;
    float dy = hole.pos.y - pos.y;
    float dd = dx * dx + dy * dy;
    bool solid = law.openHoleSolid || !hole.isOpen;
    touching |= addBodyForce(sum, dx, dy, dd, hole.radius, hole.reachSq, 1.0f, m, solid);
    return touching;
}
