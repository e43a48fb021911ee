#pragma once
// Images over FreeImage, kept as 32-bit B,G,R,A pixels with the bottom row first.

#include <string>
#include <vector>

template <typename PixelType>
class ofImage_ {
public:
    ofImage_() = default;
    ~ofImage_();
    ofImage_(const ofImage_&) = delete;
    ofImage_& operator=(const ofImage_&) = delete;

    // Path under the data folder, a PNG of at most 1024 x 1024 pixels. On failure logs
    // "Couldn't load image from <path>: <reason>" at error level and leaves the image empty; a
    // picture that is too large is refused from its header, before any pixel is decoded.
    bool loadImage(const std::string& path);
    bool isAllocated() const { return !pixels_.empty(); }

    // Draws over the rectangle from (x, y), modulated by the current colour; an empty image draws nothing.
    void draw(float x, float y, float width, float height) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<PixelType>& getPixels() const { return pixels_; }
    mutable unsigned int textureId = 0;   // owned by the renderer that made it

private:
    int width_ = 0, height_ = 0;
    std::vector<PixelType> pixels_;
};

using ofImage = ofImage_<unsigned char>;

// Shuts the image library down at exit.
void ofImageShutdown();
