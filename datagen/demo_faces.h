#pragma once
// The faces of the demo characters: the skins of the nine player colours in their seven expressions, the
// face frames the face animations name, and those animations with the voice samples they carry.
//
// A skin "Wobbixs\TourWobbixs\wz_C_V.png" is colour C (0 .. 8) with expression V (0 .. 6); the desaturated
// set is the same in grey. A face frame "Wobbixs\wobball NN.png" (01 .. 24) stands for the expression its
// number falls into, and the game draws a player's own skin of that expression in its place; a body without
// a player colour shows the frame itself, a pale face.

#include "datagen/frm_anim_writer.h"
#include "datagen/picture_writers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

inline constexpr int32_t DemoFaceSide = 32;
inline constexpr int32_t DemoFaceFrameCount = 24;

// The face frames, relative to the Textures folder.
std::vector<std::string> DemoFaceFrameNames();

// The picture of a skin or a face frame (DemoFaceSide square, alpha outside the face); none for any other
// name.
std::optional<PictureData> DrawDemoFace(const std::string& name);

// A face animation of the demo data: "Objects\Animations\" + four digits + ".gms".
struct DemoFaceAnimation {
    int32_t Number;
    FrameAnimRecord Record;
};

// The tutorial instructor's lines: face animations 264 .. 268, each a few seconds of talk that says the
// voice sample InstructorVoiceSample(number).
inline constexpr int32_t DemoInstructorFirstFace = 264;
inline constexpr int32_t DemoInstructorLastFace = 268;
// Relative to "Sounds\": "Tutor\Instructor_" + the number + ".ogg".
std::string InstructorVoiceSample(int32_t number);

// The idle faces (45 .. 50, 52 .. 54), the drowning face (76), the stuck face (85), one face for each
// voice sample the characters say (the bump lines and their Hiccup variants, the ten laughs, the purr and
// the teleport line), and the instructor's lines.
std::vector<DemoFaceAnimation> DemoFaceAnimations();

} // namespace wx::datagen
