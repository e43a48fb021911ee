#pragma once
// A piece of debris: drifts outward under the bodies' pull, fades out, drawn as a white streak.

#include "kit/ofPoint.h"

class Universe;

// The bound of the bodies' pull and push on a piece of debris, summed (the ship's is kMaxShipPull).
constexpr float kMaxDebrisPull = 5.0f;

class Particle {
public:
    ofPoint pos;
    ofPoint vel;
    ofPoint acc;
    float tail = 0;
    float life = 0;
    float fade = 0;
    float size = 0;
    Universe* universe = nullptr;

    void init(Universe* universe, const ofPoint& position, const ofPoint& velocity);
    void update();
    void draw();
};
