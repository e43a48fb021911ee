#pragma once
// The player's ship: flight under the bodies' gravity, bumps, thrust, the wrap-around field,
// energy, essence pickup and the debris it scatters.

#include "kit/ofPoint.h"

class Universe;
class Essence;

// Flight, per frame: there is no time step. The doubles are deliberate: the float speed, energy or
// distance is widened, changed in double precision and stored back, and the flight feel was tuned
// on those roundings.
// speed is the thrust's magnitude (steady thrust settles near 35, so keys alone never reach
// kMaxSpeed); vel is the motion, bounded on its own.
constexpr double kThrustStep = 1.27;
constexpr double kBrakeStep = 0.05;
constexpr double kSpeedDecay = 0.965;
constexpr float kTurnStep = 0.05f;      // radians
constexpr float kMaxSpeed = 55.0f;      // both ways; the thrust sound and the camera's zoom reach their ends here
constexpr float kMaxShipPull = 15.0f;   // the bodies' pull and push together, before the thrust joins them
constexpr float kMaxVelocity = 20.0f;

// Energy: 1 is full. Each frame of thrust costs kThrustEnergyCost per unit of speed; every bump
// and every pickup drains a random amount, and every good essence refuels a random amount.
constexpr double kThrustEnergyCost = 0.00001;
constexpr float kMinDrain = 0.0005f;
constexpr float kMaxDrain = 0.01f;
constexpr float kMinRefuel = 0.1f;
constexpr float kMaxRefuel = 0.2f;

// Touching a solid body: each frame the camera's shake grows by up to kMaxShakeStep, and one frame
// in about nine is a bump.
constexpr double kBumpChance = 0.11;
constexpr int kMaxShakeStep = 10;

// One unit of the distance count is 10000 units of the field, so that the HUD and the end screens
// show a small number.
constexpr double kDistanceUnit = 0.0001;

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
