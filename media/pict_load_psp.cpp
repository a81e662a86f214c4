// The file is a 36-byte header and a chain of blocks, each with a 14-byte header giving its id and length.
// Only the image attributes (document size, compression) and the first layer are read. A layer holds its
// channels red, green, blue and (optionally) alpha, each a plane of layer-width x layer-height bytes placed
// at the layer's rectangle in the document; a run-length channel alternates runs (a control byte of 128 or
// more repeats the next byte) and literals (a control byte below 128 copies that many bytes).

#include "media/pict_load_psp.h"

#include "core/mass_file.h"
#include "core/trace.h"

#include <algorithm>
#include <array>

namespace wx {

namespace {

constexpr int64_t MaxPspPixels = int64_t{1} << 24;
constexpr int32_t BlockHeaderSize = 14;
constexpr int32_t LayerInfoSize = 375;
constexpr int32_t ChannelHeaderSize = 26;

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    Trace(TracePictLoadPSP + 0);
    uint32_t value = 0;
    for (size_t k = 0; k < 4 && offset + k < bytes.size(); ++k) {
        value |= static_cast<uint32_t>(bytes[offset + k]) << (8 * k);
    }
    return static_cast<int32_t>(value);
}

// The byte each of the channels red, green, blue, alpha fills in a pixel.
constexpr std::array<int32_t, 4> ChannelByte = {2, 1, 0, 3};

} // namespace

bool TPSPImage::Load(const std::string& fileName) {
    Trace(TracePictLoadPSP + 1);
    Width = 0;
    Height = 0;
    Pixels.clear();
    if (!DataFileExists(fileName)) {
        return false;
    }
    TMassFileStream stream(fileName);
    return LoadFromStream(stream);
}

bool TPSPImage::LoadFromStream(TMassFileStream& stream) {
    Trace(TracePictLoadPSP + 2);
    Width = 0;
    Height = 0;
    Pixels.clear();
    int32_t compression = 0;
    bool ok = true;
    stream.Skip(36);
    while (ok && stream.Position() < stream.Size() && !stream.Failed()) {
        stream.Skip(4);
        const int16_t id = stream.ReadSmallIntValue();
        stream.Skip(4);
        const int32_t total = stream.ReadIntegerValue();
        if (total < 0 || total > stream.Size() - stream.Position()) {
            ok = false;
        } else if (id == 0 || id == 1) {
            std::vector<uint8_t> data(static_cast<size_t>(total));
            stream.Read(data.data(), total);
            if (id == 0) {
                Width = Int32At(data, 0);
                Height = Int32At(data, 4);
                compression = data.size() >= 19 ? data[17] | (data[18] << 8) : 0;
            }
        } else if (id == 3) {
            ok = ReadLayer(stream, compression);
            if (stream.Position() >= stream.Size() - 1) {
                break;
            }
        } else {
            stream.Skip(total);
        }
    }
    if (!ok || stream.Failed()) {
        Width = 0;
        Height = 0;
        Pixels.clear();
        return false;
    }
    return true;
}

bool TPSPImage::ReadLayer(TMassFileStream& stream, int32_t compression) {
    Trace(TracePictLoadPSP + 3);
    stream.Skip(BlockHeaderSize);
    std::vector<uint8_t> info(LayerInfoSize);
    stream.Read(info.data(), LayerInfoSize);
    LayerLeft = Int32At(info, 273);
    LayerTop = Int32At(info, 277);
    const int64_t layerWidth = static_cast<int64_t>(Int32At(info, 281)) - LayerLeft;
    const int64_t layerHeight = static_cast<int64_t>(Int32At(info, 285)) - LayerTop;
    if (stream.Failed() || Width < 0 || Height < 0 || int64_t{Width} * Height > MaxPspPixels || layerWidth < 0 ||
        layerHeight < 0 || layerWidth > INT32_MAX || layerHeight > INT32_MAX) {
        return false;
    }
    LayerWidth = static_cast<int32_t>(layerWidth);
    LayerHeight = static_cast<int32_t>(layerHeight);
    if (compression != 0 && compression != 1) {
        // No raster: the document has no pixels, and the layer's data is read as further blocks.
        Width = 0;
        Height = 0;
        return true;
    }
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4, 0);
    const int64_t layerPixels = layerWidth * layerHeight;
    for (int32_t channel = 0; channel < 4; ++channel) {
        if (stream.Position() >= stream.Size() - 1) {
            // A layer without an alpha channel is opaque.
            for (size_t i = 3; i < Pixels.size(); i += 4) {
                Pixels[i] = 255;
            }
            return true;
        }
        std::vector<uint8_t> header(ChannelHeaderSize);
        stream.Read(header.data(), ChannelHeaderSize);
        const int32_t compressedLength = Int32At(header, BlockHeaderSize);
        if (compression == 0) {
            // Raw rows need all their bytes: a plane larger than what is left is a damaged file.
            if (layerPixels > stream.Size() - stream.Position()) {
                return false;
            }
            std::vector<uint8_t> plane(static_cast<size_t>(layerPixels));
            stream.Read(plane.data(), static_cast<int32_t>(layerPixels));
            for (int64_t i = 0; i < layerPixels; ++i) {
                PutLayerByte(i, plane[static_cast<size_t>(i)], channel);
            }
        } else {
            if (compressedLength < 0 || compressedLength > stream.Size() - stream.Position()) {
                return false;
            }
            std::vector<uint8_t> packed(static_cast<size_t>(compressedLength));
            stream.Read(packed.data(), compressedLength);
            int64_t pos = 0;
            int64_t x = 0;
            int64_t y = 0;
            const int64_t last = compressedLength - 1;
            while (pos < last) {
                const uint8_t control = packed[static_cast<size_t>(pos++)];
                const bool run = control >= 128;
                int64_t n = run ? control - 128 : control;
                if (n == 0) {
                    n = 256;
                }
                const uint8_t runValue = run ? packed[static_cast<size_t>(pos++)] : 0;
                for (int64_t k = 0; k < n; ++k) {
                    uint8_t value = runValue;
                    if (!run) {
                        if (pos >= compressedLength) {
                            break;
                        }
                        value = packed[static_cast<size_t>(pos++)];
                    }
                    // Bytes past the end of the layer row are dropped; the next packet starts a new row.
                    if (x + k < LayerWidth) {
                        PutLayerByte(y * LayerWidth + x + k, value, channel);
                    }
                }
                x += n;
                if (x >= LayerWidth) {
                    x = 0;
                    ++y;
                }
            }
        }
    }
    return !stream.Failed();
}

void TPSPImage::PutLayerByte(int64_t index, uint8_t value, int32_t channel) {
    Trace(TracePictLoadPSP + 4);
    if (LayerWidth <= 0 || index / LayerWidth >= LayerHeight) {
        return;
    }
    const int64_t x = int64_t{LayerLeft} + index % LayerWidth;
    const int64_t y = int64_t{LayerTop} + index / LayerWidth;
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        return;
    }
    Pixels[static_cast<size_t>((y * Width + x) * 4 + ChannelByte[static_cast<size_t>(channel)])] = value;
}

} // namespace wx
