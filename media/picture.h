#pragma once
// Pictures of the archive set decoded into raw pixels for the textures and the menu pictures: blue, green,
// red (and alpha) bytes per pixel, rows from the top down. Transparent borders are cropped and the colour
// of fully transparent pixels is filled from their neighbours, so that filtered texture edges do not turn
// dark. The pixels are handed out placed on a canvas (a power-of-two texture), as they are or box-filtered.

#include "core/mass_file_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

// Inclusive pixel coordinates of the uncropped picture.
struct TCropBox {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TCropBox&) const = default;
};

class TPicture {
public:
    TPicture() = default;
    // Load with cropping.
    explicit TPicture(const std::string& fileName);

    // Loads a file of the archive set by its extension (.BMP, .JPG, .JPEG, .TGA, .PSP, .PNG in any case).
    // A missing file, an unknown extension or a file the decoder rejects leaves the picture empty.
    void Load(const std::string& fileName, bool crop);
    // The same for a file's bytes already in memory; fileName gives the extension and the name.
    void LoadFromBytes(const std::string& fileName, std::vector<uint8_t> bytes, bool crop);

    // Crops to the box of the pixels whose alpha is not 0, grown by margin on every side.
    void CropToOpaque(int32_t margin);
    // The smallest box holding every pixel whose alpha is not 0; false when there is none (or no alpha).
    bool FindOpaqueBox(TCropBox& box) const;
    // Gives every pixel with alpha 0 the average colour of its non-transparent neighbours.
    void BleedColours();

    // A zero-filled canvas of canvasWidth x canvasHeight x bytes per pixel with the picture's top-left pixel
    // at (left, top), cut at the canvas edges; swap exchanges the first and third byte of every pixel.
    // Empty when nothing is loaded.
    std::vector<uint8_t> GetPixels(int32_t canvasWidth, int32_t canvasHeight, int32_t left, int32_t top,
                                   bool swap) const;
    // As GetPixels, with the picture first box-filtered to width x height.
    std::vector<uint8_t> GetResampled(int32_t canvasWidth, int32_t canvasHeight, int32_t left, int32_t top,
                                      int32_t width, int32_t height, bool swap) const;

    std::string FileName;
    int32_t Width = 0;
    int32_t Height = 0;
    // 3 (blue, green, red) or 4 (with alpha); 0 while nothing is loaded.
    int32_t BytesPerPixel = 0;
    std::vector<uint8_t> Pixels;
    int32_t UncroppedWidth = 0;
    int32_t UncroppedHeight = 0;
    TCropBox Crop;

private:
    void Clear();
    void LoadFromStream(TMassFileStream& stream, bool crop);
    // Runs the decoder of the file's extension; false leaves the picture empty.
    bool Decode(TMassFileStream& stream);
    bool DecodeTga(TMassFileStream& stream);
    std::vector<uint8_t> Place(const std::vector<uint8_t>& source, int32_t sourceWidth, int32_t sourceHeight,
                               int32_t canvasWidth, int32_t canvasHeight, int32_t left, int32_t top, bool swap) const;
};

} // namespace wx
