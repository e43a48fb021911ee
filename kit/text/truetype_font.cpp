// TrueType text over FreeType. At load time every glyph of the character set is rendered once and
// packed into a single coverage atlas (rows of glyphs, one pixel apart so filtering does not bleed);
// drawing is then one textured quad per glyph, which the renderer lays out (kit/graphics/glyph_layout.h).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <fstream>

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

bool renderGlyph(FT_Face face, unsigned long code, bool antialiased, RenderedGlyph& out) {
    FT_Int32 flags = FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (FT_Load_Char(face, code, flags) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    out.metrics.width = static_cast<int>(slot->bitmap.width);
    out.metrics.height = static_cast<int>(slot->bitmap.rows);
    out.metrics.bearingX = slot->bitmap_left;
    out.metrics.bearingY = slot->bitmap_top;
    out.metrics.advance = slot->advance.x / 64.0f;
    out.coverage = coverageOf(slot->bitmap);
    return true;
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

bool fail(const std::string& fullPath, const std::string& reason) {
    ofLog(OF_LOG_ERROR) << "ofTrueTypeFont: couldn't load font from " << fullPath << ": " << reason;
    return false;
}

struct Rasterised {
    std::vector<ofGlyph> glyphs;
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<unsigned char> atlas;
    float lineHeight = 0;
};

void buildAtlas(std::vector<RenderedGlyph>& rendered, Rasterised& out) {
    out.atlasWidth = chooseAtlasWidth(rendered);
    out.atlasHeight = packGlyphs(rendered, out.atlasWidth);
    out.atlas.assign(static_cast<size_t>(out.atlasWidth) * out.atlasHeight, 0);
    for (const RenderedGlyph& g : rendered) {
        for (int row = 0; row < g.metrics.height; ++row) {
            const long from = static_cast<long>(row) * g.metrics.width;
            const long to = static_cast<long>(g.metrics.atlasY + row) * out.atlasWidth + g.metrics.atlasX;
            std::copy_n(g.coverage.begin() + from, g.metrics.width, out.atlas.begin() + to);
        }
        out.glyphs.push_back(g.metrics);
    }
}

// Renders characters first..last of the font file; on failure logs why, with the path.
bool rasterise(const std::string& fullPath, int size, int dpi, int first, int last, bool antialiased,
               Rasterised& out) {
    if (std::string problem = kit::dataFileProblem(fullPath); !problem.empty()) return fail(fullPath, problem);
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) return fail(fullPath, "FreeType did not start");
    if (FT_Error error = FT_New_Face(ft.library, fullPath.c_str(), 0, &ft.face); error != 0) {
        const bool foreign = error == FT_Err_Unknown_File_Format;
        return fail(fullPath, foreign ? "not a font file" : "damaged: its tables cannot be read");
    }
    if (!tablesWithinFile(fullPath)) return fail(fullPath, "damaged: the file is cut short");
    const FT_UInt resolution = dpi > 0 ? static_cast<FT_UInt>(dpi) : 96;
    if (FT_Set_Char_Size(ft.face, size * 64, size * 64, resolution, resolution) != 0)
        return fail(fullPath, "cannot be set to size " + std::to_string(size));
    std::vector<RenderedGlyph> rendered(static_cast<size_t>(last - first + 1));
    for (int c = first; c <= last; ++c)
        if (!renderGlyph(ft.face, static_cast<unsigned long>(c), antialiased, rendered[c - first]))
            return fail(fullPath, "damaged: the glyph of character " + std::to_string(c) + " cannot be drawn");
    buildAtlas(rendered, out);
    out.lineHeight = ft.face->size->metrics.height / 64.0f;
    return true;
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

    Rasterised font;
    if (!rasterise(ofToDataPath(path), size, dpi, firstChar_, fullCharacterSet ? 255 : 127, antialiased, font))
        return false;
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
