#pragma once
// The exit of a level: solid and slowly blinking while closed; once open it blinks fast, pulses
// and pulls the ship to its centre.

#include "kit/ofPoint.h"

class Universe;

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
