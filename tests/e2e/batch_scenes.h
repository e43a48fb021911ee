#pragma once
// Scenes made to break the batched GL renderer's promise (kit/graphics/run_queue.h): pixels
// identical to drawing each shape in call order. Each is drawn through the kit's drawing calls to
// whatever renderer is current, and draws the same on every call, whatever the drawing state
// before it, so that it can be drawn once through each renderer and the pictures compared.

#include <memory>
#include <random>
#include <string>

#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit/ofTrueTypeFont.h"

class BatchScenes {
public:
    // The game's data folder: its icons (same size, different pixels) and its font.
    explicit BatchScenes(std::string dataFolder);

    int frames() const;
    // What frame number `frame` shows, for the report.
    const char* name(int frame) const;
    // What changes between frames (pictures reloaded and destroyed), once, before the frame is drawn.
    void prepare(int frame);
    void draw(int frame);

private:
    enum Kind { Filled, Outline, Line, PictureA, PictureB, Bitmap, TrueType, kKinds };

    void stacks(unsigned char alpha);
    void text(unsigned char alpha);
    void bitmapRow(float x, float y, float step, const ofColor& colour);
    void pictures();
    void afterRelease();
    void scattered(unsigned seed, int count);
    void camera(unsigned seed, int count);
    void scatter(std::mt19937& random, int count, float cx, float cy, float spread);
    void shape(Kind kind, float x, float y, int variant, const ofColor& colour);
    std::string path(const std::string& file) const { return dataFolder_ + "/" + file; }

    std::string dataFolder_;
    ofTrueTypeFont font_;
    ofImage tree_, ocean_;              // same size, different pixels
    ofImage treeTwin_;                  // the same pixels as tree_ until reloaded
    std::unique_ptr<ofImage> treeLast_; // a third user of tree_'s pixels, destroyed along the way
    ofImage late_;                      // loaded after the others have gone
};
