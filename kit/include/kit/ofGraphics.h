#pragma once
// Drawing: a current colour, a fill flag and a circle resolution that last until changed,
// shapes at z 0, the model-view matrix stack and the default screen view. Every call goes to the
// current renderer (OpenGL in the game, a recording one in tests, see ofRenderer.h).

#include <string>

#include "kit/ofPoint.h"

struct ofColor {
    unsigned char r = 255, g = 255, b = 255, a = 255;
    bool operator==(const ofColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Stores the background colour and clears colour and depth buffers to it at once.
void ofBackground(int grey, int alpha = 255);

void ofSetColor(int grey);                        // (grey, grey, grey, 255)
void ofSetColor(int r, int g, int b);             // alpha 255
void ofSetColor(int r, int g, int b, int a);
ofColor ofGetCurrentColor();

void ofFill();
void ofNoFill();
bool ofGetFill();

// A circle is drawn as a regular polygon of this many corners.
void ofSetCircleResolution(int corners);

void ofCircle(float x, float y, float radius);
void ofRect(float x, float y, float width, float height);   // from its corner
void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofLine(float x1, float y1, float x2, float y2);

void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(const ofPoint& p);
void ofRotateZ(float degrees);

// Multiplies the current model-view matrix by a look-at transform (as GLU's gluLookAt).
void ofGluLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                 double upX, double upY, double upZ);

// The default screen view: 60 degree perspective, eye at (w/2, h/2, d) with d = (h/2) / tan 30,
// near d/10, far 10d, y flipped so that the plane z = 0 maps one to one onto window pixels,
// origin at the top left.
void ofSetupScreen();

// new = source * source alpha + destination * (1 - source alpha), for the rest of the run.
void ofEnableAlphaBlending();

// The built-in bitmap font: the point (x, y) of the current drawing space is projected to the
// window and the text is drawn upright there at the font's own pixel size.
void ofDrawBitmapString(const std::string& text, float x, float y);
