#pragma once
// A renderer of its own on a recording device, created with a 64 x 64 back buffer and an empty log.

#include "media/mdx.h"
#include "platform/gfx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

class MdxFixture : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<RecordingDevice>();
        Device = device.get();
        Mdx.SetDevice(std::move(device));
        ASSERT_EQ(Mdx.CreateDevice(BackBufferSize, BackBufferSize, nullptr), MdxOk);
        Device->ClearLog();
    }

    // The logged calls that start with prefix, in order.
    std::vector<std::string> Calls(std::string_view prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Device->Log()) {
            if (line.starts_with(prefix)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static constexpr int32_t BackBufferSize = 64;
    TMDX Mdx;
    RecordingDevice* Device = nullptr;
};

} // namespace wx
