/*
 * Loads PNG pictures through ofImage and checks their size, their bytes, the lines logged on
 * failure and the call recorded when one is drawn. Each test makes its own files in a
 * ScratchFolder: writePicture lets FreeImage encode a small known picture, writeRow assembles a
 * PNG by hand where the exact packed bits matter, and huge_png supplies the oversized ones. The
 * pixel helper then reads single pixels back out of the loaded image. A LogCollector is created
 * just before the load it watches, so that lines from earlier steps are not counted. The data path
 * root and the current renderer are shared between tests, so a test that loads by a relative name
 * sets the root first.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "kit/ofGraphics.h"
#include "kit/ofImage.h"
#include "kit/ofUtils.h"
#include "kit_testing/ofRecordingRenderer.h"
#include "tests/support/huge_png.h"
#include "tests/support/log_and_files.h"

namespace {
// A 3 x 2 picture, top row red, green, blue; bottom row white, black, and blue at half alpha.
// Written through FreeImage, as a PNG 32 or 24 bits deep unless another format is given; at 8 bits
// (for a GIF) all black.
std::string writePicture(const ScratchFolder& folder, const std::string& name, int bits,
                         FREE_IMAGE_FORMAT format = FIF_PNG) {
    // The initialisers follow the little-endian field order of RGBQUAD, which is blue, green, red,
    // then the reserved byte used here as alpha: {0, 0, 255, 255} is opaque red, not blue.
    const RGBQUAD top[3] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    const RGBQUAD bottom[3] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 128}};
    FIBITMAP* bitmap = FreeImage_Allocate(3, 2, bits);
    for (unsigned x = 0; x < 3; ++x) {
        // FreeImage_SetPixelColor takes a pointer to a non-const RGBQUAD, so the const table
        // entries are copied before their addresses are passed.
        RGBQUAD topColour = top[x], bottomColour = bottom[x];
        FreeImage_SetPixelColor(bitmap, x, 1, &topColour);   // FreeImage counts rows from the bottom
        FreeImage_SetPixelColor(bitmap, x, 0, &bottomColour);
    }
    const std::string path = folder.file(name);
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
    // A failed save is reported here but does not stop the caller, whose load of the same path
    // will then fail as well.
    EXPECT_TRUE(saved);
    return path;
}

using Bytes = std::vector<unsigned char>;

// A PNG of one row, written chunk by chunk from the row's bytes as the format packs them, with the
// given depth, colour type and chunks between the header and the pixels (PLTE, tRNS).
std::string writeRow(const ScratchFolder& folder, const std::string& name, std::uint32_t width, int depth,
                     int colourType, const Bytes& row, const std::vector<std::pair<const char*, Bytes>>& chunks) {
    const std::string path = folder.file(name);
    huge_png::Writer png(path);
    // The thirteen IHDR bytes are the width and the height as four bytes each, highest first, then
    // depth, colour type, compression, filter method and interlacing. The height is fixed at 1 and
    // the last three stay 0, so the row is stored in one piece, without interlacing.
    png.chunk("IHDR", {static_cast<unsigned char>(width >> 24), static_cast<unsigned char>(width >> 16),
                       static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width), 0, 0, 0, 1,
                       static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType), 0, 0, 0});
    // The chunks go out in the order given. PNG wants PLTE before tRNS and both before IDAT, so a
    // case that has both must list PLTE first.
    for (const auto& [type, data] : chunks) png.chunk(type, data);
    Bytes raw{0};   // filter: none
    raw.insert(raw.end(), row.begin(), row.end());
    // compressBound gives the worst-case length. compress then overwrites size with the length
    // really used, and the resize below cuts the buffer to it; without that cut the IDAT chunk
    // would carry unused zero bytes after the zlib stream.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes compressed(size);
    EXPECT_EQ(compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    compressed.resize(size);
    png.chunk("IDAT", compressed);
    png.chunk("IEND", {});
    EXPECT_TRUE(png.good());
    return path;
}

// Copies out the four bytes of one pixel as B, G, R, A. Rows lie bottom first with no padding
// between them, so in a picture 3 wide the pixel x = 0 of row 1 starts at byte (1 * 3 + 0) * 4 =
// 12. Nothing checks the range: the image must be loaded, and x and the row must lie inside it.
std::vector<unsigned char> pixel(const ofImage& image, int x, int rowFromBottom) {
    auto at = image.getPixels().begin() + (rowFromBottom * image.getWidth() + x) * 4;
    return {at, at + 4};
}
}  // namespace

TEST(Image, LoadsA32BitPngAsBgraBottomRowFirst) {
    ScratchFolder folder;
    writePicture(folder, "icon.png", 32);
    // The load below passes a bare file name, which is looked up under this root.
    ofSetDataPathRoot(folder.path);
    ofImage image;
    LogCollector log;
    ASSERT_TRUE(image.loadImage("icon.png"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(image.isAllocated());
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    ASSERT_EQ(image.getPixels().size(), 3u * 2 * 4);
    // Row 0 is the bottom row of the picture, so white comes first here and the red of the top row
    // is found in row 1. A loader that flipped the rows would swap the two.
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
    // writePicture was given alpha 128 for this pixel, but 24 bits have no room for it, so the
    // loaded alpha must be 255.
    EXPECT_EQ(pixel(image, 2, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 0, 1), (Bytes{0, 0, 255, 255}));
}

// Every depth and colour type of the format, with and without a tRNS chunk, loads as B, G, R, A
// with its own colours: a player's picture that is valid shows. Three pixels a row, so that the
// packed depths fill part of a byte and the last pixel is not the first bits of one.
TEST(Image, EveryDepthAndColourTypeLoadsWithItsColoursAndTransparency) {
    ScratchFolder folder;
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};   // red, green, blue, dark
    // For grey pictures tRNS holds one sample as two bytes, high byte first, in the depth of the
    // file and not scaled to 8 bits. The 9 of grey4 therefore names the 4-bit sample 9, which
    // loads as 9 * 17 = 153.
    const Bytes grey1 = {0, 1}, grey2 = {0, 2}, grey4 = {0, 9}, grey8 = {0, 16}, grey16 = {0x10, 0x10};
    // The values are the PNG colour type codes and go into IHDR as they stand, so they must not be
    // renumbered.
    enum { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };
    struct Rgba8 { unsigned char r, g, b, a; };
    const Rgba8 white{255, 255, 255, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255},
        blue{0, 0, 255, 255}, dark{10, 20, 30, 255};
    auto grey = [](unsigned char v, unsigned char a = 255) { return Rgba8{v, v, v, a}; };
    // Only the alpha drops to 0. The expected colour stays, so a loader that blackened transparent
    // pixels would fail these cases.
    auto clear = [](Rgba8 c) { return Rgba8{c.r, c.g, c.b, 0}; };
    const struct {
        const char* name;
        int depth, colourType;
        // Samples are packed from the high bits down. At depth 2, 0b11011000 reads 3, 1, 2 and two
        // unused bits: as grey that is 255, 85, 170 (steps of 85), as palette indexes it is dark,
        // green, blue. The 16-bit samples repeat one byte, as in 0xC8C8, so that keeping the high
        // byte and dividing by 257 both give 200.
        Bytes row;
        // With a palette, tRNS lists one alpha per entry from entry 0 on, and entries past its end
        // stay opaque: {255, 0} clears only green, entry 1. For RGB it names one colour as three
        // two-byte samples, and a pixel turns transparent only when all three match.
        std::vector<std::pair<const char*, Bytes>> chunks;
        Rgba8 expected[3];
    } cases[] = {
        {"grey 1", 1, Grey, {0b11000000}, {}, {white, white, black}},
        {"grey 1 tRNS", 1, Grey, {0b11000000}, {{"tRNS", grey1}}, {clear(white), clear(white), black}},
        {"grey 2", 2, Grey, {0b11011000}, {}, {white, grey(85), grey(170)}},
        {"grey 2 tRNS", 2, Grey, {0b11011000}, {{"tRNS", grey2}}, {white, grey(85), grey(170, 0)}},
        {"grey 4", 4, Grey, {0xF4, 0x90}, {}, {white, grey(68), grey(153)}},
        {"grey 4 tRNS", 4, Grey, {0xF4, 0x90}, {{"tRNS", grey4}}, {white, grey(68), grey(153, 0)}},
        {"grey 8", 8, Grey, {200, 16, 90}, {}, {grey(200), grey(16), grey(90)}},
        {"grey 8 tRNS", 8, Grey, {200, 16, 90}, {{"tRNS", grey8}}, {grey(200), grey(16, 0), grey(90)}},
        {"grey 16", 16, Grey, {0xC8, 0xC8, 0x10, 0x10, 0x5A, 0x5A}, {}, {grey(200), grey(16), grey(90)}},
        {"grey 16 tRNS", 16, Grey, {0xC8, 0xC8, 0x10, 0x10, 0x5A, 0x5A}, {{"tRNS", grey16}},
         {grey(200), grey(16, 0), grey(90)}},
        {"grey+alpha 8", 8, GreyAlpha, {200, 255, 16, 0, 90, 128}, {}, {grey(200), grey(16, 0), grey(90, 128)}},
        {"grey+alpha 16", 16, GreyAlpha, {0xC8, 0xC8, 0xFF, 0xFF, 0x10, 0x10, 0, 0, 0x5A, 0x5A, 0x80, 0x80}, {},
         {grey(200), grey(16, 0), grey(90, 128)}},
        {"palette 1", 1, Palette, {0b10100000}, {{"PLTE", palette}}, {green, red, green}},
        {"palette 1 tRNS", 1, Palette, {0b10100000}, {{"PLTE", palette}, {"tRNS", {0}}}, {green, clear(red), green}},
        {"palette 2", 2, Palette, {0b11011000}, {{"PLTE", palette}}, {dark, green, blue}},
        {"palette 2 tRNS", 2, Palette, {0b11011000}, {{"PLTE", palette}, {"tRNS", {255, 0}}},
         {dark, clear(green), blue}},
        {"palette 4", 4, Palette, {0x20, 0x30}, {{"PLTE", palette}}, {blue, red, dark}},
        {"palette 4 tRNS", 4, Palette, {0x20, 0x30}, {{"PLTE", palette}, {"tRNS", {255, 255, 255, 77}}},
         {blue, red, {10, 20, 30, 77}}},
        {"palette 8", 8, Palette, {2, 0, 3}, {{"PLTE", palette}}, {blue, red, dark}},
        {"palette 8 tRNS", 8, Palette, {2, 0, 3}, {{"PLTE", palette}, {"tRNS", {128}}}, {blue, {255, 0, 0, 128}, dark}},
        {"RGB 8 tRNS", 8, Rgb, {255, 0, 0, 10, 20, 30, 0, 0, 255}, {{"tRNS", {0, 10, 0, 20, 0, 30}}},
         {red, clear(dark), blue}},
        {"RGB 16", 16, Rgb, {0xFF, 0xFF, 0, 0, 0, 0, 0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E, 0, 0, 0, 0, 0xFF, 0xFF}, {},
         {red, dark, blue}},
        {"RGB 16 tRNS", 16, Rgb, {0xFF, 0xFF, 0, 0, 0, 0, 0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E, 0, 0, 0, 0, 0xFF, 0xFF},
         {{"tRNS", {0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E}}}, {red, clear(dark), blue}},
        {"RGBA 16", 16, Rgba,
         {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x80,
          0x80},
         {}, {red, clear(dark), {0, 0, 255, 128}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            writeRow(folder, std::string(c.name) + ".png", 3, c.depth, c.colourType, c.row, c.chunks);
        ofImage image;
        LogCollector log;
        // The log is checked for being empty first, because the message would otherwise index a
        // line that may not exist. A failure here ends the whole test, so the cases after it are
        // not run.
        ASSERT_TRUE(image.loadImage(path)) << (log.lines.empty() ? "" : log.lines[0].second);
        ASSERT_EQ(image.getWidth(), 3);
        ASSERT_EQ(image.getHeight(), 1);
        for (int x = 0; x < 3; ++x) {
            // Expected colours are written as R, G, B, A for reading and are reordered here to the
            // B, G, R, A of the loaded bytes.
            const Rgba8& e = c.expected[x];
            EXPECT_EQ(pixel(image, x, 0), (Bytes{e.b, e.g, e.r, e.a})) << "pixel " << x;
        }
    }
}

TEST(Image, BadFilesAreLoggedWithTheFullPathAndTheReasonAndLeaveTheImageEmpty) {
    ScratchFolder folder;
    const std::string good = readFile(writePicture(folder, "good.png", 32));
    folder.write("empty.png", "");
    folder.write("garbage.png", std::string(3000, '\x17'));
    folder.write("truncated.png", good.substr(0, good.size() / 2));
    // Eight bytes are just the PNG signature. The file is thus recognised as a PNG and must be
    // called damaged, not foreign.
    folder.write("header-only.png", good.substr(0, 8));
    huge_png::write(folder.file("huge.png"), 30000, 30000, huge_png::Kind::Claim);
    // The BMP and the GIF are whole pictures that FreeImage wrote itself, so their refusal shows
    // that the format is checked and not merely whether the file can be decoded.
    writePicture(folder, "picture.bmp", 24, FIF_BMP);
    writePicture(folder, "picture.gif", 8, FIF_GIF);
    ofSetDataPathRoot(folder.path);
    const std::pair<const char*, const char*> cases[] = {
        {"picture.bmp", "not a PNG picture"},
        {"picture.gif", "not a PNG picture"},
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
        // A good picture is loaded first so that there is something to lose: the failed load must
        // clear the old size and pixels rather than leave them showing.
        ASSERT_TRUE(image.loadImage("good.png"));
        LogCollector log;
        EXPECT_FALSE(image.loadImage(name));
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, OF_LOG_ERROR);
        // The load was given only the relative name, yet the message must contain the full path
        // under the data root.
        EXPECT_EQ(log.lines[0].second, "Couldn't load image from " + folder.file(name) + ": " + reason);
    }
}

// The limit holds for each side, whatever the depth; a picture that only claims its size in its
// header is refused the same way as a complete one, before its rows are read.
TEST(Image, APictureLargerThan1024OnEitherSideIsRefusedByItsHeader) {
    ScratchFolder folder;
    using huge_png::Kind;
    // The limit is inclusive and applies to each side, not to the area: 1024 x 1024 loads, while
    // 1025 x 1 is refused although it has far fewer pixels.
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
        // The same text names the file and is searched for in the log line, so it must keep the
        // "width x height" form of the message.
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
    // No runner sets the view here, so the test does. This view maps coordinates one to one onto
    // window pixels, which lets the corners below be compared with the arguments of draw.
    renderer->setupScreen(1280, 720);
    ofSetColor(255, 255, 255, 90);

    // The empty image is drawn before the loaded one, while the list of calls can still be checked
    // for being empty.
    ofImage empty;
    empty.draw(10, 20, 32, 32);
    EXPECT_TRUE(renderer->calls.empty());

    ofImage image;
    ASSERT_TRUE(image.loadImage(path));
    image.draw(10, 20, 32, 16);
    // The renderer is taken back before the ASSERT_EQ that follows, which could leave the test
    // early. The local pointer keeps the recorded calls alive.
    ofSetCurrentRenderer(nullptr);
    ASSERT_EQ(renderer->calls.size(), 1u);
    const ofDrawCall& call = renderer->calls[0];
    EXPECT_EQ(call.kind, ofDrawCall::Image);
    EXPECT_EQ(call.colour, (ofColor{255, 255, 255, 90}));
    EXPECT_NEAR(call.points[0].x, 10, 1e-3);
    EXPECT_NEAR(call.points[0].y, 20, 1e-3);
    // The second point is the corner opposite the first: 10 + 32 = 42 and 20 + 16 = 36. The
    // unequal sides would reveal a swapped width and height.
    EXPECT_NEAR(call.points[1].x, 42, 1e-3);
    EXPECT_NEAR(call.points[1].y, 36, 1e-3);
}

TEST(Image, LoadsAgainAfterTheLibraryWasShutDown) {
    ScratchFolder folder;
    const std::string path = writePicture(folder, "icon.png", 32);
    ofImage image;
    ASSERT_TRUE(image.loadImage(path));
    // The load above made sure the library was in use. The shutdown must not be final: the next
    // load has to bring the library up again by itself.
    ofImageShutdown();
    ofImage later;
    EXPECT_TRUE(later.loadImage(path));
}
