#pragma once
// The exit of a level: solid and slowly blinking while closed; once open it blinks fast, pulses
// and pulls the ship to its centre.

#include "kit/ofPoint.h"

class Universe;

// Its body's radius is drawn from this range; its reach is a fixed multiple of the body.
constexpr int kHoleMinRadius = 370;
constexpr int kHoleMaxRadius = 750;
constexpr float kHoleReachFactor = 2.5f;

// Frames between blinks: slow while closed, fast once the quota has opened it.
constexpr int kClosedBlinkPeriod = 30;
constexpr int kOpenBlinkPeriod = 5;

// The squared distance from its centre within which the ship passes through an open black hole
// (about 3.2 units): the hole's pull has to carry the ship right onto the centre.
constexpr float kCaptureDistanceSq = 10.0f;

class BlackHole {
public:
    ofPoint pos;
    float radius = 0;
    float minRadius = 0;
    float maxRadius = 0;
    float reach = 0;
    float reachSq = 0;
    float rotation = 0;
    float rotationSpeed = 0;
    float pulse = 0;
    float pulseSpeed = 0;
    int blinkPeriod = 0;
    bool blinkOn = false;
    bool isOpen = false;

    void setup(Universe* universe);
    void init(const ofPoint& position, float radius);
    void draw();
};
