#pragma once
// Headless OpenGL frames for the tests: an offscreen window with the renderer's GL device on it, and the
// comparison of a drawn frame with a stored picture.

#include "media/mdx.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/png_write.h"
#include "support/png_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wx::test {

// Opens an offscreen window of the size and puts a GL device on the renderer. Empty on success, else why no
// context could be made here (the caller skips the test with it).
inline std::string OpenGlFrame(App& window, TMDX& mdx, int32_t width, int32_t height, const char* caption) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowParams params;
    params.CaptionUtf8 = caption;
    params.ClientWidth = width;
    params.ClientHeight = height;
    params.OpenGl = true;
    if (window.CreateWindow(params) != WindowStatus::Created) {
        return "no OpenGL context can be made here: no window on the offscreen video driver";
    }
    mdx.SetDevice(std::make_unique<GlDevice>());
    if (mdx.CreateDevice(width, height, window.NativeWindow()) != MdxOk) {
        return "no OpenGL 3.3 core context can be made here";
    }
    return {};
}

// The back buffer as RGBA rows, top row first; fails the test when it cannot be read at the size.
inline std::vector<uint8_t> ReadFrame(TMDX& mdx, int32_t width, int32_t height) {
    std::vector<uint8_t> rgba;
    int32_t readWidth = 0;
    int32_t readHeight = 0;
    EXPECT_TRUE(mdx.Device()->ReadBackBuffer(rgba, readWidth, readHeight));
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    return rgba;
}

// Every channel of every pixel within tolerance (in 1/255) of the picture stored at the path below the source
// folder; another rasteriser's rounding may move a correct frame that far. A missing picture is written from
// the frame and fails the test, so that a new picture is looked at before it is kept.
inline void ExpectFrameMatchesStored(const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                                     const std::string& storedName, int tolerance) {
    const std::filesystem::path storedPath = std::filesystem::path(WOBBIX_SOURCE_DIR) / storedName;
    if (!std::filesystem::exists(storedPath)) {
        ASSERT_TRUE(WritePng(storedPath.string(), rgba, width, height));
        FAIL() << "no stored picture: wrote " << storedPath << "; look at it and keep it";
    }
    const std::optional<Picture> stored = ReadPng(storedPath);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->Width, width);
    ASSERT_EQ(stored->Height, height);
    ASSERT_EQ(stored->Rgba.size(), rgba.size());
    int32_t differing = 0;
    for (size_t at = 0; at < rgba.size(); at += 4) {
        for (size_t channel = 0; channel < 4; ++channel) {
            if (std::abs(rgba[at + channel] - stored->Rgba[at + channel]) > tolerance) {
                if (differing++ < 5) {
                    const size_t pixel = at / 4;
                    ADD_FAILURE() << "pixel (" << pixel % static_cast<size_t>(width) << ", "
                                  << pixel / static_cast<size_t>(width) << ") channel " << channel << ": drawn "
                                  << int{rgba[at + channel]} << ", stored " << int{stored->Rgba[at + channel]};
                }
                break;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels outside the tolerance";
}

// Pixels of the frame with exactly this colour (0xRRGGBB).
inline int32_t CountPixels(const std::vector<uint8_t>& rgba, uint32_t rgb) {
    int32_t count = 0;
    for (size_t at = 0; at + 3 < rgba.size(); at += 4) {
        count += rgba[at] == ((rgb >> 16) & 0xFF) && rgba[at + 1] == ((rgb >> 8) & 0xFF) && rgba[at + 2] == (rgb & 0xFF)
                     ? 1
                     : 0;
    }
    return count;
}

} // namespace wx::test
