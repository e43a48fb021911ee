#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "kit/graphics/glyph_layout.h"
#include "kit/ofGraphics.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/ofUtils.h"
#include "kit_testing/ofRecordingRenderer.h"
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
