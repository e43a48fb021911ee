#pragma once
// TrueType text over FreeType. The glyphs are rasterised at load time into one atlas that the
// renderer turns into a texture the first time the font is drawn.

#include <string>
#include <vector>

struct ofGlyph {
    int atlasX = 0, atlasY = 0;       // top-left corner of the glyph in the atlas
    int width = 0, height = 0;        // bitmap size in pixels
    int bearingX = 0, bearingY = 0;   // from the pen position to the bitmap's left and top edges
    float advance = 0;                // pen move to the next glyph
};

class ofTrueTypeFont {
public:
    ofTrueTypeFont() = default;
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&) = delete;
    ofTrueTypeFont& operator=(const ofTrueTypeFont&) = delete;

    // Path under the data folder; dpi 0 means 96. Logs an error and stays unloaded on failure.
    bool loadFont(const std::string& path, int size, bool antialiased = true, bool fullCharacterSet = false,
                  bool makeContours = false, float simplifyAmount = 0.3f, int dpi = 0);
    bool isLoaded() const { return loaded_; }

    // Baseline of the first row at (x, y); '\n' starts the next row one line height lower at x.
    // Not loaded: draws nothing and logs an error.
    void drawString(const std::string& text, float x, float y) const;

    float getLineHeight() const { return lineHeight_; }

    // For the renderer: the glyphs of characters 32 to 127 (or 255 with the full set) and the
    // atlas they live in, one byte of coverage per pixel, rows top down. Null for a character
    // outside the set.
    const ofGlyph* glyph(unsigned char c) const {
        if (c < firstChar_ || c - firstChar_ >= static_cast<int>(glyphs_.size())) return nullptr;
        return &glyphs_[c - firstChar_];
    }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<unsigned char>& atlasPixels() const { return atlas_; }
    bool antialiased() const { return antialiased_; }
    mutable unsigned int textureId = 0;   // owned by the renderer that made it

private:
    bool loaded_ = false;
    bool antialiased_ = true;
    float lineHeight_ = 0;
    int firstChar_ = 32;
    std::vector<ofGlyph> glyphs_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    std::vector<unsigned char> atlas_;
};
