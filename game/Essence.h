#pragma once
// A pickup on a fixed orbit point around a home planet: good when the home is a tone planet.

#include <string>

#include "kit/ofImage.h"
#include "kit/ofPoint.h"

class Universe;
class Planet;

extern const std::string goodImageNames[4];
extern const std::string badImageNames[4];

class Essence {
public:
    float orbitDistance = 0;
    float orbitAngle = 0;
    ofPoint pos;
    float radius = 0;
    bool good = false;
    float glow = 0;
    float glowSpeed = 0;
    Universe* universe = nullptr;
    Planet* home = nullptr;   // followed only during setup
    ofImage_<unsigned char> image;

    void setup(Universe* universe);
    void draw();
};
