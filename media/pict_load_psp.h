#pragma once
// The Paint Shop Pro reader: the raster of the first layer of a version-5 file, raw or run-length coded
// channels, placed into a document of blue, green, red, alpha pixels from the top row down.

#include "core/mass_file_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

class TPSPImage {
public:
    // Reads the file of the archive set; a missing file leaves the image empty.
    bool Load(const std::string& fileName);
    // False, with the image left empty, when the file is cut short or its document cannot be held.
    bool LoadFromStream(TMassFileStream& stream);

    int32_t Width = 0;
    int32_t Height = 0;
    // Width x height x 4 bytes; empty when the file's compression is neither raw nor run-length.
    std::vector<uint8_t> Pixels;

private:
    // Reads the layer and its channels; false when the file is damaged.
    bool ReadLayer(TMassFileStream& stream, int32_t compression);
    // Writes byte value of channel into the layer pixel at index (counted row by row through the layer).
    void PutLayerByte(int64_t index, uint8_t value, int32_t channel);

    int32_t LayerLeft = 0;
    int32_t LayerTop = 0;
    int32_t LayerWidth = 0;
    int32_t LayerHeight = 0;
};

} // namespace wx
