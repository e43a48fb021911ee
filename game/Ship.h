#pragma once
// The player's ship: flight under the bodies' gravity, bumps, thrust, the wrap-around field,
// energy, essence pickup and the debris it scatters.

#include "kit/ofPoint.h"

class Universe;
class Essence;

class Ship {
public:
    ofPoint pos;
    ofPoint vel;
    ofPoint acc;
    ofPoint force;
    ofPoint thrustVec;
    float radius = 0;
    float angle = 0;
    float speed = 0;
    float energy = 0;
    float shake = 0;
    bool thrusting = false;
    bool braking = false;
    bool turningLeft = false;
    bool turningRight = false;
    bool touching = false;
    bool alive = false;
    int essencesCollected = 0;
    Universe* universe = nullptr;
    float distance = 0;

    void setup(Universe* universe);
    void update();
    void applyGravity();
    void wrapAround();
    void refuel();
    void drain();
    void draw();
    void collectEssences();
    void spawnDebrisRing(float cx, float cy);

    // Steps of update, draw and collectEssences.
    void handleContact();
    void steer();
    void updateSpeed();
    void drawExhaust();
    void pickUp(const Essence& essence);
};
