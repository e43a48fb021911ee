#include "BlackHole.h"

#include "Bodies.h"
#include "Universe.h"
#include "kit/ofMain.h"

// A fresh, closed black hole; the pickup that meets the quota opens it.
void BlackHole::setup(Universe* universe) {
    ofPoint position = randomInsetPosition(universe->bounds);
    blinkPeriod = kClosedBlinkPeriod;
    isOpen = false;
    blinkOn = false;
    pulse = 0;
    pulseSpeed = ofRandom(5, 15);
    float bodyRadius = ofRandom(kHoleMinRadius, kHoleMaxRadius);
    init(position, bodyRadius);
}

void BlackHole::init(const ofPoint& position, float bodyRadius) {
    minRadius = kHoleMinRadius;
    maxRadius = kHoleMaxRadius;
    rotation = 0;
    rotationSpeed = ofRandom(0.1f, 2.0f);
    pos = position;
    radius = bodyRadius;
    reach = radius * kHoleReachFactor;
    reachSq = reach * reach;
}

// Rotation, pulse and blink advance here, so they run behind every screen. The pulse shows only
// while open, but runs all the time. Filling stays on for what is drawn after.
void BlackHole::draw() {
    rotation += rotationSpeed;
    pulse += pulseSpeed;
    if (pulse > reach) pulse = 0;
    if (ofGetFrameNum() % blinkPeriod == 0) blinkOn = !blinkOn;
    ofSetColor(blinkOn ? 255 : 0);
    drawBody(pos, rotation, reach, isOpen ? radius + pulse : radius);
}
