#pragma once
// A rotating body: it pulls the ship within its reach, pushes it out of its body, and is one voice
// of the music (a cosine tone, or a ramp between random values for a noise planet).

#include "kit/ofPoint.h"

class Universe;

// Its body's radius is drawn from this range, and its voice's pitch or rate is mapped over it.
constexpr int kPlanetMinRadius = 70;
constexpr int kPlanetMaxRadius = 550;

// A planet reaches this many of its radii out: the factor grows with the level from level 0's and
// is kept between the two bounds.
constexpr float kReachFactorAtLevel0 = 2.05f;
constexpr float kReachFactorPerLevel = 1.61f;
constexpr int kMinReachFactor = 2;
constexpr int kMaxReachFactor = 10;

class Planet {
public:
    ofPoint pos;
    float radius = 0;
    float minRadius = 0;
    float maxRadius = 0;
    float reach = 0;
    float reachSq = 0;
    float rotation = 0;
    float rotationSpeed = 0;
    int noise = 0;          // 1: noise voice, 0: tone voice
    // Voice state: the audio thread advances phase and the noise ramp under Universe::mutex.
    float phase = 0;
    float phaseStep = 0;
    float frequency = 0;
    float amplitude = 0;
    float noiseFrom = 0;
    float noiseTo = 0;
    float noiseDelta = 0;

    void setup(Universe* universe, float reachFactor);
    void init(const ofPoint& position, float radius, bool noise, float reachFactor);
    void draw();
    void updateFrequency();
    void updateAmplitude(Universe* universe);
    // Audio thread: the voice's next sample.
    float voiceSample();
};
