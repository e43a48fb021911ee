// Images over FreeImage. Debian's shared FreeImage initialises itself when it is loaded; the kit
// still takes its own reference before the first load so that ofImageShutdown, run at exit,
// releases exactly what the kit took.
//
// A PNG's header says how large the picture is, and FreeImage allocates all of it before it reads
// a single row: a kilobyte file that claims 30000 x 30000 pixels would take gigabytes and seconds
// of the main thread. So the header is read on its own first, and a picture above kMaxSide on
// either side is refused before any pixel is decoded.

#include <FreeImage.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kit/ofImage.h"
#include "kit/ofLog.h"
#include "kit/ofRenderer.h"
#include "kit/ofUtils.h"
#include "kit/utils/data_file.h"

namespace {
// The essence icons are 32 x 32; every essence keeps its own copy, up to 31 at a time.
constexpr unsigned kMaxSide = 1024;

bool freeImageStarted = false;

void startFreeImage() {
    if (freeImageStarted) return;
    FreeImage_Initialise(FALSE);
    freeImageStarted = true;
}

// Owns a FreeImage bitmap.
struct Bitmap {
    FIBITMAP* handle;
    ~Bitmap() {
        if (handle) FreeImage_Unload(handle);
    }
};

// Why the picture cannot be loaded, from its file and its header alone; "" when it can.
std::string pictureProblem(const std::string& fullPath) {
    if (std::string problem = kit::dataFileProblem(fullPath); !problem.empty()) return problem;
    startFreeImage();
    if (FreeImage_GetFileType(fullPath.c_str(), 0) != FIF_PNG) return "not a PNG picture";
    Bitmap header{FreeImage_Load(FIF_PNG, fullPath.c_str(), FIF_LOAD_NOPIXELS)};
    if (!header.handle) return "damaged: its header cannot be read";
    const unsigned width = FreeImage_GetWidth(header.handle), height = FreeImage_GetHeight(header.handle);
    if (width > kMaxSide || height > kMaxSide)
        return "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels (at most " +
               std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + ")";
    return "";
}

// FreeImage widens 1, 2 and 4-bit grey to 8 bits, but marks as transparent the grey value of the
// tRNS chunk as the file gives it, in its own scale: value 1 of a one-bit picture where the pixels
// now hold 255. The file's header gives the scale.
void scaleGreyTransparency(FIBITMAP* bitmap, const std::string& fullPath) {
    unsigned char header[26] = {};   // signature, IHDR length and type, width, height, depth, colour type
    std::ifstream(fullPath, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    const int depth = header[24], colourType = header[25];
    if (colourType != 0 || (depth != 1 && depth != 2 && depth != 4) || FreeImage_GetBPP(bitmap) != 8 ||
        FreeImage_GetTransparencyCount(bitmap) != 256)
        return;
    const BYTE* marked = FreeImage_GetTransparencyTable(bitmap);
    BYTE table[256];
    std::fill(std::begin(table), std::end(table), 255);
    const int step = 255 / ((1 << depth) - 1);
    for (int value = 0; value < 1 << depth; ++value) table[value * step] = marked[value];
    FreeImage_SetTransparencyTable(bitmap, table, 256);
}

// FreeImage keeps 16-bit grey apart (FIT_UINT16), and ConvertTo32Bits does not take it; through
// 8 bits, the high byte of each sample, it goes as 8-bit grey does. 16-bit RGB and RGBA it
// converts itself.
FIBITMAP* to32Bits(FIBITMAP* bitmap) {
    if (FreeImage_GetImageType(bitmap) != FIT_UINT16) return FreeImage_ConvertTo32Bits(bitmap);
    Bitmap grey{FreeImage_ConvertTo8Bits(bitmap)};
    return grey.handle ? FreeImage_ConvertTo32Bits(grey.handle) : nullptr;
}

// Decodes a PNG that passed pictureProblem as 32 bits; null when its data is damaged.
FIBITMAP* load32(const std::string& fullPath) {
    Bitmap bitmap{FreeImage_Load(FIF_PNG, fullPath.c_str(), 0)};
    if (!bitmap.handle) return nullptr;
    scaleGreyTransparency(bitmap.handle, fullPath);
    return to32Bits(bitmap.handle);
}
}  // namespace

template <typename PixelType>
ofImage_<PixelType>::~ofImage_() {
    ofReleaseTexture(textureId);
}

template <typename PixelType>
bool ofImage_<PixelType>::loadImage(const std::string& path) {
    ofReleaseTexture(textureId);
    pixels_.clear();
    width_ = height_ = 0;
    const std::string fullPath = ofToDataPath(path);
    std::string problem = pictureProblem(fullPath);
    Bitmap bitmap{problem.empty() ? load32(fullPath) : nullptr};
    if (problem.empty() && !bitmap.handle) problem = "damaged: its pixels cannot be decoded";
    if (!problem.empty()) {
        ofLog(OF_LOG_ERROR) << "Couldn't load image from " << fullPath << ": " << problem;
        return false;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap.handle));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap.handle));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    pixels_.resize(rowBytes * height);
    for (int row = 0; row < height; ++row) {   // scanline 0 is the bottom row
        const BYTE* line = FreeImage_GetScanLine(bitmap.handle, row);
        std::copy_n(line, rowBytes, pixels_.begin() + static_cast<long>(row * rowBytes));
    }
    width_ = width;
    height_ = height;
    return true;
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y, float width, float height) const {
    if (!isAllocated()) return;
    if (std::shared_ptr<ofBaseRenderer> renderer = ofGetCurrentRenderer())
        renderer->image(*this, x, y, width, height, ofGetCurrentColor());
}

template class ofImage_<unsigned char>;

void ofImageShutdown() {
    if (!freeImageStarted) return;
    FreeImage_DeInitialise();
    freeImageStarted = false;
}
