/*
 * Turns numbers into text, floats to six significant digits: 0.1f gives "0.1".
 */
#include <cstdio>
#include <string>

#include "kit/ofUtils.h"

std::string ofToString(int value) { return std::to_string(value); }

std::string ofToString(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}
