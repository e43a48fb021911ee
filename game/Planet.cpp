#include "Planet.h"

#include <cmath>

#include "Bodies.h"
#include "Universe.h"
#include "kit/ofMain.h"

void Planet::setup(Universe* universe, float reachFactor) {
    ofPoint position = randomInsetPosition(universe->bounds);
    float bodyRadius = ofRandom(kPlanetMinRadius, kPlanetMaxRadius);
    bool isNoise = ofRandom(1.0f) < 0.5f;
    init(position, bodyRadius, isNoise, reachFactor);
}

// Leaves the noise ramp alone: the forced tone planet is initialised twice.
void Planet::init(const ofPoint& position, float bodyRadius, bool isNoise, float reachFactor) {
    minRadius = kPlanetMinRadius;
    maxRadius = kPlanetMaxRadius;
    rotation = 0;
    rotationSpeed = ofRandom(0.01f, 1.0f);
    pos = position;
    radius = bodyRadius;
    noise = isNoise ? 1 : 0;
    reach = reachFactor * radius;
    reachSq = reach * reach;
    phase = 0;
    phaseStep = 0;
    frequency = 0;
    amplitude = 0;
    updateFrequency();
}

// Green for a tone planet, black for a noise planet.
void Planet::draw() {
    rotation += rotationSpeed;
    if (noise == 0) {
        ofSetColor(100, 200, 0);
    } else {
        ofSetColor(0);
    }
    drawBody(pos, rotation, reach, radius);
}

// Small planets sound high and large ones low; a noise voice's rate of new values grows with size.
void Planet::updateFrequency() {
    const float sampleRate = kSampleRate;
    if (noise != 0) {
        frequency = ofMap(radius, minRadius, maxRadius, 100, 500);
        phaseStep = frequency / sampleRate;
    } else {
        frequency = ofMap(radius, minRadius, maxRadius, 1050, 70);
        phaseStep = (frequency / sampleRate) * kTwoPi;
    }
}

// Loudest at the centre, falling linearly in the squared distance to 0.01 at the reach ring.
void Planet::updateAmplitude(Universe* universe) {
    float dd = (pos - universe->ship.pos).lengthSquared();
    amplitude = ofMap(dd, 0, reachSq, 1.0f, 0.01f, true);
}

// Audio thread, under Universe::mutex. One sample of the voice, advancing its oscillator: a chain
// of straight ramps between random values for a noise voice, a cosine for a tone voice.
float Planet::voiceSample() {
    phase += phaseStep;
    if (noise != 0) {
        if (phase > 1.0f) {
            phase -= 1.0f;
            noiseFrom = noiseTo;
            noiseTo = ofRandom(-1.0f, 1.0f);
            noiseDelta = noiseTo - noiseFrom;
        }
        return noiseFrom + noiseDelta * phase;
    }
    if (phase > kTwoPi) phase -= kTwoPi;
    return std::cos(phase);
}
