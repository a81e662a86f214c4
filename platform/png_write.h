#pragma once
// Writes a frame read back from the graphics device as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

// Writes width x height RGBA pixels (rows top to bottom) as an 8-bit RGBA PNG. False when the sizes do not
// match the pixels, the file cannot be written or the encoder fails; a failed write leaves no partial file.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height);

} // namespace wx
