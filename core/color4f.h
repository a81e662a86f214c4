#pragma once
// A colour of four floats in the order the renderer takes them: blue, green, red, alpha. Files store the
// same four values as red, green, blue, alpha; the typed stream exchanges the first and third on reading.

namespace wx {

struct TColor4f {
    float B = 0.0f;
    float G = 0.0f;
    float R = 0.0f;
    float A = 0.0f;
};

} // namespace wx
