#pragma once
// Math, random numbers, noise and number-to-text helpers.

#include <string>

// Uniform float in [min(a, b), max(a, b)); a when a equals b. One generator per thread.
float ofRandom(float a, float b);
// Uniform float in [0, x).
float ofRandom(float x);
// Seeds the calling thread's generator.
void ofSeedRandom(unsigned int seed);
// Seeds the calling thread's generator from the clock.
void ofSeedRandomFromClock();

// Smooth one-dimensional noise in [0, 1].
float ofNoise(float x);

// Linear mapping of value from [inMin, inMax] to [outMin, outMax]; with clamp the result stays
// between the two outputs. An input range narrower than float epsilon logs a warning and gives outMin.
float ofMap(float value, float inMin, float inMax, float outMin, float outMax, bool clamp = false);

// Plain decimal digits, '-' before a negative value.
std::string ofToString(int value);
// General notation, at most six significant digits, trailing zeros dropped ("%g").
std::string ofToString(float value);

// Resolves a relative path under the data folder, "data/" next to the executable.
// Absolute paths are returned unchanged.
std::string ofToDataPath(const std::string& path);
// Moves the data folder (tests point it at a fixture folder).
void ofSetDataPathRoot(const std::string& folder);
