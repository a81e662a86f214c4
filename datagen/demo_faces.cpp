/*
 * Draws round cartoon faces and builds the animations that show them. FrameName ties the two
 * together: the animations, the list of frame names and DrawDemoFace all get their frame names
 * from it. DrawDemoFace turns a name into a colour and an expression, and DrawFace then paints the
 * disc pixel by pixel, asking FeatureCover where the eyes and mouth lie. DemoFaceAnimations draws
 * nothing; it only collects records of frame names, speed and an optional sound.
 */
#include "datagen/demo_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace wx::datagen {

namespace {

constexpr const char* SkinFolder = "Wobbixs\\TourWobbixs\\";
constexpr const char* GreySkinFolder = "Wobbixs\\TourWobbixs desatured\\";
// The number is padded to two digits, so frame 1 is "wobball 01.png"; the skin names parsed in
// DrawDemoFace are not padded.
constexpr const char* FramePattern = "Wobbixs\\wobball %02d.png";

struct Rgb {
    float R;
    float G;
    float B;
};

// The player colours 0 .. 8 and the pale face of a frame.
constexpr std::array<Rgb, 9> PlayerColours{{{0.90f, 0.25f, 0.20f},
                                            {0.25f, 0.45f, 0.95f},
                                            {0.30f, 0.80f, 0.30f},
                                            {0.95f, 0.85f, 0.25f},
                                            {0.65f, 0.35f, 0.85f},
                                            {0.95f, 0.55f, 0.15f},
                                            {0.25f, 0.85f, 0.85f},
                                            {0.95f, 0.55f, 0.75f},
                                            {0.60f, 0.50f, 0.40f}}};
constexpr Rgb PaleFace{0.95f, 0.92f, 0.85f};
// The dark tone of the eyes and mouth, and also the one the rim is mixed towards.
constexpr Rgb Feature{0.15f, 0.10f, 0.10f};

// The expressions of the skins, in the order the game numbers them.
enum class Expression { Neutral, Smile, OpenMouth, Happy, Surprised, Sad, Wink };

// The expression a face frame's number stands for (frames 1-3, 4-7, 8-10, 11-14, 15-17, 18-20, 21-24).
int32_t FrameExpression(int32_t n) {
    // The last frame of each expression, in rising order, so the first bound that is not exceeded
    // decides: frame 9 passes 3 and 7, stops at 10 and gives 2, the open mouth. A number above 24
    // falls through to the neutral face.
    constexpr std::array<int32_t, 7> Last{3, 7, 10, 14, 17, 20, 24};
    for (int32_t v = 0; v < 7; ++v) {
        if (n <= Last[static_cast<size_t>(v)]) {
            return v;
        }
    }
    return 0;
}

std::string FrameName(int32_t n) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), FramePattern, static_cast<int>(n));
    return text.data();
}

float Distance(float x, float y, float cx, float cy) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

// How much of the pixel centre (x, y) a feature of the expression covers, 0 .. 1; the frame number
// moves the eyes a little so that the frames of one expression differ.
float FeatureCover(Expression expression, float x, float y, int32_t shift) {
    // Only the eyes use this height, the mouth stays put. DrawDemoFace passes a shift of 0 or 1,
    // so the eyes sit at 13.0 or 13.5.
    const float eyeY = 13.0f + 0.5f * static_cast<float>(shift);
    const auto dot = [&](float cx, float radius) { return Distance(x, y, cx, eyeY) <= radius ? 1.0f : 0.0f; };
    const auto line = [&](float cx) { return std::fabs(y - eyeY) <= 0.8f && std::fabs(x - cx) <= 2.5f ? 1.0f : 0.0f; };
    // A piece of a ring about 1.8 pixels thick. The 2-pixel margin from the centre cuts it down to
    // less than a half circle: the smile, centred at y = 15 with radius 8, covers y from 17 to
    // 23.9.
    const auto arc = [&](float cx, float cy, float radius, bool below) {
        const float d = Distance(x, y, cx, cy);
        return std::fabs(d - radius) <= 0.9f && (below ? y > cy + 2.0f : y < cy - 2.0f) ? 1.0f : 0.0f;
    };
    float eyes = 0.0f;
    float mouth = 0.0f;
    switch (expression) {
    case Expression::Neutral:
        eyes = std::max(dot(11.0f, 2.0f), dot(21.0f, 2.0f));
        mouth = std::fabs(y - 22.5f) <= 0.8f && std::fabs(x - 16.0f) <= 4.5f ? 1.0f : 0.0f;
        break;
    case Expression::Smile:
        eyes = std::max(dot(11.0f, 2.0f), dot(21.0f, 2.0f));
        mouth = arc(16.0f, 15.0f, 8.0f, true);
        break;
    case Expression::OpenMouth:
        eyes = std::max(dot(11.0f, 2.0f), dot(21.0f, 2.0f));
        // Dividing x by 1.3 on both sides stretches the circle into an ellipse, 3.9 pixels to
        // either side and 3 up and down.
        mouth = Distance(x / 1.3f, y, 16.0f / 1.3f, 22.5f) <= 3.0f ? 1.0f : 0.0f;
        break;
    case Expression::Happy:
        eyes = std::max(line(11.0f), line(21.0f));
        mouth = arc(16.0f, 14.0f, 9.0f, true);
        break;
    case Expression::Surprised: {
        eyes = std::max(dot(11.0f, 3.0f), dot(21.0f, 3.0f));
        const float d = Distance(x, y, 16.0f, 23.0f);
        mouth = d <= 2.8f && d >= 1.3f ? 1.0f : 0.0f;
        break;
    }
    case Expression::Sad:
        eyes = std::max(dot(11.0f, 1.8f), dot(21.0f, 1.8f));
        // The centre lies far below the mouth and the upper part of the ring is used, so the
        // corners turn down; its top is at about y = 21.6.
        mouth = arc(16.0f, 30.0f, 7.5f, false);
        break;
    case Expression::Wink:
        eyes = std::max(line(11.0f), dot(21.0f, 2.0f));
        mouth = arc(17.0f, 14.0f, 9.5f, true);
        break;
    }
    // The larger value is taken, not the sum, so the cover stays within 0 .. 1.
    return std::max(eyes, mouth);
}

PictureData DrawFace(Rgb colour, Expression expression, int32_t shift) {
    PictureData picture{DemoFaceSide, DemoFaceSide, 4,
                        std::vector<uint8_t>(static_cast<size_t>(DemoFaceSide * DemoFaceSide * 4), 0)};
    // The disc scales with DemoFaceSide, but FeatureCover uses fixed pixel positions centred on x
    // = 16, which suit a side of 32. Changing the side means changing those too.
    const float centre = static_cast<float>(DemoFaceSide) / 2.0f;
    const float radius = centre - 1.5f;
    for (int32_t py = 0; py < DemoFaceSide; ++py) {
        for (int32_t px = 0; px < DemoFaceSide; ++px) {
            const float x = static_cast<float>(px) + 0.5f;
            const float y = static_cast<float>(py) + 0.5f;
            const float d = Distance(x, y, centre, centre);
            // A soft edge one pixel wide, lit from the upper left, with a dark rim.
            const float alpha = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            const float light =
                std::clamp(1.15f - 0.35f * Distance(x, y, centre - 5.0f, centre - 6.0f) / radius, 0.6f, 1.1f);
            // The light can reach 1.1, so a channel may pass 1. Without the limit a red of 0.95
            // would become 1.045, then 266, and wrap round to 10 in the byte.
            float r = std::min(colour.R * light, 1.0f);
            float g = std::min(colour.G * light, 1.0f);
            float b = std::min(colour.B * light, 1.0f);
            // The rim starts 1.5 pixels inside the radius and is at full strength one pixel
            // further out, where it darkens the face halfway to the feature colour.
            const float rim = std::clamp(d - (radius - 1.5f), 0.0f, 1.0f) * 0.5f;
            const float cover = std::max(FeatureCover(expression, x, y, shift), rim);
            // A blend: cover 0 keeps the lit face colour and cover 1 replaces it with the feature
            // colour.
            r += (Feature.R - r) * cover;
            g += (Feature.G - g) * cover;
            b += (Feature.B - b) * cover;
            uint8_t* pixel = &picture.Pixels[static_cast<size_t>((py * DemoFaceSide + px) * 4)];
            pixel[0] = static_cast<uint8_t>(std::lround(r * 255.0f));
            pixel[1] = static_cast<uint8_t>(std::lround(g * 255.0f));
            pixel[2] = static_cast<uint8_t>(std::lround(b * 255.0f));
            // The colours are not multiplied by alpha, so even the clear corners carry the rim's
            // colour.
            pixel[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return picture;
}

Rgb Grey(Rgb colour) {
    // The weights add up to 1, so the result stays in the range of the input. The first player
    // colour gives 0.27 + 0.1475 + 0.022, about 0.44.
    const float luminance = 0.3f * colour.R + 0.59f * colour.G + 0.11f * colour.B;
    return {luminance, luminance, luminance};
}

FrameAnimRecord Face(std::initializer_list<int32_t> frames, float framesPerSecond,
                     std::optional<std::string> sound = std::nullopt) {
    FrameAnimRecord record;
    for (const int32_t n : frames) {
        record.Frames.push_back(FrameName(n));
    }
    record.FramesPerSecond = framesPerSecond;
    record.SoundName = std::move(sound);
    return record;
}

// One of the instructor's lines: the mouth opens and closes once a syllable, with a smile between the
// sentences, at 10 frames a second: about three to four seconds.
FrameAnimRecord InstructorLine(int32_t number) {
    constexpr std::array<int32_t, 4> syllable = {8, 9, 10, 9};
    // Gives 6, 7 or 8 syllables in turn, counted from the first instructor face; a number below
    // that one is not expected.
    const int32_t syllables = 6 + (number - DemoInstructorFirstFace) % 3;
    FrameAnimRecord record;
    for (int32_t s = 0; s < syllables; ++s) {
        for (const int32_t frame : syllable) {
            record.Frames.push_back(FrameName(frame));
        }
        // A pause after the third and the sixth syllable. Six syllables make 24 + 4 + 1 = 29
        // frames, or 2.9 seconds, and eight make 37 frames, or 3.7 seconds.
        if (s % 3 == 2) {
            record.Frames.push_back(FrameName(4));
            record.Frames.push_back(FrameName(5));
        }
    }
    record.Frames.push_back(FrameName(11));
    record.FramesPerSecond = 10.0f;
    record.SoundName = InstructorVoiceSample(number);
    return record;
}

} // namespace

std::string InstructorVoiceSample(int32_t number) {
    return "Tutor\\Instructor_" + std::to_string(number) + ".ogg";
}

std::vector<std::string> DemoFaceFrameNames() {
    std::vector<std::string> names;
    for (int32_t n = 1; n <= DemoFaceFrameCount; ++n) {
        names.push_back(FrameName(n));
    }
    return names;
}

std::optional<PictureData> DrawDemoFace(const std::string& name) {
    for (int32_t n = 1; n <= DemoFaceFrameCount; ++n) {
        if (name == FrameName(n)) {
            const int32_t expression = FrameExpression(n);
            // Odd frames get the lower eyes and even ones the higher, so neighbouring frames of
            // one expression differ.
            return DrawFace(PaleFace, static_cast<Expression>(expression), n % 2);
        }
    }
    for (const bool grey : {false, true}) {
        const std::string_view folder = grey ? GreySkinFolder : SkinFolder;
        // Neither folder is a prefix of the other, since a backslash follows the shared part in
        // one and a space in the other; the order of the two tries does not matter.
        if (!std::string_view(name).starts_with(folder)) {
            continue;
        }
        int colour = -1;
        int expression = -1;
        char tail = 0;
        const std::string file = name.substr(folder.size());
        // Reading the final letter as a third value shows that the text matched as far as the
        // extension. The range checks guard the table index and the enum cast below. Rebuilding
        // the name rejects spellings the scan lets through: "wz_03_1.png" reads as 3 and 1 but
        // rebuilds as "wz_3_1.png".
        if (std::sscanf(file.c_str(), "wz_%d_%d.pn%c", &colour, &expression, &tail) == 3 && tail == 'g' &&
            colour >= 0 && colour <= 8 && expression >= 0 && expression <= 6 &&
            file == "wz_" + std::to_string(colour) + "_" + std::to_string(expression) + ".png") {
            const Rgb base = PlayerColours[static_cast<size_t>(colour)];
            return DrawFace(grey ? Grey(base) : base, static_cast<Expression>(expression), 0);
        }
    }
    return std::nullopt;
}

// The list is grouped by purpose, not sorted by number: 76 and 85 come before 55. A reader has to
// go by the number stored with the entry, not by its position.
std::vector<DemoFaceAnimation> DemoFaceAnimations() {
    std::vector<DemoFaceAnimation> faces{
        // Idle faces: a blink, a smile, surprise, a wink, a sigh, a yawn, a laugh, a look round, a grin.
        {45, Face({1, 11, 1}, 8.0f)},
        {46, Face({4, 5, 6, 4}, 6.0f)},
        {47, Face({15, 16, 17}, 5.0f)},
        {48, Face({21, 22, 21}, 5.0f)},
        {49, Face({18, 19, 20}, 4.0f)},
        {50, Face({8, 9, 10, 8}, 4.0f)},
        {52, Face({11, 4, 11, 4}, 6.0f)},
        {53, Face({2, 3, 2}, 4.0f)},
        {54, Face({23, 24, 23}, 5.0f)},
        // Drowning and stuck.
        {76, Face({18, 15, 18, 15, 19, 20}, 4.0f, "Pinks\\brnk-slowdown.ogg")},
        {85, Face({18, 8, 18, 8}, 5.0f)},
    };
    struct Voice {
        int32_t Number;
        const char* Sample;
        // Only refers to an array that lives as long as the voices table, so a Voice must not
        // outlive this function. Face turns the numbers into names of its own before that.
        std::initializer_list<int32_t> Frames;
    };
    const std::array<Voice, 12> voices{{{55, "Pinks\\brnk.ogg", {8, 9, 8}},
                                        {56, "Pinks\\brnk-close.ogg", {8, 1, 8}},
                                        {57, "Pinks\\brnk-long.ogg", {8, 9, 10, 9, 8}},
                                        {58, "Pinks\\pero1.ogg", {15, 8, 15}},
                                        {59, "Pinks\\pila1.wa.ogg", {9, 16, 9}},
                                        {61, "Pinks\\super_brnk.ogg", {15, 9, 15}},
                                        {62, "Pinks\\super_brnk-close.ogg", {15, 1, 15}},
                                        {63, "Pinks\\super_brnk-long.ogg", {15, 9, 10, 9, 15}},
                                        {64, "Pinks\\super_pero1.ogg", {16, 8, 16}},
                                        {65, "Pinks\\super_pila1.wa.ogg", {17, 9, 17}},
                                        {77, "Pinks\\prrrq.ogg", {11, 12, 11}},
                                        {78, "Pinks\\teleport.ogg", {15, 16, 17}}}};
    for (const Voice& voice : voices) {
        // At 10 frames a second, three frames last 0.3 seconds and the long ones, with five, 0.5
        // seconds.
        faces.push_back({voice.Number, Face(voice.Frames, 10.0f, voice.Sample)});
    }
    // The ten laughs, 66 .. 75.
    for (int32_t n = 1; n <= 10; ++n) {
        // The face number and the sample number run together: 66 goes with smich1 and 75 with
        // smich10.
        faces.push_back({65 + n, Face({4, 8, 11, 8}, 10.0f, "Pinks\\smich" + std::to_string(n) + ".ogg")});
    }
    for (int32_t number = DemoInstructorFirstFace; number <= DemoInstructorLastFace; ++number) {
        // The number picks both the length of the line and its voice sample, so the two stay
        // paired; the last number is included.
        faces.push_back({number, InstructorLine(number)});
    }
    return faces;
}

} // namespace wx::datagen
