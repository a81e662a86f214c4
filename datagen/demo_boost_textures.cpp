/*
 * Paints the boost pictures with arithmetic and finds the right drawing by texture name.
 * DrawBoostTexture compares the name with those built by the naming functions, then calls DrawFace
 * or DrawFlagBase. Both hand a Canvas a paint function that gets a pixel's position, sets its
 * colour and returns whether the shape covers it; pixels it declines keep the buffer's zeros and
 * stay clear. Colours travel as alpha, red, green, blue from the high byte down until Put splits
 * them into bytes.
 */
#include "datagen/demo_boost_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace wx::datagen {

namespace {

// File stems of the faces, by kind.
constexpr std::array<const char*, 27> FaceStems = {
    "Placeholder", "Morpher", "MagicPower", "Scaler", "WobbixLight", "Camera",  "Regenerator", "Graviter",  "Diver",
    "AcidCoat",    "Turbo",   "Magnetizer", "Buck",   "Star",        "Diamond", "Stopper",     "SkidStick", "RainWind",
    "Teleport",    "Gate",    "Flag",       "Secret", "Invisible",   "Hiccup",  "CheckPoint",  "Trigger",   "Speeder",
};

// These numbers are positions in FaceStems (13 is "Star", 24 is "CheckPoint"), so a stem inserted
// or moved there must be matched here, or a face name gets the wrong drawing.
constexpr int32_t KindLightUpStar = 13;
constexpr int32_t KindDiamond = 14;
constexpr int32_t KindMagicGate = 19;
constexpr int32_t KindFlag = 20;
constexpr int32_t KindSecret = 21;
constexpr int32_t KindCheckPoint = 24;

// The players' colours by colour index, as the demo levels' slot tables give them, then grey for a team
// without a colour.
constexpr std::array<uint32_t, FlagBaseTextureCount> BaseColours = {
    0xFFE04040u, 0xFF4080E0u, 0xFF50C050u, 0xFFE0C030u, 0xFFB050D0u,
    0xFFF08030u, 0xFF40C8C8u, 0xFFF070B0u, 0xFFD0D0D0u, 0xFF808080u,
};

// The power-up symbols' disc colours, by kind.
uint32_t SymbolColour(int32_t kind) {
    constexpr std::array<uint32_t, 8> colours = {0xFFE05050u, 0xFF50A0F0u, 0xFF60D060u, 0xFFF0C040u,
                                                 0xFFC070E0u, 0xFFF09040u, 0xFF50D0D0u, 0xFFF080C0u};
    // The colours repeat after eight kinds: kinds 1 and 9 share the second one. DrawFace still
    // tells them apart by their spokes, 3 for kind 1 and 6 for kind 9.
    return colours[static_cast<size_t>(kind) % colours.size()];
}

class Canvas {
public:
    Canvas()
        : Picture{BoostTextureSide, BoostTextureSide, 4,
                  std::vector<uint8_t>(BoostTextureSide * BoostTextureSide * 4)} {}

    // The pixel centre in units of the picture: -1..1 on both axes, Y down.
    template <typename Paint> void Fill(Paint paint) {
        for (int32_t y = 0; y < BoostTextureSide; ++y) {
            for (int32_t x = 0; x < BoostTextureSide; ++x) {
                // With 32 pixels, x = 0 gives -0.96875 and x = 31 gives 0.96875. The two middle
                // columns fall at -0.03125 and 0.03125, so a shape symmetric about 0 comes out
                // symmetric in pixels.
                const float u = (2.0f * static_cast<float>(x) + 1.0f) / BoostTextureSide - 1.0f;
                const float v = (2.0f * static_cast<float>(y) + 1.0f) / BoostTextureSide - 1.0f;
                uint32_t colour = 0;
                if (paint(u, v, colour)) {
                    Put(x, y, colour);
                }
            }
        }
    }

    PictureData Picture;

private:
    void Put(int32_t x, int32_t y, uint32_t colour) {
        // Rows run from the top, four bytes a pixel in the order red, green, blue, alpha:
        // 0xFF60E0FF is stored as 60 E0 FF FF.
        uint8_t* pixel = &Picture.Pixels[static_cast<size_t>((y * BoostTextureSide + x) * 4)];
        pixel[0] = static_cast<uint8_t>((colour >> 16) & 0xFFu);
        pixel[1] = static_cast<uint8_t>((colour >> 8) & 0xFFu);
        pixel[2] = static_cast<uint8_t>(colour & 0xFFu);
        pixel[3] = static_cast<uint8_t>(colour >> 24);
    }
};

// Scales red, green and blue and leaves alpha alone. The clamp keeps a channel from spilling into
// its neighbour when the factor is above 1: 0xFF60E0FF at 1.1 gives red 105, green 246 and blue
// 255 instead of 280.
uint32_t Shade(uint32_t colour, float factor) {
    uint32_t out = colour & 0xFF000000u;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
        const float c = static_cast<float>((colour >> shift) & 0xFFu) * factor;
        out |= static_cast<uint32_t>(std::clamp(c, 0.0f, 255.0f)) << shift;
    }
    return out;
}

// Whether (u, v) lies inside a five-pointed star of outer radius r.
bool InStar(float u, float v, float r) {
    const float d = std::sqrt(u * u + v * v);
    if (d > r) {
        return false;
    }
    // The quarter turn puts a sector edge, and so a tip, straight up: there atan2 gives -pi/2 and
    // the sum is 0. The ten added sectors below keep the argument of fmod positive without
    // changing the remainder.
    const float angle = std::atan2(v, u) + std::numbers::pi_v<float> / 2.0f;
    const float sector = 2.0f * std::numbers::pi_v<float> / 5.0f;
    // 0 in the middle of a sector and 1 at both its edges. With r = 0.95 the star's outline
    // therefore runs from 0.4275 between two tips to 0.95 at a tip.
    const float a = std::fabs(std::fmod(angle + 10.0f * sector, sector) - sector / 2.0f) / (sector / 2.0f);
    // From the inner radius at a sector's middle... to the tip at its edges.
    return d <= r * (0.45f + 0.55f * a * a);
}

// Picks the shape by kind; a kind without a branch of its own gets the round symbol. The slot flag
// matters only to the star.
PictureData DrawFace(int32_t kind, bool slot) {
    Canvas canvas;
    if (kind == KindDiamond) {
        canvas.Fill([](float u, float v, uint32_t& c) {
            if (std::fabs(u) / 0.7f + std::fabs(v) / 0.95f > 1.0f) {
                return false;
            }
            // The left half is evenly bright and the right half darkens downward, from a factor of
            // about 0.99 at the top to 0.61 at the bottom, which reads as two facets.
            c = Shade(0xFF60E0FFu, u < 0.0f ? 1.1f : 0.8f - 0.2f * v);
            return true;
        });
    } else if (kind == KindFlag) {
        canvas.Fill([](float u, float v, uint32_t& c) {
            if (u >= -0.75f && u <= -0.6f && v >= -0.9f && v <= 0.95f) {
                c = 0xFF707070u;
                return true;
            }
            // The banner waves: its lower edge follows a sine.
            const float bottom = 0.1f + 0.08f * std::sin(u * 5.0f);
            // The lower edge moves between 0.02 and 0.18. The shading uses the same sine, so the
            // cloth is brightest where it hangs lowest.
            if (u > -0.6f && u <= 0.8f && v >= -0.85f && v <= bottom) {
                c = Shade(0xFFF0F0F0u, 0.9f + 0.1f * std::sin(u * 5.0f));
                return true;
            }
            return false;
        });
    } else if (kind == KindCheckPoint) {
        canvas.Fill([](float u, float v, uint32_t& c) {
            const float d = std::sqrt(u * u + (v + 0.35f) * (v + 0.35f));
            if (d >= 0.38f && d <= 0.58f) {
                c = 0xFFF0F0F0u;
                return true;
            }
            // The ring reaches down to v = 0.23 and the post starts at 0.2, so the two join
            // without a gap; the ring is tested first and wins the overlap.
            if (std::fabs(u) <= 0.09f && v > 0.2f && v <= 0.95f) {
                c = 0xFFC0C0C0u;
                return true;
            }
            return false;
        });
    } else if (kind == KindMagicGate) {
        canvas.Fill([](float u, float v, uint32_t& c) {
            const float d = std::sqrt(u * u + (v - 0.2f) * (v - 0.2f));
            // Half a ring above v = 0.2 and two straight legs below it. At v = 0.2 the distance
            // equals |u|, so the same limits, 0.55 and 0.85, make the parts meet without a step.
            const bool arch = v <= 0.2f ? d >= 0.55f && d <= 0.85f : std::fabs(u) >= 0.55f && std::fabs(u) <= 0.85f;
            if (arch) {
                c = 0xFFA060F0u;
                return true;
            }
            if (v <= 0.2f ? d < 0.55f : std::fabs(u) < 0.55f) {
                // Alpha 0x80 leaves the opening half transparent, unlike the solid arch.
                c = 0x80C0A0FFu;
                return true;
            }
            return false;
        });
    } else if (kind == KindLightUpStar) {
        canvas.Fill([slot](float u, float v, uint32_t& c) {
            if (!InStar(u, v, 0.95f)) {
                return false;
            }
            // The slot is a grey outline: the inner star, at 0.7 of the picture's half side, gets
            // alpha 0x40 and lets the background through. Without the slot flag the whole star is
            // solid yellow.
            if (slot && InStar(u, v, 0.7f)) {
                c = 0x40FFFFFFu;
            } else {
                c = slot ? 0xFFB0B0B0u : 0xFFFFE060u;
            }
            return true;
        });
    } else if (kind == KindSecret) {
        canvas.Fill([](float u, float v, uint32_t& c) {
            const float d = std::sqrt(u * u + v * v);
            if (d > 0.9f) {
                return false;
            }
            c = InStar(u, v, 0.7f) ? 0xFF402000u : Shade(0xFFFFC030u, 1.1f - 0.4f * d);
            return true;
        });
    } else {
        // A round symbol: a disc of the kind's colour with as many light spokes as the kind's number
        // modulo five plus two, so that neighbouring kinds look different.
        const uint32_t colour = SymbolColour(kind);
        const int32_t spokes = kind % 5 + 2;
        canvas.Fill([colour, spokes](float u, float v, uint32_t& c) {
            const float d = std::sqrt(u * u + v * v);
            if (d > 0.92f) {
                return false;
            }
            // Multiplying the angle makes the cosine peak once per spoke in a full turn, so kind 7
            // gets 7 % 5 + 2 = 4 spokes. The count must stay a whole number, or a seam would show
            // where atan2 jumps from pi to -pi.
            const float angle = std::atan2(v, u) * static_cast<float>(spokes);
            const bool spoke = d > 0.25f && d < 0.75f && std::cos(angle) > 0.85f;
            c = spoke ? 0xFFFFFFFFu : Shade(colour, 1.15f - 0.45f * d);
            return true;
        });
    }
    return canvas.Picture;
}

// A little house: a roof over a block with a door, in the base's colour.
PictureData DrawFlagBase(int32_t colourIndex) {
    // An index outside 0..9 takes the nearest end, so a negative one draws the first colour and a
    // large one the grey.
    const uint32_t colour = BaseColours[static_cast<size_t>(std::clamp(colourIndex, 0, FlagBaseTextureCount - 1))];
    Canvas canvas;
    canvas.Fill([colour](float u, float v, uint32_t& c) {
        // The roof starts as a point at v = -0.9 and is 0.88 wide on either side at its foot, so
        // it overhangs the block's 0.75.
        if (v >= -0.9f && v < -0.1f && std::fabs(u) <= (v + 0.9f) * 1.1f) {
            c = Shade(colour, 0.7f);
            return true;
        }
        if (v >= -0.1f && v <= 0.95f && std::fabs(u) <= 0.75f) {
            const bool door = std::fabs(u) <= 0.2f && v >= 0.35f;
            c = door ? Shade(colour, 0.35f) : colour;
            return true;
        }
        return false;
    });
    return canvas.Picture;
}

std::string FaceName(const char* stem) {
    return std::string("Boosts\\Faces\\") + stem + ".png";
}

} // namespace

std::string BoostFaceTexture(int32_t kind) {
    // A kind out of range gets the first or last stem. The 26 is the last index of FaceStems and
    // has to follow its size.
    return FaceName(FaceStems[static_cast<size_t>(std::clamp(kind, 0, 26))]);
}

std::string StarSlotTexture() {
    return FaceName("StarSlot");
}

std::string FlagBaseTexture(int32_t colourIndex) {
    char name[40];
    // The clamp keeps the number to one digit, so the name fits the buffer with room to spare.
    std::snprintf(name, sizeof(name), "Boosts\\Domky\\domek%d.png", std::clamp(colourIndex, 0, 9));
    return name;
}

std::vector<std::string> DemoBoostTextureNames() {
    std::vector<std::string> names;
    for (const char* stem : FaceStems) {
        names.push_back(FaceName(stem));
    }
    names.push_back(StarSlotTexture());
    return names;
}

std::optional<PictureData> DrawBoostTexture(const std::string& name) {
    for (int32_t kind = 0; kind < static_cast<int32_t>(FaceStems.size()); ++kind) {
        // The name must match exactly, case and backslashes included. The stems differ from one
        // another, so at most one kind matches.
        if (name == BoostFaceTexture(kind)) {
            return DrawFace(kind, false);
        }
    }
    // The slot has no stem of its own in FaceStems, so the loop above cannot find it; it is drawn
    // as the star with the slot flag set.
    if (name == StarSlotTexture()) {
        return DrawFace(KindLightUpStar, true);
    }
    for (int32_t n = 0; n < FlagBaseTextureCount; ++n) {
        if (name == FlagBaseTexture(n)) {
            return DrawFlagBase(n);
        }
    }
    return std::nullopt;
}

} // namespace wx::datagen
