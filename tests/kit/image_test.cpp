#include <FreeImage.h>
#include <gtest/gtest.h>

#include <memory>

#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit/ofRecordingRenderer.h"
#include "kit/ofUtils.h"
#include "support.h"

namespace {
// A 3 x 2 picture, top row red, green, blue; bottom row white, black, and blue at half alpha.
// Written as a real PNG through FreeImage, 32 or 24 bits deep.
std::string writePicture(const ScratchFolder& folder, const std::string& name, int bits) {
    const RGBQUAD top[3] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    const RGBQUAD bottom[3] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 128}};
    FIBITMAP* bitmap = FreeImage_Allocate(3, 2, bits);
    for (unsigned x = 0; x < 3; ++x) {
        RGBQUAD topColour = top[x], bottomColour = bottom[x];
        FreeImage_SetPixelColor(bitmap, x, 1, &topColour);   // FreeImage counts rows from the bottom
        FreeImage_SetPixelColor(bitmap, x, 0, &bottomColour);
    }
    const std::string path = folder.file(name);
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
    EXPECT_TRUE(saved);
    return path;
}

std::vector<unsigned char> pixel(const ofImage& image, int x, int rowFromBottom) {
    auto at = image.getPixels().begin() + (rowFromBottom * image.getWidth() + x) * 4;
    return {at, at + 4};
}
}  // namespace

TEST(Image, LoadsA32BitPngAsBgraBottomRowFirst) {
    ScratchFolder folder;
    writePicture(folder, "icon.png", 32);
    ofSetDataPathRoot(folder.path);
    ofImage image;
    LogCollector log;
    ASSERT_TRUE(image.loadImage("icon.png"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(image.isAllocated());
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    ASSERT_EQ(image.getPixels().size(), 3u * 2 * 4);
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(pixel(image, 0, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixel(image, 2, 0), (Bytes{255, 0, 0, 128}));   // blue, half transparent
    EXPECT_EQ(pixel(image, 0, 1), (Bytes{0, 0, 255, 255}));   // red
    EXPECT_EQ(pixel(image, 1, 1), (Bytes{0, 255, 0, 255}));
}

TEST(Image, A24BitPngGetsFullAlpha) {
    ScratchFolder folder;
    const std::string path = writePicture(folder, "flat.png", 24);
    ofImage image;
    ASSERT_TRUE(image.loadImage(path));   // an absolute path is used as it is
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(pixel(image, 2, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 0, 1), (Bytes{0, 0, 255, 255}));
}

TEST(Image, BadFilesAreLoggedWithTheFullPathAndLeaveTheImageEmpty) {
    ScratchFolder folder;
    const std::string good = readFile(writePicture(folder, "good.png", 32));
    folder.write("empty.png", "");
    folder.write("garbage.png", std::string(3000, '\x17'));
    folder.write("truncated.png", good.substr(0, good.size() / 2));
    folder.write("header-only.png", good.substr(0, 8));
    ofSetDataPathRoot(folder.path);
    for (const char* name : {"missing.png", "empty.png", "garbage.png", "truncated.png", "header-only.png"}) {
        SCOPED_TRACE(name);
        ofImage image;
        ASSERT_TRUE(image.loadImage("good.png"));
        LogCollector log;
        EXPECT_FALSE(image.loadImage(name));
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, OF_LOG_ERROR);
        EXPECT_EQ(log.lines[0].second, "Couldn't load image from " + folder.file(name));
    }
}

TEST(Image, DrawRecordsItsCornersInTheCurrentColourAndAnEmptyImageDrawsNothing) {
    ScratchFolder folder;
    const std::string path = writePicture(folder, "icon.png", 32);
    auto renderer = std::make_shared<ofRecordingRenderer>();
    ofSetCurrentRenderer(renderer);
    renderer->setupScreen(1280, 720);
    ofSetColor(255, 255, 255, 90);

    ofImage empty;
    empty.draw(10, 20, 32, 32);
    EXPECT_TRUE(renderer->calls.empty());

    ofImage image;
    ASSERT_TRUE(image.loadImage(path));
    image.draw(10, 20, 32, 16);
    ofSetCurrentRenderer(nullptr);
    ASSERT_EQ(renderer->calls.size(), 1u);
    const ofDrawCall& call = renderer->calls[0];
    EXPECT_EQ(call.kind, ofDrawCall::Image);
    EXPECT_EQ(call.colour, (ofColor{255, 255, 255, 90}));
    EXPECT_NEAR(call.points[0].x, 10, 1e-3);
    EXPECT_NEAR(call.points[0].y, 20, 1e-3);
    EXPECT_NEAR(call.points[1].x, 42, 1e-3);
    EXPECT_NEAR(call.points[1].y, 36, 1e-3);
}

TEST(Image, LoadsAgainAfterTheLibraryWasShutDown) {
    ScratchFolder folder;
    const std::string path = writePicture(folder, "icon.png", 32);
    ofImage image;
    ASSERT_TRUE(image.loadImage(path));
    ofImageShutdown();
    ofImage later;
    EXPECT_TRUE(later.loadImage(path));
}
