#include "tests/e2e/batch_scenes.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {
// The frames made by hand, in order. Blending is enabled at the start of StacksTranslucent: the
// frames before it are drawn with blending off.
enum HandMade { StacksOpaque, TextUnblended, StacksTranslucent, Pictures, AfterRelease, TextTranslucent, kHandMade };

// Then frames of random shapes, this many in each, in the screen view and then under a camera. The
// counts go up and down, so that a frame often draws fewer vertices than the one before held.
constexpr int kScatteredCounts[] = {150, 12, 90, 3, 200, 25, 60, 1};
constexpr int kCameraCounts[] = {160, 40};
constexpr int kScattered = static_cast<int>(std::size(kScatteredCounts));

int pick(std::mt19937& random, int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

void setColour(const ofColor& c) { ofSetColor(c.r, c.g, c.b, c.a); }
}  // namespace

BatchScenes::BatchScenes(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {
    const bool loaded = font_.loadFont(path("04B_03B_.TTF"), 24) && tree_.loadImage(path("PNG32pix/tree.png")) &&
                        ocean_.loadImage(path("PNG32pix/ocean.png")) &&
                        treeTwin_.loadImage(path("PNG32pix/tree.png"));
    treeLast_ = std::make_unique<ofImage>();
    if (!loaded || !treeLast_->loadImage(path("PNG32pix/tree.png")) ||
        tree_.getWidth() != ocean_.getWidth() || tree_.getHeight() != ocean_.getHeight()) {
        std::fprintf(stderr, "the font or the icons of %s are missing or not of one size\n", dataFolder_.c_str());
        std::exit(2);
    }
}

int BatchScenes::frames() const { return kHandMade + kScattered + static_cast<int>(std::size(kCameraCounts)); }

const char* BatchScenes::name(int frame) const {
    static const char* const handMade[kHandMade] = {
        "every kind stacked on every other, blending off",
        "bitmap text at fractional positions, blending off",
        "every kind stacked on every other, translucent",
        "two pictures of one size, one picture shared three ways",
        "the shared picture after two of its users let go",
        "translucent bitmap text at fractional positions",
    };
    if (frame < kHandMade) return handMade[frame];
    return frame < kHandMade + kScattered ? "random shapes" : "random shapes under the game's camera";
}

// The second user of the tree's pixels takes another picture and the third is destroyed; a new
// picture comes after them.
void BatchScenes::prepare(int frame) {
    if (frame != AfterRelease) return;
    treeTwin_.loadImage(path("PNG32pix/industry.png"));
    treeLast_.reset();
    late_.loadImage(path("PNG32pix/petrol.png"));
}

void BatchScenes::draw(int frame) {
    ofFill();
    ofSetCircleResolution(12);
    if (frame == StacksTranslucent) ofEnableAlphaBlending();
    switch (frame) {
    case StacksOpaque: stacks(255); return;
    case TextUnblended: text(160); return;
    case StacksTranslucent: stacks(170); return;
    case Pictures: pictures(); return;
    case AfterRelease: afterRelease(); return;
    case TextTranslucent: text(100); return;
    default: break;
    }
    const auto seed = static_cast<unsigned>(frame);
    const int random = frame - kHandMade;
    if (random < kScattered)
        scattered(seed, kScatteredCounts[random]);
    else
        camera(seed, kCameraCounts[random - kScattered]);
}

// Every ordered pair of kinds (a, b) in a cell of its own, drawn a, b, a on one spot: a run of
// the last a's kind may not take it in under b. Cells far apart may share runs.
void BatchScenes::stacks(unsigned char alpha) {
    const ofColor colours[] = {{220, 60, 40, alpha}, {40, 200, 90, alpha}, {60, 90, 230, alpha}};
    int cell = 0;
    for (int a = 0; a < kKinds; ++a)
        for (int b = 0; b < kKinds; ++b) {
            if (a == b) continue;
            const float x = 10.0f + cell % 7 * 112, y = 10.0f + cell / 7 * 95;
            shape(static_cast<Kind>(a), x, y, 0, colours[0]);
            shape(static_cast<Kind>(b), x, y, 1, colours[1]);
            shape(static_cast<Kind>(a), x, y, 2, colours[2]);
            ++cell;
        }
}

// Bitmap strings with anchors at every sixteenth of a pixel, just either side of a half and a
// whole, and within Mesa's raster epsilon below a whole, in the screen view and in a moved and
// turned frame, over shapes and under TrueType text and pictures. With blending off, an unlit
// texel let through would show as a box; translucent, one below the alpha test's reference would
// vanish. Strings of one colour drawn one after another never overlap (see scatter).
void BatchScenes::text(unsigned char alpha) {
    ofSetColor(90, 60, 30);
    ofRect(0, 40, 800, 120);
    ofSetColor(30, 80, 60);
    ofCircle(400, 420, 150);
    const ofColor yellow{255, 230, 0, alpha}, cyan{0, 220, 255, alpha}, white{255, 255, 255, alpha};
    bitmapRow(10, 60, 1.0f / 16, yellow);
    const float edges[] = {0.49999f, 0.5f, 0.50001f, 0.99999f, 0.99995f, 0.99993f, 1.00001f, 0.25f, 0.75f, 0};
    for (int i = 0; i < static_cast<int>(std::size(edges)); ++i) {
        setColour(i % 2 ? cyan : yellow);
        ofDrawBitmapString("Edge|", 10 + i * 55 + edges[i], 110 + edges[i]);
        ofDrawBitmapString("two\nrows", 10 + i * 55 + edges[i], 140 - edges[i]);
    }
    ofPushMatrix();
    ofTranslate(ofPoint(300.3f, 330.7f));
    ofRotateZ(23.5f);
    bitmapRow(-200, 0, 0.3f, cyan);
    ofPopMatrix();
    setColour(yellow);
    ofDrawBitmapString("anchor outside", -4, 300);
    ofDrawBitmapString("cut at the edge", 760.5f, 300.5f);
    setColour(white);
    font_.drawString("TEXT #1\nOVER", 330, 330);
    tree_.draw(150, 50, 64, 64);
    ocean_.draw(600.5f, 90.25f, 48, 48);
}

// Sixteen strings side by side, each anchor step further from the pixel grid than the last.
void BatchScenes::bitmapRow(float x, float y, float step, const ofColor& colour) {
    setColour(colour);
    for (int i = 0; i < 16; ++i) ofDrawBitmapString("Ag#", x + i * 48 + i * step, y + (15 - i) * step);
}

// The tree and the ocean are icons of one size with different pixels; the tree's pixels have
// three users. Fewer shapes than the frame before, so old vertices of a run would show.
void BatchScenes::pictures() {
    ofSetColor(80, 80, 160);
    ofRect(80, 80, 600, 300);
    ofSetColor(255);
    tree_.draw(100, 100, 96, 96);
    ocean_.draw(250, 100, 96, 96);
    ocean_.draw(140, 140, 96, 96);
    treeTwin_.draw(400, 100, 96, 96);
    treeLast_->draw(550, 100, 96, 96);
    ofSetColor(255, 255, 255, 120);
    tree_.draw(300, 250, 64, 64);
    ocean_.draw(330, 260, 64, 64);
}

void BatchScenes::afterRelease() {
    ofSetColor(255);
    tree_.draw(100, 100, 96, 96);
    treeTwin_.draw(250, 100, 96, 96);
    late_.draw(400, 100, 96, 96);
    ocean_.draw(550, 100, 96, 96);
}

void BatchScenes::scattered(unsigned seed, int count) {
    std::mt19937 random(seed);
    scatter(random, count, 400, 300, 380);
}

// The field seen from above through a camera as the game's, here about three quarters of a pixel
// a unit, with the HUD over it in the screen view.
void BatchScenes::camera(unsigned seed, int count) {
    std::mt19937 random(seed);
    ofPushMatrix();
    ofGluLookAt(2500, 2500, 700, 2500, 2500, 0, 0, 1, 0);
    scatter(random, count, 2500, 2500, 900);
    ofPopMatrix();
    ofFill();
    ofSetColor(0, 255, 128);
    ofRect(0, 0, 523.5f, 25);
    ofSetColor(0, 50, 25);
    ofDrawBitmapString("Kalvora", 5, 70);
    ofDrawBitmapString("level 11", 5, 80);
}

// count shapes of random kinds, colours and places, most near one of four spots so that many
// overlap; now and then a moved and turned frame holds the next three.
void BatchScenes::scatter(std::mt19937& random, int count, float cx, float cy, float spread) {
    const float spots[4][2] = {{-0.5f, -0.4f}, {0.45f, -0.3f}, {-0.2f, 0.5f}, {0.3f, 0.35f}};
    int framed = 0;
    for (int i = 0; i < count; ++i) {
        const float* spot = spots[pick(random, 4)];
        const float baseX = cx + spread * spot[0], baseY = cy + spread * spot[1];
        if (framed == 0 && pick(random, 8) == 0) {
            ofPushMatrix();
            ofTranslate(ofPoint(baseX, baseY));
            ofRotateZ(pick(random, 360) + 0.5f);
            framed = 3;
        }
        const float jitterX = pick(random, 120) - 60 + pick(random, 16) / 16.0f;
        const float jitterY = pick(random, 120) - 60 + pick(random, 16) / 16.0f;
        const auto kind = static_cast<Kind>(pick(random, kKinds));
        const int variant = pick(random, 3);
        ofColor colour{static_cast<unsigned char>(pick(random, 256)), static_cast<unsigned char>(pick(random, 256)),
                       static_cast<unsigned char>(pick(random, 256)), 255};
        if (pick(random, 2) == 0) colour.a = static_cast<unsigned char>(40 + pick(random, 200));
        // Mesa blends the overlap of two successive translucent bitmap strings of one colour once
        // (see bitmap_text_gl.h); translucent bitmap text has a frame of its own.
        if (kind == Bitmap) colour.a = 255;
        if (framed > 0)
            shape(kind, jitterX, jitterY, variant, colour);
        else
            shape(kind, baseX + jitterX, baseY + jitterY, variant, colour);
        if (framed > 0 && --framed == 0) ofPopMatrix();
    }
    if (framed > 0) ofPopMatrix();
}

// Every kind covers the middle of the 50 x 50 box from (x, y); variants move and vary it a little.
void BatchScenes::shape(Kind kind, float x, float y, int variant, const ofColor& colour) {
    const float o = 3.0f * variant;
    setColour(colour);
    switch (kind) {
    case Filled:
        ofFill();
        if (variant % 2) ofCircle(x + 25 + o, y + 25, 14);
        else ofRect(x + 12 + o, y + 12 + o, 26, 26);
        break;
    case Outline:
        ofNoFill();
        if (variant % 2) ofCircle(x + 25, y + 24 + o, 11);
        else ofRect(x + 14 + o, y + 14 + o, 22, 14);
        break;
    case Line: ofLine(x + 2, y + 20 + o, x + 48, y + 28 - o); break;
    case PictureA: tree_.draw(x + 5 + o, y + 5 + o, 40, 40); break;
    case PictureB: ocean_.draw(x + 5 + o, y + 5 + o, 40, 40); break;
    case Bitmap: ofDrawBitmapString("@#M#", x + 10 + o, y + 30); break;
    case TrueType: font_.drawString("#", x + 8 + o, y + 38); break;
    case kKinds: break;
    }
}
