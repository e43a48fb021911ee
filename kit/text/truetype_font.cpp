// TrueType text over FreeType. At load time every glyph of the character set is rendered once and
// packed into a single coverage atlas (rows of glyphs, one pixel apart so filtering does not bleed);
// drawing is then one textured quad per glyph, which the renderer lays out (kit/graphics/glyph_layout.h).
//
// A font file says how large its glyphs are drawn: one header field changed (units per em 2048 to
// 16) makes every glyph 128 times larger, gigabytes of bitmaps and atlas from a file that looks
// sound. So each glyph's size is taken from its outline before it is drawn, and a glyph or an
// atlas past the limits below, which follow from the size asked for, refuses the font; memory
// that runs out all the same refuses it too, rather than ending the game.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <new>
#include <utility>

#include "kit/ofLog.h"
#include "kit/ofRenderer.h"
#include "kit/ofTrueTypeFont.h"
#include "kit/ofUtils.h"
#include "kit/utils/data_file.h"

namespace {
constexpr int kPadding = 1;

// Owns FreeType's library and face for the length of one load.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace() = default;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

struct RenderedGlyph {
    ofGlyph metrics;
    std::vector<unsigned char> coverage;   // width x height, rows top down
};

// One byte of coverage per pixel, rows top down, from a grey or a one-bit FreeType bitmap.
std::vector<unsigned char> coverageOf(const FT_Bitmap& bitmap) {
    const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    std::vector<unsigned char> out(static_cast<size_t>(width) * rows);
    for (int row = 0; row < rows; ++row) {
        const unsigned char* src =
            bitmap.buffer + (bitmap.pitch >= 0 ? row * bitmap.pitch : (rows - 1 - row) * -bitmap.pitch);
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(row) * width + x] = mono ? ((src[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : src[x];
    }
    return out;
}

// The limits follow from the size asked for, in pixels per em. A TrueType glyph is drawn in its em
// square, give or take accents and descenders: the game's font fills at most 1 x 0.875 em, and the
// tallest glyphs of common fonts (stacked marks, swash capitals) stay within about 2 em. So one
// glyph may take 4 em on either side; all of them together, in the atlas, 2 em by 2 em each on
// average, so that a few glyphs may be large but not the whole set; and the atlas never more than
// 4096 x 4096 pixels (16 MB of coverage, a texture that OpenGL drivers take), which the game's
// font with all 224 characters passes only at size 500. A few pixels are added for hinting and
// rounding at small sizes. At size 52 and 96 dpi: glyphs up to 288 x 288 pixels, where the game's
// font has 26 x 61 at most, and an atlas of up to 2.1 megapixels, where its 96 characters take
// 512 x 311 (0.16).
constexpr long kGlyphEms = 4, kAverageEms = 2, kSlack = 8;
constexpr long kMaxAtlasPixels = 4096L * 4096;

struct Limits {
    long glyphSide;
    long atlasPixels;
};

Limits limitsFor(int size, FT_UInt resolution, int glyphCount) {
    const long em = (static_cast<long>(size) * resolution + 71) / 72;
    const long average = kAverageEms * em + kSlack;
    return {kGlyphEms * em + kSlack, std::min(kMaxAtlasPixels, glyphCount * average * average)};
}

// What one load asks for, and what it may take.
struct Request {
    int size;
    bool antialiased;
    Limits limits;
};

// In the words of the picture loader's refusal: "too large: a glyph of 300 x 40 pixels at size 52
// (at most 288 x 288)".
std::string tooLarge(const std::string& what, long width, long height, int size, const std::string& limit) {
    return "too large: " + what + " of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels at size " + std::to_string(size) + " (at most " + limit + ")";
}

std::string outOfMemory(int size) { return "too large: out of memory at size " + std::to_string(size); }

// FreeType's error as a reason: its own allocations failing are the font's size, not damage.
std::string reasonFor(FT_Error error, int size, const std::string& otherwise) {
    return error == FT_Err_Out_Of_Memory ? outOfMemory(size) : otherwise;
}

// The bitmap a loaded glyph will be drawn into: the outline's box out to whole pixels, or the
// bitmap the font itself holds at this size.
std::pair<long, long> bitmapSize(const FT_GlyphSlot slot) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return {slot->bitmap.width, slot->bitmap.rows};
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const auto pixels = [](FT_Pos low, FT_Pos high) { return ((high + 63) & -64) / 64 - (low & -64) / 64; };
    return {pixels(box.xMin, box.xMax), pixels(box.yMin, box.yMax)};
}

// Why the glyph of the character cannot be used; "" once it is in out.
std::string renderGlyph(FT_Face face, unsigned long code, const Request& request, RenderedGlyph& out) {
    const std::string damaged = "damaged: the glyph of character " + std::to_string(code) + " cannot be drawn";
    const FT_Int32 target = request.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Error error = FT_Load_Char(face, code, target); error != 0) return reasonFor(error, request.size, damaged);
    const FT_GlyphSlot slot = face->glyph;
    const auto [width, height] = bitmapSize(slot);
    const long side = request.limits.glyphSide;
    if (width > side || height > side)
        return tooLarge("a glyph", width, height, request.size, std::to_string(side) + " x " + std::to_string(side));
    const FT_Render_Mode mode = request.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    if (FT_Error error = FT_Render_Glyph(slot, mode); error != 0) return reasonFor(error, request.size, damaged);
    out.metrics.width = static_cast<int>(slot->bitmap.width);
    out.metrics.height = static_cast<int>(slot->bitmap.rows);
    out.metrics.bearingX = slot->bitmap_left;
    out.metrics.bearingY = slot->bitmap_top;
    out.metrics.advance = slot->advance.x / 64.0f;
    out.coverage = coverageOf(slot->bitmap);
    return "";
}

// FreeType quietly drops the tables that lie past the end of a TrueType file cut short, then
// draws blanks; the table directory at the head of the file says what should be there.
bool tablesWithinFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    auto bigEndian = [](const unsigned char* p, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
        return value;
    };
    unsigned char head[12];
    if (!in.seekg(0).read(reinterpret_cast<char*>(head), sizeof head)) return false;
    const std::uint32_t version = bigEndian(head, 4);
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) return true;   // 'OTTO', 'true'
    for (std::uint32_t i = 0, count = bigEndian(head + 4, 2); i < count; ++i) {
        unsigned char record[16];
        if (!in.read(reinterpret_cast<char*>(record), sizeof record)) return false;
        if (std::streamoff(bigEndian(record + 8, 4)) + bigEndian(record + 12, 4) > size) return false;
    }
    return true;
}

// Shelf packing: glyphs left to right in rows of the tallest glyph so far.
int packGlyphs(std::vector<RenderedGlyph>& glyphs, int atlasWidth) {
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (RenderedGlyph& g : glyphs) {
        if (x + g.metrics.width + kPadding > atlasWidth) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        g.metrics.atlasX = x;
        g.metrics.atlasY = y;
        x += g.metrics.width + kPadding;
        rowHeight = std::max(rowHeight, g.metrics.height);
    }
    return y + rowHeight + kPadding;
}

int chooseAtlasWidth(const std::vector<RenderedGlyph>& glyphs) {
    long area = 0;
    int widest = 0;
    for (const RenderedGlyph& g : glyphs) {
        area += static_cast<long>(g.metrics.width + kPadding) * (g.metrics.height + kPadding);
        widest = std::max(widest, g.metrics.width + 2 * kPadding);
    }
    int width = 64;
    while (width < widest || static_cast<long>(width) * width < area * 2) width *= 2;
    return width;
}

struct Rasterised {
    std::vector<ofGlyph> glyphs;
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<unsigned char> atlas;
    float lineHeight = 0;
};

// Packs the glyphs into one atlas; why not, when it would be past the limit.
std::string buildAtlas(std::vector<RenderedGlyph>& rendered, const Request& request, Rasterised& out) {
    out.atlasWidth = chooseAtlasWidth(rendered);
    out.atlasHeight = packGlyphs(rendered, out.atlasWidth);
    if (static_cast<long>(out.atlasWidth) * out.atlasHeight > request.limits.atlasPixels)
        return tooLarge("an atlas", out.atlasWidth, out.atlasHeight, request.size,
                        std::to_string(request.limits.atlasPixels) + " pixels");
    out.atlas.assign(static_cast<size_t>(out.atlasWidth) * out.atlasHeight, 0);
    for (const RenderedGlyph& g : rendered) {
        for (int row = 0; row < g.metrics.height; ++row) {
            const long from = static_cast<long>(row) * g.metrics.width;
            const long to = static_cast<long>(g.metrics.atlasY + row) * out.atlasWidth + g.metrics.atlasX;
            std::copy_n(g.coverage.begin() + from, g.metrics.width, out.atlas.begin() + to);
        }
        out.glyphs.push_back(g.metrics);
    }
    return "";
}

// Why characters first..last of the font file cannot be rendered; "" once they are in out.
std::string rasterise(const std::string& fullPath, int size, int dpi, int first, int last, bool antialiased,
                      Rasterised& out) {
    if (std::string problem = kit::dataFileProblem(fullPath); !problem.empty()) return problem;
    FreeTypeFace ft;
    if (FT_Error error = FT_Init_FreeType(&ft.library); error != 0)
        return reasonFor(error, size, "FreeType did not start");
    if (FT_Error error = FT_New_Face(ft.library, fullPath.c_str(), 0, &ft.face); error != 0) {
        const bool foreign = error == FT_Err_Unknown_File_Format;
        return reasonFor(error, size, foreign ? "not a font file" : "damaged: its tables cannot be read");
    }
    if (!tablesWithinFile(fullPath)) return "damaged: the file is cut short";
    const FT_UInt resolution = dpi > 0 ? static_cast<FT_UInt>(dpi) : 96;
    if (FT_Error error = FT_Set_Char_Size(ft.face, size * 64, size * 64, resolution, resolution); error != 0)
        return reasonFor(error, size, "cannot be set to size " + std::to_string(size));
    const Request request{size, antialiased, limitsFor(size, resolution, last - first + 1)};
    std::vector<RenderedGlyph> rendered(static_cast<size_t>(last - first + 1));
    for (int c = first; c <= last; ++c)
        if (std::string problem = renderGlyph(ft.face, static_cast<unsigned long>(c), request, rendered[c - first]);
            !problem.empty())
            return problem;
    out.lineHeight = ft.face->size->metrics.height / 64.0f;
    return buildAtlas(rendered, request, out);
}
}  // namespace

ofTrueTypeFont::~ofTrueTypeFont() { ofReleaseTexture(textureId); }

// The outlines are not kept: text is drawn from the atlas only, so makeContours and
// simplifyAmount have nothing to act on.
bool ofTrueTypeFont::loadFont(const std::string& path, int size, bool antialiased, bool fullCharacterSet,
                              bool /*makeContours*/, float /*simplifyAmount*/, int dpi) {
    loaded_ = false;
    glyphs_.clear();
    atlas_.clear();
    atlasWidth_ = atlasHeight_ = 0;
    lineHeight_ = 0;
    ofReleaseTexture(textureId);
    antialiased_ = antialiased;

    const std::string fullPath = ofToDataPath(path);
    Rasterised font;
    std::string problem;
    try {
        problem = rasterise(fullPath, size, dpi, firstChar_, fullCharacterSet ? 255 : 127, antialiased, font);
    } catch (const std::bad_alloc&) {   // what was taken is given back on the way out
        problem = outOfMemory(size);
    }
    if (!problem.empty()) {
        ofLog(OF_LOG_ERROR) << "ofTrueTypeFont: couldn't load font from " << fullPath << ": " << problem;
        return false;
    }
    glyphs_ = std::move(font.glyphs);
    atlasWidth_ = font.atlasWidth;
    atlasHeight_ = font.atlasHeight;
    atlas_ = std::move(font.atlas);
    lineHeight_ = font.lineHeight;
    loaded_ = true;
    return true;
}

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!loaded_) {
        ofLog(OF_LOG_ERROR) << "ofTrueTypeFont::drawString - Error : font not allocated -- line " << __LINE__
                            << " in " << __FILE__;
        return;
    }
    if (std::shared_ptr<ofBaseRenderer> renderer = ofGetCurrentRenderer())
        renderer->trueTypeString(*this, text, x, y, ofGetCurrentColor());
}
