#include <FreeImage.h>
#include <gtest/gtest.h>

#include <memory>

#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit/ofUtils.h"
#include "kit_testing/ofRecordingRenderer.h"
#include "tests/support/huge_png.h"
#include "tests/support/log_and_files.h"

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

TEST(Image, BadFilesAreLoggedWithTheFullPathAndTheReasonAndLeaveTheImageEmpty) {
    ScratchFolder folder;
    const std::string good = readFile(writePicture(folder, "good.png", 32));
    folder.write("empty.png", "");
    folder.write("garbage.png", std::string(3000, '\x17'));
    folder.write("truncated.png", good.substr(0, good.size() / 2));
    folder.write("header-only.png", good.substr(0, 8));
    huge_png::write(folder.file("huge.png"), 30000, 30000, huge_png::Kind::Claim);
    ofSetDataPathRoot(folder.path);
    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "not found"},
        {"empty.png", "empty"},
        {"garbage.png", "not a PNG picture"},
        {"truncated.png", "damaged: its header cannot be read"},
        {"header-only.png", "damaged: its header cannot be read"},
        {"huge.png", "too large: 30000 x 30000 pixels (at most 1024 x 1024)"},
    };
    for (const auto& [name, reason] : cases) {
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
        EXPECT_EQ(log.lines[0].second, "Couldn't load image from " + folder.file(name) + ": " + reason);
    }
}

// The limit holds for each side, whatever the depth; a picture that only claims its size in its
// header is refused the same way as a complete one, before its rows are read.
TEST(Image, APictureLargerThan1024OnEitherSideIsRefusedByItsHeader) {
    ScratchFolder folder;
    using huge_png::Kind;
    const struct {
        unsigned width, height;
        Kind kind;
        bool loads;
    } cases[] = {
        {1024, 1024, Kind::Rgba, true},      {1, 1024, Kind::OneBit, true},
        {1025, 1, Kind::Rgba, false},        {1, 1025, Kind::Rgba, false},
        {30000, 30000, Kind::OneBit, false}, {30000, 30000, Kind::Claim, false},
        {16000, 16000, Kind::Claim, false},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        SCOPED_TRACE(size);
        const std::string path = folder.file(size + ".png");
        ASSERT_TRUE(huge_png::write(path, c.width, c.height, c.kind));
        ofImage image;
        LogCollector log;
        EXPECT_EQ(image.loadImage(path), c.loads);
        EXPECT_EQ(image.getWidth(), c.loads ? static_cast<int>(c.width) : 0);
        EXPECT_EQ(image.getPixels().size(), c.loads ? size_t(c.width) * c.height * 4 : 0u);
        if (c.loads) continue;
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].second.find(": too large: " + size + " pixels"), std::string::npos)
            << log.lines[0].second;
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
