#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "kit/graphics/glyph_layout.h"
#include "kit/ofGraphics.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/ofUtils.h"
#include "kit_testing/ofRecordingRenderer.h"
#include "tests/support/hostile_font.h"
#include "tests/support/log_and_files.h"

namespace {
const std::string kFontName = "04B_03B_.TTF";

struct Font : testing::Test {
    void SetUp() override { ofSetDataPathRoot(KALVORA_DATA_DIR); }
};

// Sum of coverage inside a glyph's rectangle of the atlas.
long ink(const ofTrueTypeFont& font, const ofGlyph& g) {
    long sum = 0;
    for (int y = g.atlasY; y < g.atlasY + g.height; ++y)
        for (int x = g.atlasX; x < g.atlasX + g.width; ++x) sum += font.atlasPixels()[y * font.atlasWidth() + x];
    return sum;
}

// A glyph's coverage, row by row.
std::vector<unsigned char> pixelsOf(const ofTrueTypeFont& font, const ofGlyph& g) {
    std::vector<unsigned char> pixels;
    for (int y = g.atlasY; y < g.atlasY + g.height; ++y) {
        const auto row = font.atlasPixels().begin() + y * font.atlasWidth();
        pixels.insert(pixels.end(), row + g.atlasX, row + g.atlasX + g.width);
    }
    return pixels;
}

std::string shippedFont() { return readFile(std::string(KALVORA_DATA_DIR) + "/" + kFontName); }

// The one line a failed load logs, after the path.
std::string refusal(const std::string& path, int size, bool fullCharacterSet) {
    ofTrueTypeFont font;
    LogCollector log;
    if (font.loadFont(path, size, true, fullCharacterSet)) return "(loaded)";
    EXPECT_FALSE(font.isLoaded());
    EXPECT_TRUE(font.atlasPixels().empty());
    const std::string prefix = "ofTrueTypeFont: couldn't load font from " + ofToDataPath(path) + ": ";
    if (log.lines.size() != 1 || log.lines[0].second.compare(0, prefix.size(), prefix) != 0)
        return "(" + std::to_string(log.lines.size()) + " lines logged)";
    return log.lines[0].second.substr(prefix.size());
}

// Lowers the process's address-space limit to what it uses now and a little more, for as long as
// it lives. Only the soft limit is lowered, so that it can be raised again. The heap's free top
// goes back first, so that what earlier tests freed does not widen the margin.
struct AddressSpaceLimit {
    rlimit saved{};
    explicit AddressSpaceLimit(long extraBytes) {
        malloc_trim(0);
        std::ifstream status("/proc/self/status");
        long usedKilobytes = 0;
        for (std::string word; status >> word;)
            if (word == "VmSize:") status >> usedKilobytes;
        getrlimit(RLIMIT_AS, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(usedKilobytes * 1024 + extraBytes);
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
};
}  // namespace

TEST_F(Font, TheGamesFontLoadsAtSize52) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kFontName, 52));
    EXPECT_TRUE(font.isLoaded());
    const float em = 52 * 96 / 72.0f;   // 69.3 pixels at the default 96 dpi
    EXPECT_GE(font.getLineHeight(), em - 1);
    EXPECT_LE(font.getLineHeight(), em * 1.5f);
    ASSERT_EQ(font.atlasPixels().size(), static_cast<size_t>(font.atlasWidth()) * font.atlasHeight());
    for (int c = 33; c < 127; ++c) {
        const ofGlyph* g = font.glyph(static_cast<unsigned char>(c));
        ASSERT_NE(g, nullptr) << c;
        EXPECT_GT(g->advance, 0) << c;
        EXPECT_LE(g->atlasX + g->width, font.atlasWidth()) << c;
        EXPECT_LE(g->atlasY + g->height, font.atlasHeight()) << c;
        EXPECT_GT(ink(font, *g), 0) << "character " << c << " has no pixels";
    }
    const ofGlyph* space = font.glyph(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->advance, 0);
    EXPECT_EQ(font.glyph(31), nullptr);
    EXPECT_EQ(font.glyph(200), nullptr);
}

// Capitals, lower case and the underscore differ in height and all stand on the baseline: the
// bearing, not the bitmap's height, places a glyph's top.
TEST_F(Font, GlyphsSitOnTheBaseline) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kFontName, 52));
    const ofGlyph& capital = *font.glyph('A');
    const ofGlyph& small = *font.glyph('g');
    const ofGlyph& underscore = *font.glyph('_');
    EXPECT_GT(capital.bearingY, 30);
    EXPECT_LT(small.height, capital.height);
    EXPECT_LT(underscore.height, small.height);
    for (const ofGlyph* g : {&capital, &small, &underscore}) EXPECT_EQ(g->bearingY, g->height);
}

// The level-done screen says "LEVEL 2": a digit drawn smaller and lower than the capitals beside it
// reads as a letter ("LEVEL z").
TEST_F(Font, DigitsStandAsTallAsCapitalsOnTheSameBaseline) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kFontName, 52));
    const ofGlyph& capital = *font.glyph('L');
    for (char digit = '0'; digit <= '9'; ++digit) {
        const ofGlyph& g = *font.glyph(static_cast<unsigned char>(digit));
        EXPECT_NEAR(g.bearingY, capital.bearingY, 1) << digit << ": top";
        EXPECT_NEAR(g.bearingY - g.height, capital.bearingY - capital.height, 1) << digit << ": bottom";
    }
}

// The glyphs are kept for the characters of the set only: the first one past either end has none,
// and a string holding it draws the rest as if it were not there.
TEST_F(Font, CharactersJustOutsideTheSetHaveNoGlyph) {
    ofTrueTypeFont ascii, full;
    ASSERT_TRUE(ascii.loadFont(kFontName, 16));
    ASSERT_TRUE(full.loadFont(kFontName, 16, true, true));
    EXPECT_NE(ascii.glyph(32), nullptr);
    EXPECT_NE(ascii.glyph(127), nullptr);
    EXPECT_EQ(ascii.glyph(31), nullptr);
    EXPECT_EQ(ascii.glyph(128), nullptr);
    EXPECT_NE(full.glyph(255), nullptr);
    EXPECT_EQ(full.glyph(31), nullptr);
    int placed = 0;
    kit::layoutString(ascii, "A\x80" "A", 0, 0, [&](const ofGlyph&, float left, float) {
        EXPECT_FLOAT_EQ(left, placed * ascii.glyph('A')->advance);
        ++placed;
    });
    EXPECT_EQ(placed, 2);
}

TEST_F(Font, ResolutionScalesTheGlyphs) {
    ofTrueTypeFont standard, byDefault, doubled;
    ASSERT_TRUE(standard.loadFont(kFontName, 52, true, false, false, 0.3f, 96));
    ASSERT_TRUE(byDefault.loadFont(kFontName, 52, true, false, false, 0.3f, 0));
    ASSERT_TRUE(doubled.loadFont(kFontName, 52, true, false, false, 0.3f, 192));
    EXPECT_EQ(byDefault.glyph('A')->height, standard.glyph('A')->height);
    EXPECT_FLOAT_EQ(byDefault.getLineHeight(), standard.getLineHeight());
    EXPECT_NEAR(doubled.glyph('A')->height, 2 * standard.glyph('A')->height, 2);
    EXPECT_NEAR(doubled.glyph('A')->advance, 2 * standard.glyph('A')->advance, 2);
}

TEST_F(Font, FullCharacterSetAndHardEdges) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kFontName, 16, false, true));
    EXPECT_NE(font.glyph(255), nullptr);
    EXPECT_NE(font.glyph(200), nullptr);
    for (unsigned char value : font.atlasPixels()) ASSERT_TRUE(value == 0 || value == 255) << int(value);
}

// The game's font draws on an 8-pixel grid: at 16 and 24 pixels per em the outlines of its letters
// and signs cover whole pixels, so the smooth rendering is all 0 and 255, and the one-bit rendering
// must match it pixel for pixel. At 24 pixels the full-width signs (plus-minus, times, divide) take
// three bytes a row of FreeType's one-bit bitmap.
TEST_F(Font, OneBitGlyphsMatchTheSmoothOnesWhereTheOutlinesFollowThePixelGrid) {
    std::vector<int> characters = {0xB1, 0xD7, 0xF7};
    for (int c = 33; c < 127; ++c) characters.push_back(c);
    for (int size : {12, 18}) {   // 16 and 24 pixels per em at 96 dpi
        SCOPED_TRACE("size " + std::to_string(size));
        ofTrueTypeFont smooth, hard;
        ASSERT_TRUE(smooth.loadFont(kFontName, size, true, true));
        ASSERT_TRUE(hard.loadFont(kFontName, size, false, true));
        for (int c : characters) {
            const ofGlyph& s = *smooth.glyph(static_cast<unsigned char>(c));
            const ofGlyph& h = *hard.glyph(static_cast<unsigned char>(c));
            ASSERT_EQ(std::make_tuple(h.width, h.height, h.bearingX, h.bearingY),
                      std::make_tuple(s.width, s.height, s.bearingX, s.bearingY)) << "character " << c;
            const std::vector<unsigned char> expected = pixelsOf(smooth, s);
            for (unsigned char value : expected) ASSERT_TRUE(value == 0 || value == 255) << "character " << c;
            EXPECT_EQ(pixelsOf(hard, h), expected) << "character " << c;
        }
        EXPECT_GT(hard.glyph(0xD7)->width, size == 18 ? 16 : 8);
    }
}

// The font's own data sets how large its glyphs are drawn. Past what the size asked for allows,
// it is refused from the outlines, before a glyph or the atlas is drawn, with the reason.
TEST_F(Font, AFontWhoseGlyphsAreTooLargeForTheSizeIsRefusedWithTheReason) {
    ScratchFolder folder;
    const std::string real = shippedFont();
    folder.write("tiny-em.ttf", hostile_font::withUnitsPerEm(real, 16));      // every glyph 128 times as large
    folder.write("far-copies.ttf", hostile_font::withFarCopies(real, 30000, 30000));
    folder.write("three-em.ttf", hostile_font::withFarCopies(real, 5500, 5500));   // each fits, not all of them
    const struct {
        std::string path;
        int size;
        bool full;
        const char* what;
        int width, height;   // 0: unknown, past the limit
        const char* limit;
    } cases[] = {
        // The exclamation mark, 256 x 1792 font units, at 69.3 pixels per 16 units.
        {folder.file("tiny-em.ttf"), 52, false, "a glyph", 1109, 7765, "288 x 288"},
        {folder.file("tiny-em.ttf"), 16, true, "a glyph", 341, 2389, "96 x 96"},
        // Two copies of the 544 x 1365 units of .notdef, 30000 units apart each way.
        {folder.file("far-copies.ttf"), 52, false, "a glyph", 1034, 1062, "288 x 288"},
        {folder.file("three-em.ttf"), 52, false, "an atlas", 0, 0, "2102784 pixels"},
        {kFontName, 500, true, "an atlas", 0, 0, "16777216 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " at size " + std::to_string(c.size));
        const std::string reason = refusal(c.path, c.size, c.full);
        const std::string start = std::string("too large: ") + c.what + " of ";
        ASSERT_EQ(reason.compare(0, start.size(), start), 0) << reason;
        long width = 0, height = 0;
        std::sscanf(reason.c_str() + start.size(), "%ld x %ld", &width, &height);
        EXPECT_EQ(reason, start + std::to_string(width) + " x " + std::to_string(height) + " pixels at size " +
                              std::to_string(c.size) + " (at most " + c.limit + ")");
        if (c.width > 0) {   // hinting moves the edges by a few pixels
            EXPECT_NEAR(width, c.width, c.width / 50.0);
            EXPECT_NEAR(height, c.height, c.height / 50.0);
        } else {
            EXPECT_GT(width * height, std::stol(c.limit));
        }
    }
}

// Glyphs twice as large as the game's (half the units per em, the checksums left stale), glyphs
// over two em wide, or the game's font at eight times its size: all within the limits.
TEST_F(Font, LargeButSaneGlyphsLoad) {
    ScratchFolder folder;
    const std::string real = shippedFont();
    folder.write("half-em.ttf", hostile_font::withUnitsPerEm(real, 1024));
    folder.write("wide.ttf", hostile_font::withFarCopies(real, 4096, 0));
    ofTrueTypeFont shipped, doubled, wide, huge;
    ASSERT_TRUE(shipped.loadFont(kFontName, 52));
    ASSERT_TRUE(doubled.loadFont(folder.file("half-em.ttf"), 52));
    ASSERT_TRUE(wide.loadFont(folder.file("wide.ttf"), 52));
    ASSERT_TRUE(huge.loadFont(kFontName, 400));
    EXPECT_NEAR(doubled.glyph('A')->height, 2 * shipped.glyph('A')->height, 2);
    EXPECT_GT(wide.glyph('A')->width, 2 * 52 * 96 / 72);
}

// Whichever allocation fails, the kit's own or FreeType's, the font is refused and the game goes
// on. The address space is held to a little more than the process has, at several margins, so
// that the failure comes at different points of the load. A font too large for the size is
// refused from its outlines, before its first glyph takes 8 MB, whatever the margin. Sanitizers
// reserve their address space up front and handle failed allocations themselves: the plain
// build only.
TEST_F(Font, RunningOutOfMemoryWhileLoadingRefusesTheFont) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under a sanitizer the address space is not the process's to limit";
#endif
    ScratchFolder folder;
    const std::string tinyEm = folder.write("tiny-em.ttf", hostile_font::withUnitsPerEm(shippedFont(), 16));
    for (long megabytes = 2; megabytes <= 6; ++megabytes) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB to spare");
        std::string large, hostile;
        {
            AddressSpaceLimit limit(megabytes << 20);
            large = refusal(kFontName, 400, false);   // some 9 MB of glyphs and 10 of atlas
            hostile = refusal(tinyEm, 52, false);
        }
        EXPECT_EQ(large, "too large: out of memory at size 400");
        EXPECT_EQ(hostile.rfind("too large: a glyph of ", 0), 0u) << hostile;
    }
    ofTrueTypeFont after;
    EXPECT_TRUE(after.loadFont(kFontName, 52));
}

TEST_F(Font, LayoutStartsANewRowOneLineHeightLowerAtTheSameX) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kFontName, 52));
    struct Placed { const ofGlyph* glyph; float left, top; };
    std::vector<Placed> placed;
    kit::layoutString(font, "A g\nA", 384, 540,
                      [&](const ofGlyph& g, float left, float top) { placed.push_back({&g, left, top}); });
    const ofGlyph& a = *font.glyph('A');
    const ofGlyph& g = *font.glyph('g');
    ASSERT_EQ(placed.size(), 3u);   // the space moves the pen but draws nothing
    EXPECT_FLOAT_EQ(placed[0].left, 384 + a.bearingX);
    EXPECT_FLOAT_EQ(placed[0].top, 540 - a.bearingY);
    EXPECT_FLOAT_EQ(placed[1].left, 384 + a.advance + font.glyph(' ')->advance + g.bearingX);
    EXPECT_FLOAT_EQ(placed[1].top, 540 - g.bearingY);
    EXPECT_FLOAT_EQ(placed[2].left, 384 + a.bearingX);
    EXPECT_FLOAT_EQ(placed[2].top, 540 + font.getLineHeight() - a.bearingY);
}

TEST_F(Font, DrawStringGoesToTheRendererInTheCurrentColour) {
    auto renderer = std::make_shared<ofRecordingRenderer>();
    ofSetCurrentRenderer(renderer);
    renderer->setupScreen(1920, 1080);
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kFontName, 52));
    ofSetColor(0, 255, 0);
    font.drawString("PRESS ANY KEY\n TO BEGIN", 384, 540);
    ofSetCurrentRenderer(nullptr);
    ASSERT_EQ(renderer->calls.size(), 1u);
    const ofDrawCall& call = renderer->calls[0];
    EXPECT_EQ(call.kind, ofDrawCall::TrueTypeString);
    EXPECT_EQ(call.text, "PRESS ANY KEY\n TO BEGIN");
    EXPECT_EQ(call.colour, (ofColor{0, 255, 0, 255}));
    EXPECT_NEAR(call.points[0].x, 384, 1e-3);
    EXPECT_NEAR(call.points[0].y, 540, 1e-3);
}

TEST_F(Font, BadFilesAreLoggedWithTheFullPathAndTheReasonAndLeaveTheFontUnloaded) {
    ScratchFolder folder;
    const std::string real = readFile(std::string(KALVORA_DATA_DIR) + "/" + kFontName);
    ASSERT_GT(real.size(), 1000u);
    folder.write("empty.ttf", "");
    folder.write("garbage.ttf", std::string(5000, '\x5a'));
    folder.write("truncated.ttf", real.substr(0, real.size() / 2));
    folder.write("tail-cut.ttf", real.substr(0, real.size() - 100));
    folder.write("real.ttf", real);
    ofSetDataPathRoot(folder.path);
    const std::pair<const char*, const char*> cases[] = {
        {"missing.ttf", "not found"},
        {"empty.ttf", "empty"},
        {"garbage.ttf", "not a font file"},
        {"truncated.ttf", "damaged: the file is cut short"},
        {"tail-cut.ttf", "damaged: the file is cut short"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        ofTrueTypeFont font;
        ASSERT_TRUE(font.loadFont("real.ttf", 52));
        LogCollector log;
        EXPECT_FALSE(font.loadFont(name, 52));
        EXPECT_FALSE(font.isLoaded());
        EXPECT_TRUE(font.atlasPixels().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, OF_LOG_ERROR);
        EXPECT_EQ(log.lines[0].second,
                  "ofTrueTypeFont: couldn't load font from " + folder.file(name) + ": " + reason);
    }
}

TEST_F(Font, DrawingAnUnloadedFontLogsAndDrawsNothing) {
    auto renderer = std::make_shared<ofRecordingRenderer>();
    ofSetCurrentRenderer(renderer);
    ofTrueTypeFont font;
    LogCollector log;
    font.drawString("KALVORA", 384, 540);
    ofSetCurrentRenderer(nullptr);
    EXPECT_TRUE(renderer->calls.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, OF_LOG_ERROR);
    // "... -- line <L> in <F>", L the line and F the file of the statement that logs it.
    const std::string prefix = "ofTrueTypeFont::drawString - Error : font not allocated -- line ";
    const std::string& message = log.lines[0].second;
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    size_t digits = 0;
    const int line = std::stoi(message.substr(prefix.size()), &digits);
    const std::string file = message.substr(prefix.size() + digits);
    ASSERT_EQ(file, " in " + std::string(KALVORA_SOURCE_DIR) + "/kit/text/truetype_font.cpp") << message;
    std::istringstream source(readFile(std::string(KALVORA_SOURCE_DIR) + "/kit/text/truetype_font.cpp"));
    std::string text;
    for (int i = 0; i < line; ++i) std::getline(source, text);
    EXPECT_NE(text.find("font not allocated -- line"), std::string::npos) << "line " << line << ": " << text;
}
