// The graphics device on OpenGL 3.3 core.
//
// How it works: the device draws into a framebuffer object with one RGB8 colour renderbuffer (no alpha, so a
// blend factor of destination alpha reads 1, and no depth buffer, as the game never tests depth). Present
// copies that buffer into the window with a blit and swaps; the buffer keeps its contents, so a frame can be
// read back after it was shown. Rows are kept in OpenGL's order (bottom up) in the framebuffer; viewports,
// scissors, the blit and the read-back turn the caller's top-left rectangles around.
//
// One shader program stands in for the fixed-function pipeline. The vertex shader transforms with the
// caller's row-vector matrices (uploaded as they are, which OpenGL reads as the transposes its column-vector
// maths wants), moves clip z from 0..w to -w..w, shifts by half a pixel so that integer coordinates fall on
// pixel centres as the renderer expects, and lights in view space: emissive + ambient x (global ambient +
// the lights' ambient) + diffuse x the sum over the enabled lights of light diffuse x N·L x attenuation x
// spot factor, clamped; the diffuse alpha passes through. The fragment shader runs texture stage 0 (colour and
// alpha operation with their two arguments each) and the alpha test by discarding.
//
// All state is read from the device's stored state at draw time and sent only when it changed since the last
// draw, in a few groups (transforms, lighting, stage, fixed-function GL state). Vertex and index buffers keep a
// CPU copy; an unlock sends the locked range with glBufferSubData, after orphaning the old storage with
// glBufferData(NULL) when the lock discarded, so a draw still queued on the old storage never makes us wait.

#include "platform/gfx.h"
#include "platform/gl_drivers.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace wx {

namespace {

// The numbers this shader compares (light type 2 with a cone, 3 with direction only) must equal
// the enum values SendLighting casts. PixelOffset is scaled by clip.w so that it survives the
// perspective divide. z = 0 becomes -w and z = w stays w. The spot test checks the outer cone
// first, so equal cone angles never divide by zero. With an outer cosine of 0.5, an inner one of
// 0.9, a falloff of 1 and rho = 0.7, the strength is scaled by 0.2 / 0.4 = 0.5. The 1e-20 floor
// covers attenuation factors that are all zero.
const char* const VertexShaderSource = R"(#version 330 core
layout(location = 0) in vec3 InPosition;
layout(location = 1) in vec3 InNormal;
layout(location = 2) in vec4 InDiffuse;
layout(location = 3) in vec2 InTex0;
layout(location = 4) in vec2 InTex1;

uniform mat4 WorldViewProj;
uniform mat4 WorldView;
uniform mat3 NormalMatrix;
uniform vec2 PixelOffset;
uniform float PointSize;

uniform bool HasNormal;
uniform bool HasDiffuse;
uniform int TexCoordSet; // -1: the vertex has no such set

uniform bool Lighting;
uniform bool NormalizeNormals;
uniform bool DiffuseFromVertex;
uniform bool AmbientFromVertex;
uniform vec4 MaterialDiffuse;
uniform vec4 MaterialAmbient;
uniform vec4 MaterialEmissive;
uniform vec3 GlobalAmbient;
uniform int LightCount;
uniform int LightType[8];
uniform vec3 LightPosition[8];
uniform vec3 LightDirection[8];
uniform vec3 LightDiffuse[8];
uniform vec3 LightAmbient[8];
uniform vec4 LightShape[8]; // range, falloff, cos(theta / 2), cos(phi / 2)
uniform vec3 LightAttenuation[8];

out vec4 Color;
out vec2 TexCoord;

void main() {
    vec4 clip = WorldViewProj * vec4(InPosition, 1.0);
    clip.xy += PixelOffset * clip.w;
    clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
    gl_PointSize = PointSize;
    TexCoord = TexCoordSet == 0 ? InTex0 : (TexCoordSet == 1 ? InTex1 : vec2(0.0));

    vec4 vertexColor = HasDiffuse ? InDiffuse : vec4(1.0);
    if (!Lighting) {
        Color = vertexColor;
        return;
    }
    vec3 p = (WorldView * vec4(InPosition, 1.0)).xyz;
    vec3 n = HasNormal ? NormalMatrix * InNormal : vec3(0.0);
    if (NormalizeNormals && dot(n, n) > 0.0)
        n = normalize(n);
    vec4 cd = (DiffuseFromVertex && HasDiffuse) ? InDiffuse : MaterialDiffuse;
    vec4 ca = (AmbientFromVertex && HasDiffuse) ? InDiffuse : MaterialAmbient;
    vec3 diffuse = vec3(0.0);
    vec3 ambient = GlobalAmbient;
    for (int i = 0; i < LightCount; ++i) {
        vec3 l;
        float strength = 1.0;
        if (LightType[i] == 3) {
            l = -LightDirection[i];
        } else {
            vec3 toLight = LightPosition[i] - p;
            float d = length(toLight);
            if (d > LightShape[i].x)
                continue;
            l = d > 0.0 ? toLight / d : vec3(0.0);
            vec3 a = LightAttenuation[i];
            strength = 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-20);
            if (LightType[i] == 2) {
                float rho = dot(-LightDirection[i], l);
                float cosHalfTheta = LightShape[i].z;
                float cosHalfPhi = LightShape[i].w;
                if (rho <= cosHalfPhi)
                    strength = 0.0;
                else if (rho <= cosHalfTheta)
                    strength *= pow((rho - cosHalfPhi) / (cosHalfTheta - cosHalfPhi), LightShape[i].y);
            }
        }
        ambient += strength * LightAmbient[i];
        diffuse += LightDiffuse[i] * (max(dot(n, l), 0.0) * strength);
    }
    vec3 lit = MaterialEmissive.rgb + ca.rgb * ambient + cd.rgb * diffuse;
    Color = vec4(clamp(lit, 0.0, 1.0), clamp(cd.a, 0.0, 1.0));
}
)";

// The operation, argument and compare numbers must equal the enum values SendStage casts; an
// operation not listed yields the vertex colour. Colour operation 1 switches the whole stage off,
// so the alpha operation is then skipped too. Without a texture the texel is opaque black. The
// result is clamped before the alpha test, since sums and products can pass 1 and a subtraction
// can fall below 0. The test works on whole steps: alpha 0.5 gives floor(127.5 + 0.5) = 128,
// compared with AlphaRef.
const char* const FragmentShaderSource = R"(#version 330 core
in vec4 Color;
in vec2 TexCoord;

uniform sampler2D Texture;
uniform bool HasTexture;
uniform int ColorOp;
uniform int ColorArg1;
uniform int ColorArg2;
uniform int AlphaOp;
uniform int AlphaArg1;
uniform int AlphaArg2;
uniform vec4 TextureFactor;
uniform bool AlphaTest;
uniform int AlphaFunc;
uniform int AlphaRef;

out vec4 FragColor;

vec4 Arg(int which, vec4 texel) {
    if (which == 2)
        return texel;
    if (which == 3)
        return TextureFactor;
    // Diffuse, and the current colour, which on the first stage is the diffuse colour.
    return Color;
}

vec4 Combine(int op, vec4 a1, vec4 a2, vec4 texel) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return 2.0 * a1 * a2;
    if (op == 6) return 4.0 * a1 * a2;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return 2.0 * (a1 + a2 - 0.5);
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return mix(a2, a1, Color.a);
    if (op == 13) return mix(a2, a1, texel.a);
    if (op == 14) return mix(a2, a1, TextureFactor.a);
    if (op == 15) return a1 + a2 * (1.0 - texel.a);
    if (op == 16) return mix(a2, a1, Color.a);
    return Color;
}

bool Passes(int value) {
    if (AlphaFunc == 1) return false;
    if (AlphaFunc == 2) return value < AlphaRef;
    if (AlphaFunc == 3) return value == AlphaRef;
    if (AlphaFunc == 4) return value <= AlphaRef;
    if (AlphaFunc == 5) return value > AlphaRef;
    if (AlphaFunc == 6) return value != AlphaRef;
    if (AlphaFunc == 7) return value >= AlphaRef;
    return true;
}

void main() {
    vec4 texel = HasTexture ? texture(Texture, TexCoord) : vec4(0.0, 0.0, 0.0, 1.0);
    vec4 result;
    if (ColorOp == 1) {
        result = Color;
    } else {
        result.rgb = Combine(ColorOp, Arg(ColorArg1, texel), Arg(ColorArg2, texel), texel).rgb;
        result.a = AlphaOp == 1 ? Color.a : Combine(AlphaOp, Arg(AlphaArg1, texel), Arg(AlphaArg2, texel), texel).a;
    }
    result = clamp(result, 0.0, 1.0);
    if (AlphaTest && !Passes(int(floor(result.a * 255.0 + 0.5))))
        discard;
    FragColor = result;
}
)";

// The switch names its cases without a default, so a compiler can warn when an enum value is
// added. A value outside the cases falls through to the return at the end.
GLenum PrimitiveMode(GfxPrimitive type) {
    switch (type) {
    case GfxPrimitive::PointList:
        return GL_POINTS;
    case GfxPrimitive::LineList:
        return GL_LINES;
    case GfxPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case GfxPrimitive::TriangleList:
        return GL_TRIANGLES;
    case GfxPrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case GfxPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

// The two combined factors give only their source half here. DestFactor supplies the other half,
// so a destination must go through DestFactor and not come straight here.
GLenum BlendFactor(GfxBlend factor) {
    switch (factor) {
    case GfxBlend::Zero:
        return GL_ZERO;
    case GfxBlend::One:
        return GL_ONE;
    case GfxBlend::SrcColor:
        return GL_SRC_COLOR;
    case GfxBlend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlend::SrcAlpha:
    case GfxBlend::BothSrcAlpha:
        return GL_SRC_ALPHA;
    case GfxBlend::InvSrcAlpha:
    case GfxBlend::BothInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlend::DestAlpha:
        return GL_DST_ALPHA;
    case GfxBlend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case GfxBlend::DestColor:
        return GL_DST_COLOR;
    case GfxBlend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case GfxBlend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

// The destination factor, which the combined source factors decide for themselves.
GLenum DestFactor(GfxBlend source, GfxBlend dest) {
    // A combined source factor overrides whatever destination was set. With BothSrcAlpha and One
    // the pair becomes GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, and One is ignored.
    if (source == GfxBlend::BothSrcAlpha)
        return GL_ONE_MINUS_SRC_ALPHA;
    if (source == GfxBlend::BothInvSrcAlpha)
        return GL_SRC_ALPHA;
    return BlendFactor(dest);
}

GLenum BlendEquation(GfxBlendOp op) {
    switch (op) {
    case GfxBlendOp::Add:
        return GL_FUNC_ADD;
    case GfxBlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case GfxBlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case GfxBlendOp::Min:
        return GL_MIN;
    case GfxBlendOp::Max:
        return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// Clamp uses the edge texel, so no border colour has to be set on the sampler.
GLint AddressMode(GfxAddress mode) {
    switch (mode) {
    case GfxAddress::Wrap:
        return GL_REPEAT;
    case GfxAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case GfxAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    }
    return GL_REPEAT;
}

// Whatever is not Linear becomes nearest. No mipmap filter is ever chosen, which fits textures
// that have a single level.
GLint FilterMode(GfxFilter filter) {
    return filter == GfxFilter::Linear ? GL_LINEAR : GL_NEAREST;
}

// Splits a colour packed as alpha, red, green, blue from the top byte down into floats from 0 to
// 1. 0xFF8000FF gives red 128 / 255 = 0.502, green 0, blue 1 and alpha 1. The alpha needs no mask,
// as the shift of an unsigned value leaves only its top byte.
void UnpackColor(uint32_t color, float out[4]) {
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>(color >> 24) / 255.0f;
}

// Takes signed sizes so that zero and negative ones are refused here, before they reach the
// renderbuffer.
bool SizeInRange(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= static_cast<int32_t>(GfxMaxBackBufferSize) &&
           height <= static_cast<int32_t>(GfxMaxBackBufferSize);
}

// A power of two has one bit set, so clearing its lowest bit leaves nothing: 64 & 63 is 0, while
// 96 & 95 is 64. Zero would pass that test as well, hence the check for at least 1.
bool PowerOfTwoUpToMax(uint32_t side) {
    return side >= 1 && side <= GfxMaxTextureSize && (side & (side - 1)) == 0;
}

// Drains the error flags, so that the next check sees only what the calls after it caused.
GLenum TakeGlError() {
    // OpenGL may hold several flags and glGetError hands out one per call. The loop runs until
    // none is left but reports the first one it met.
    GLenum first = GL_NO_ERROR;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (first == GL_NO_ERROR)
            first = e;
    return first;
}

// Returns 0 on failure, after logging the driver's message, and the shader object is already
// deleted then. The caller owns a name that is not 0.
GLuint CompileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The buffer starts zeroed and the driver is offered one byte less than its size, so the
        // text is terminated even when the driver writes nothing.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 when either shader does not compile or the two do not link. Both are compiled before
// either result is tested, so one run logs the errors of both.
GLuint LinkProgram() {
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, VertexShaderSource);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, FragmentShaderSource);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader program does not link: %s", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader that is still attached is only marked for deletion and goes away with the program,
    // so deleting it here does not harm a linked program. After a failure this is what frees it.
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    return program;
}

// Row-vector 3 x 3 maths for the normal matrix, in double so that near-singular world matrices stay usable.
struct Matrix3 {
    double M[3][3];
};

// The inverse transpose of the upper 3 x 3 of m (zero when it cannot be inverted: normals then vanish, and a
// lit vertex gets no diffuse light).
Matrix3 NormalTransform(const GfxMatrix& m) {
    // Worked example: a world matrix that scales x by 2 has c00 = 1 and det = 2, so M[0][0] is 0.5
    // and M[1][1] is 2 / 2 = 1. The normal (1, 1, 0) becomes (0.5, 1, 0), which is still at right
    // angles to the stretched surface. Scaling changes the normal's length, which the shader
    // corrects only when NormalizeNormals is set.
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = static_cast<double>(m.At(r, c));
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    Matrix3 result{};
    // This test must come before the division. A matrix that flattens an axis has a determinant of
    // 0, and infinite or NaN entries give one that is not finite; either would spread into the
    // normals.
    if (det == 0.0 || !std::isfinite(det))
        return result;
    // The inverse transpose is the cofactor matrix divided by the determinant.
    const double inv = 1.0 / det;
    result.M[0][0] = c00 * inv;
    result.M[0][1] = c01 * inv;
    result.M[0][2] = c02 * inv;
    result.M[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    result.M[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    result.M[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    result.M[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    result.M[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    result.M[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    return result;
}

// Row-vector transform with the translation in row 3. The fourth column is ignored and nothing is
// divided by w, so this suits affine matrices such as a view matrix, not a projection.
GfxVector TransformPoint(const GfxVector& p, const GfxMatrix& m) {
    return {p.X * m.At(0, 0) + p.Y * m.At(1, 0) + p.Z * m.At(2, 0) + m.At(3, 0),
            p.X * m.At(0, 1) + p.Y * m.At(1, 1) + p.Z * m.At(2, 1) + m.At(3, 1),
            p.X * m.At(0, 2) + p.Y * m.At(1, 2) + p.Z * m.At(2, 2) + m.At(3, 2)};
}

// Like TransformPoint but without the translation, and scaled to length 1, because the shader
// takes dot products with the light direction as it arrives. A zero direction stays zero instead
// of being divided by its length; such a directional light then adds no diffuse light.
GfxVector TransformDirection(const GfxVector& d, const GfxMatrix& m) {
    GfxVector r{d.X * m.At(0, 0) + d.Y * m.At(1, 0) + d.Z * m.At(2, 0),
                d.X * m.At(0, 1) + d.Y * m.At(1, 1) + d.Z * m.At(2, 1),
                d.X * m.At(0, 2) + d.Y * m.At(1, 2) + d.Z * m.At(2, 2)};
    const float length = std::sqrt(r.X * r.X + r.Y * r.Y + r.Z * r.Z);
    if (length > 0.0f) {
        r.X /= length;
        r.Y /= length;
        r.Z /= length;
    }
    return r;
}

// The uniforms' locations, looked up once after linking.
struct Uniforms {
    GLint WorldViewProj, WorldView, NormalMatrix, PixelOffset, PointSize;
    GLint HasNormal, HasDiffuse, TexCoordSet;
    GLint Lighting, NormalizeNormals, DiffuseFromVertex, AmbientFromVertex;
    GLint MaterialDiffuse, MaterialAmbient, MaterialEmissive, GlobalAmbient;
    GLint LightCount, LightType, LightPosition, LightDirection, LightDiffuse, LightAmbient, LightShape,
        LightAttenuation;
    GLint Texture, HasTexture, ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, TextureFactor;
    GLint AlphaTest, AlphaFunc, AlphaRef;

    // The strings must match the uniform names in the two shader sources. A name that is misspelt,
    // or that the driver dropped as unused, gives location -1, and glUniform calls ignore -1
    // without an error, so a typing slip shows only as wrong pictures.
    void Find(GLuint program) {
        const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
        WorldViewProj = at("WorldViewProj");
        WorldView = at("WorldView");
        NormalMatrix = at("NormalMatrix");
        PixelOffset = at("PixelOffset");
        PointSize = at("PointSize");
        HasNormal = at("HasNormal");
        HasDiffuse = at("HasDiffuse");
        TexCoordSet = at("TexCoordSet");
        Lighting = at("Lighting");
        NormalizeNormals = at("NormalizeNormals");
        DiffuseFromVertex = at("DiffuseFromVertex");
        AmbientFromVertex = at("AmbientFromVertex");
        MaterialDiffuse = at("MaterialDiffuse");
        MaterialAmbient = at("MaterialAmbient");
        MaterialEmissive = at("MaterialEmissive");
        GlobalAmbient = at("GlobalAmbient");
        LightCount = at("LightCount");
        // For an array the plain name gives the location of element 0. SendLighting fills the
        // whole array from there with one call.
        LightType = at("LightType");
        LightPosition = at("LightPosition");
        LightDirection = at("LightDirection");
        LightDiffuse = at("LightDiffuse");
        LightAmbient = at("LightAmbient");
        LightShape = at("LightShape");
        LightAttenuation = at("LightAttenuation");
        Texture = at("Texture");
        HasTexture = at("HasTexture");
        ColorOp = at("ColorOp");
        ColorArg1 = at("ColorArg1");
        ColorArg2 = at("ColorArg2");
        AlphaOp = at("AlphaOp");
        AlphaArg1 = at("AlphaArg1");
        AlphaArg2 = at("AlphaArg2");
        TextureFactor = at("TextureFactor");
        AlphaTest = at("AlphaTest");
        AlphaFunc = at("AlphaFunc");
        AlphaRef = at("AlphaRef");
    }
};

// Pairs a GL buffer with a vertex array object that remembers how to read it. Make must succeed
// once before the buffer is used; from then on Upload changes only the contents, so the vertex
// array stays valid. Draw reads Vao directly. Creating, uploading and freeing all need the
// device's context to be current.
class GlVertexBuffer final : public GfxVertexBuffer {
public:
    GlVertexBuffer(GfxDevice& owner, std::string name, uint32_t vertexCount, uint32_t format, GfxUsage usage)
        : GfxVertexBuffer(owner, std::move(name), vertexCount, format, usage) {}
    // The derived destructor has to do this itself: by the time the base destructor runs, the
    // override of FreeGpu can no longer be reached. A lost buffer is skipped.
    ~GlVertexBuffer() override {
        if (!Lost())
            FreeGpu();
    }

    // Makes the GL buffer and the vertex array that reads it in this format; false when the driver has no room.
    bool Make() {
        // Clears flags left by earlier calls, so that the check at the end judges only this
        // buffer.
        TakeGlError();
        glGenBuffers(1, &Id);
        glBindBuffer(GL_COPY_WRITE_BUFFER, Id);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(Bytes.size()), Bytes.data(), UsageHint());
        glGenVertexArrays(1, &Vao);
        glBindVertexArray(Vao);
        // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that
        // moment. The vertex array and this binding must therefore both be in place before the
        // attributes are described.
        glBindBuffer(GL_ARRAY_BUFFER, Id);
        const uint32_t format = Format();
        const auto stride = static_cast<GLsizei>(VertexSize());
        // With a buffer bound, OpenGL takes the pointer argument as a byte offset into that
        // buffer, so the number is only dressed up as a pointer.
        const auto offset = [](int32_t bytes) { return reinterpret_cast<const void*>(static_cast<intptr_t>(bytes)); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
        // A negative offset means the format has no such field, and the attribute stays disabled.
        // SendVertex tells the shader the same through HasNormal and HasDiffuse, so it does not
        // use the value.
        if (GfxNormalOffset(format) >= 0) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(GfxNormalOffset(format)));
        }
        if (GfxDiffuseOffset(format) >= 0) {
            // The packed colour lies in memory as blue, green, red, alpha: exactly what GL_BGRA reads.
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(GfxDiffuseOffset(format)));
        }
        // Texture coordinate sets start at location 3, so set 0 feeds InTex0 and set 1 feeds
        // InTex1 at location 4. These numbers must follow the layout lines of the vertex shader.
        for (uint32_t set = 0; set < GfxTexCoordCount(format); ++set) {
            glEnableVertexAttribArray(3 + set);
            glVertexAttribPointer(3 + set, 2, GL_FLOAT, GL_FALSE, stride, offset(GfxTexCoordOffset(format, set)));
        }
        // Unbinding keeps later attribute calls for another buffer from changing this vertex
        // array.
        glBindVertexArray(0);
        return TakeGlError() == GL_NO_ERROR;
    }

    GLuint Id = 0;
    GLuint Vao = 0;

protected:
    // Setting both names back to 0 makes a second call do nothing, so it does not matter whether
    // loss or destruction comes first.
    void FreeGpu() override {
        if (Vao)
            glDeleteVertexArrays(1, &Vao);
        if (Id)
            glDeleteBuffers(1, &Id);
        Vao = 0;
        Id = 0;
    }

    // The range must lie inside Bytes. Discarding replaces the storage of the whole buffer, not
    // just the range, so the part outside the sent range is undefined on the GPU until it is
    // written again. The buffer keeps its name, which is why the vertex array needs no change.
    bool Upload(uint32_t offsetBytes, uint32_t sizeBytes, bool discard) override {
        glBindBuffer(GL_COPY_WRITE_BUFFER, Id);
        if (discard)
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(Bytes.size()), nullptr, UsageHint());
        if (sizeBytes > 0)
            glBufferSubData(GL_COPY_WRITE_BUFFER, offsetBytes, sizeBytes, Bytes.data() + offsetBytes);
        return true;
    }

private:
    // Make and Upload must use the same hint, because a discard allocates the storage anew.
    GLenum UsageHint() const { return Usage() == GfxUsage::Dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW; }
};

// Works as the vertex buffer does but needs no vertex array of its own: Draw attaches Id to the
// vertex array of the stream in use. Indices are 16 bits wide.
class GlIndexBuffer final : public GfxIndexBuffer {
public:
    GlIndexBuffer(GfxDevice& owner, std::string name, uint32_t indexCount, GfxUsage usage)
        : GfxIndexBuffer(owner, std::move(name), indexCount, usage) {}
    ~GlIndexBuffer() override {
        if (!Lost())
            FreeGpu();
    }

    // Allocates the storage and fills it from the CPU copy in one call. When it returns false the
    // object still owns its name, and the destructor frees it.
    bool Make() {
        TakeGlError();
        glGenBuffers(1, &Id);
        glBindBuffer(GL_COPY_WRITE_BUFFER, Id);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(Bytes.size()), Bytes.data(), UsageHint());
        return TakeGlError() == GL_NO_ERROR;
    }

    GLuint Id = 0;

protected:
    void FreeGpu() override {
        if (Id)
            glDeleteBuffers(1, &Id);
        Id = 0;
    }

    bool Upload(uint32_t offsetBytes, uint32_t sizeBytes, bool discard) override {
        ForgetMaxIndex();
        // The copy target, not the element target: binding an element buffer would change a vertex array.
        glBindBuffer(GL_COPY_WRITE_BUFFER, Id);
        if (discard)
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(Bytes.size()), nullptr, UsageHint());
        if (sizeBytes > 0)
            glBufferSubData(GL_COPY_WRITE_BUFFER, offsetBytes, sizeBytes, Bytes.data() + offsetBytes);
        return true;
    }

private:
    GLenum UsageHint() const { return Usage() == GfxUsage::Dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW; }
};

// A single-level RGBA texture with a CPU copy of its texels. Both Make and Upload bind it to unit
// 0 and write that into the device's record, so Draw can trust the record when it decides whether
// to bind.
class GlTexture final : public GfxTexture {
public:
    GlTexture(GfxDevice& owner, std::string name, uint32_t width, uint32_t height, GLuint* boundTexture)
        : GfxTexture(owner, std::move(name), width, height), BoundTexture(boundTexture) {}
    ~GlTexture() override {
        if (!Lost())
            FreeGpu();
    }

    bool Make() {
        TakeGlError();
        glGenTextures(1, &Id);
        Bind();
        // States that level 0 is the only level. OpenGL otherwise expects a full mipmap chain as
        // soon as a mipmapping filter is used, and treats the texture as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Texels are four bytes each, so every row is already a multiple of 4 and is read without
        // padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(Width()), static_cast<GLsizei>(Height()), 0,
                     GL_BGRA, GL_UNSIGNED_BYTE, Bytes.data());
        return TakeGlError() == GL_NO_ERROR;
    }

    GLuint Id = 0;

protected:
    void FreeGpu() override {
        if (Id) {
            // Deleting a bound texture returns the unit to texture 0, and the record must follow.
            // OpenGL may hand the same name out again, and with a stale record Draw would then
            // skip the bind for the new texture.
            if (*BoundTexture == Id)
                *BoundTexture = 0;
            glDeleteTextures(1, &Id);
        }
        Id = 0;
    }

    // Sends the whole image each time. Storage and size stay as Make set them, so only the texels
    // are replaced.
    bool Upload() override {
        Bind();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(Width()), static_cast<GLsizei>(Height()), GL_BGRA,
                        GL_UNSIGNED_BYTE, Bytes.data());
        return true;
    }

private:
    void Bind() {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Id);
        *BoundTexture = Id;
    }

    // The device's record of what texture unit 0 holds, kept right when an upload binds this texture.
    GLuint* BoundTexture;
};

// The state groups the last draw sent, compared with the stored state before the next one.
struct TransformGroup {
    // The viewport belongs to this group because the half-pixel shift depends on its size: a new
    // viewport needs a new PixelOffset even when no matrix changed.
    GfxMatrix World, View, Projection;
    GfxViewport Viewport;
    bool operator==(const TransformGroup&) const = default;
};

// View is included because the lights are sent in view space, so moving the camera means sending
// them again even when no light changed. Each field that SendLighting uses must be in here, or a
// change to it alone would not be sent.
struct LightingGroup {
    bool Lighting = false;
    bool NormalizeNormals = false;
    GfxMaterialSource DiffuseSource = GfxMaterialSource::Color1;
    GfxMaterialSource AmbientSource = GfxMaterialSource::Material;
    uint32_t Ambient = 0;
    GfxMaterial Material;
    GfxMatrix View;
    std::array<GfxLight, GfxLightCount> Lights{};
    std::array<bool, GfxLightCount> Enabled{};
    bool operator==(const LightingGroup&) const = default;
};

// PointSize travels with the stage settings although the vertex shader reads it.
struct StageGroup {
    GfxStageState Stage;
    uint32_t TextureFactor = 0;
    bool AlphaTest = false;
    GfxCompare AlphaFunc = GfxCompare::Always;
    int32_t AlphaRef = 0;
    float PointSize = 1.0f;
    bool operator==(const StageGroup&) const = default;
};

// Unlike the other groups this one becomes GL state and sampler parameters, not uniforms.
struct FixedGroup {
    GfxCull Cull = GfxCull::None;
    bool Blend = false;
    GfxBlend Src = GfxBlend::One, Dest = GfxBlend::Zero, SrcAlpha = GfxBlend::One, DestAlpha = GfxBlend::Zero;
    GfxBlendOp Op = GfxBlendOp::Add, OpAlpha = GfxBlendOp::Add;
    bool Separate = false;
    bool Dither = false;
    GfxSamplerState Sampler;
    bool operator==(const FixedGroup&) const = default;
};

// Depends on the vertex format as well as on the stored state, so SendVertex takes the format as
// an argument.
struct VertexGroup {
    uint32_t Format = 0;
    uint32_t TexCoordIndex = 0;
    bool HasTexture = false;
    bool operator==(const VertexGroup&) const = default;
};

} // namespace

// Holds the GL objects and a mirror of what was last sent. Uniforms and GL state persist between
// draws, so each Send method compares its group with the mirror and returns early when they match.
// Code that changes such state elsewhere must put it back or reset the mirror, or the next draw
// runs with the wrong values.
struct GlDevice::Impl {
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    GLuint Program = 0;
    GLuint Framebuffer = 0;
    GLuint ColorBuffer = 0;
    GLuint Sampler = 0;
    // The texture name on unit 0, or 0 for none. Each GlTexture holds a pointer to this field, so
    // a texture that still owns a GL name must be freed before this object goes.
    GLuint BoundTexture = 0;
    Uniforms U{};
    // False until a draw has sent every group. While it is false the Sent copies mean nothing and
    // the comparisons are skipped.
    bool SentAny = false;
    TransformGroup SentTransform;
    LightingGroup SentLighting;
    StageGroup SentStage;
    FixedGroup SentFixed;
    VertexGroup SentVertex;
    // Starts as a rectangle of negative size, so that the first real viewport differs from it and
    // is sent.
    GfxViewport SentScissor{-1, -1, -1, -1};

    // Serves both creation and Reset: existing names are kept and only the storage is allocated
    // again. On return the framebuffer is bound for reading and drawing, which Clear and Draw rely
    // on. It returns false when the framebuffer is incomplete or a call raised an error.
    bool MakeTargets(int32_t width, int32_t height) {
        TakeGlError();
        if (!Framebuffer)
            glGenFramebuffers(1, &Framebuffer);
        if (!ColorBuffer)
            glGenRenderbuffers(1, &ColorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, ColorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColorBuffer);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // A new buffer starts black, as a cleared one would.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The test was off so that the clear reached the whole buffer and not just the last
        // scissor rectangle. It must be on again, since Clear limits itself to the viewport
        // through it.
        glEnable(GL_SCISSOR_TEST);
        // The flipped y in UseRect depends on the buffer's height, so the same rectangle may need
        // new numbers after a resize. Forgetting it forces it to be sent again.
        SentScissor = {-1, -1, -1, -1};
        return complete && TakeGlError() == GL_NO_ERROR;
    }

    // Deletes only names that exist, so it also cleans up after a Create that stopped halfway. If
    // the context could not be made current, no names were made and no GL call happens here.
    void FreeObjects() {
        if (Program)
            glDeleteProgram(Program);
        if (Sampler)
            glDeleteSamplers(1, &Sampler);
        if (ColorBuffer)
            glDeleteRenderbuffers(1, &ColorBuffer);
        if (Framebuffer)
            glDeleteFramebuffers(1, &Framebuffer);
        Program = Sampler = ColorBuffer = Framebuffer = BoundTexture = 0;
        SentAny = false;
    }

    // The viewport and scissor for a rectangle given from the top of a buffer of the given height.
    void UseRect(const GfxViewport& v, int32_t bufferHeight) {
        // Only the caller's rectangle is compared, not the height. That holds because MakeTargets
        // resets SentScissor whenever the height may have changed.
        if (v == SentScissor)
            return;
        // Turns the top edge into the distance of the lower edge from the bottom. In a buffer 480
        // high, a rectangle with Y = 10 and Height = 100 gets y = 480 - 10 - 100 = 370.
        const GLint y = bufferHeight - v.Y - v.Height;
        glViewport(v.X, y, v.Width, v.Height);
        // Drawing stays inside the viewport as clearing does, also for points and lines that reach past it.
        glScissor(v.X, y, v.Width, v.Height);
        SentScissor = v;
    }

    void SendFixed(const GfxState& s) {
        FixedGroup f;
        f.Cull = s.CullMode;
        f.Blend = s.AlphaBlendEnable;
        f.Src = s.SrcBlend;
        f.Dest = s.DestBlend;
        f.SrcAlpha = s.SrcBlendAlpha;
        f.DestAlpha = s.DestBlendAlpha;
        f.Op = s.BlendOp;
        f.OpAlpha = s.BlendOpAlpha;
        f.Separate = s.SeparateAlphaBlendEnable;
        f.Dither = s.DitherEnable;
        f.Sampler = s.Sampler0;
        if (SentAny && f == SentFixed)
            return;
        if (f.Cull == GfxCull::None) {
            glDisable(GL_CULL_FACE);
        } else {
            // Winding is judged as the triangle appears on screen; the back face is the one culled.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // When Clockwise is to be culled, counter-clockwise is declared the front, which makes
            // clockwise triangles the back faces that GL_BACK drops.
            glFrontFace(f.Cull == GfxCull::Clockwise ? GL_CCW : GL_CW);
        }
        if (f.Blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        // Without separate alpha blending the alpha channel follows the colour factors, and the
        // stored alpha settings are ignored. DestFactor is applied to each pair by itself, so a
        // combined factor works in either.
        const GfxBlend srcAlpha = f.Separate ? f.SrcAlpha : f.Src;
        const GfxBlend destAlpha = f.Separate ? f.DestAlpha : f.Dest;
        glBlendFuncSeparate(BlendFactor(f.Src), DestFactor(f.Src, f.Dest), BlendFactor(srcAlpha),
                            DestFactor(srcAlpha, destAlpha));
        glBlendEquationSeparate(BlendEquation(f.Op), BlendEquation(f.Separate ? f.OpAlpha : f.Op));
        if (f.Dither)
            glEnable(GL_DITHER);
        else
            glDisable(GL_DITHER);
        // One sampler object serves all textures. It is bound to unit 0 and overrides the wrap and
        // filter settings of whichever texture is there, so these need not be set again when the
        // texture changes.
        glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_S, AddressMode(f.Sampler.AddressU));
        glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_T, AddressMode(f.Sampler.AddressV));
        glSamplerParameteri(Sampler, GL_TEXTURE_MIN_FILTER, FilterMode(f.Sampler.MinFilter));
        glSamplerParameteri(Sampler, GL_TEXTURE_MAG_FILTER, FilterMode(f.Sampler.MagFilter));
        SentFixed = f;
    }

    void SendTransforms(const GfxState& s) {
        const TransformGroup t{s.World, s.View, s.Projection, s.Viewport};
        if (SentAny && t == SentTransform)
            return;
        // With row vectors the matrix applied first stands on the left: world, then view, then
        // projection. The world-view product is kept because lighting needs positions and normals
        // in view space.
        const GfxMatrix worldView = GfxMultiply(s.World, s.View);
        const GfxMatrix worldViewProj = GfxMultiply(worldView, s.Projection);
        glUniformMatrix4fv(U.WorldViewProj, 1, GL_FALSE, worldViewProj.M.data());
        glUniformMatrix4fv(U.WorldView, 1, GL_FALSE, worldView.M.data());
        const Matrix3 normal = NormalTransform(worldView);
        // Rows are packed one after another like the 4 x 4 matrices, so the shader's
        // matrix-times-vector product gives the row-vector result here as well.
        float packed[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                packed[r * 3 + c] = static_cast<float>(normal.M[r][c]);
        glUniformMatrix3fv(U.NormalMatrix, 1, GL_FALSE, packed);
        // At least 1, so that an empty viewport does not divide by zero.
        const float width = static_cast<float>(std::max(s.Viewport.Width, 1));
        const float height = static_cast<float>(std::max(s.Viewport.Height, 1));
        // Clip space is 2 units wide, so a pixel measures 2 / width and half a pixel 1 / width.
        // For 640 x 480 the shift is 1/640 to the right and 1/480 down; y is negative because clip
        // space points up.
        glUniform2f(U.PixelOffset, 1.0f / width, -1.0f / height);
        SentTransform = t;
    }

    void SendLighting(const GfxState& s) {
        LightingGroup g;
        g.Lighting = s.Lighting;
        g.NormalizeNormals = s.NormalizeNormals;
        g.DiffuseSource = s.DiffuseMaterialSource;
        g.AmbientSource = s.AmbientMaterialSource;
        g.Ambient = s.Ambient;
        g.Material = s.Material;
        g.View = s.View;
        g.Lights = s.Lights;
        g.Enabled = s.LightEnabled;
        if (SentAny && g == SentLighting)
            return;
        glUniform1i(U.Lighting, g.Lighting);
        glUniform1i(U.NormalizeNormals, g.NormalizeNormals);
        // Any source other than Color1 falls back to the material. The shader also falls back when
        // the vertex has no diffuse colour.
        glUniform1i(U.DiffuseFromVertex, g.DiffuseSource == GfxMaterialSource::Color1);
        glUniform1i(U.AmbientFromVertex, g.AmbientSource == GfxMaterialSource::Color1);
        const GfxMaterial& m = g.Material;
        glUniform4f(U.MaterialDiffuse, m.Diffuse.R, m.Diffuse.G, m.Diffuse.B, m.Diffuse.A);
        glUniform4f(U.MaterialAmbient, m.Ambient.R, m.Ambient.G, m.Ambient.B, m.Ambient.A);
        glUniform4f(U.MaterialEmissive, m.Emissive.R, m.Emissive.G, m.Emissive.B, m.Emissive.A);
        // UnpackColor fills four floats, but the alpha of the global ambient colour is not used.
        float ambient[4];
        UnpackColor(g.Ambient, ambient);
        glUniform3f(U.GlobalAmbient, ambient[0], ambient[1], ambient[2]);

        // The enabled lights, packed to the front and taken to view space, where the shader lights.
        GLint types[GfxLightCount] = {};
        float positions[GfxLightCount * 3] = {}, directions[GfxLightCount * 3] = {};
        float diffuse[GfxLightCount * 3] = {}, ambients[GfxLightCount * 3] = {};
        float shapes[GfxLightCount * 4] = {}, attenuations[GfxLightCount * 3] = {};
        int count = 0;
        for (uint32_t i = 0; i < GfxLightCount; ++i) {
            // Disabled lights are skipped and leave no gap, as the shader loops from 0 to
            // LightCount. With lights 0 and 5 enabled, light 5 lands in slot 1 and count ends at
            // 2.
            if (!g.Enabled[i])
                continue;
            const GfxLight& light = g.Lights[i];
            const auto k = static_cast<size_t>(count);
            types[k] = static_cast<GLint>(light.Type);
            const GfxVector p = TransformPoint(light.Position, g.View);
            const GfxVector d = TransformDirection(light.Direction, g.View);
            positions[k * 3] = p.X, positions[k * 3 + 1] = p.Y, positions[k * 3 + 2] = p.Z;
            directions[k * 3] = d.X, directions[k * 3 + 1] = d.Y, directions[k * 3 + 2] = d.Z;
            diffuse[k * 3] = light.Diffuse.R, diffuse[k * 3 + 1] = light.Diffuse.G;
            diffuse[k * 3 + 2] = light.Diffuse.B;
            ambients[k * 3] = light.Ambient.R, ambients[k * 3 + 1] = light.Ambient.G;
            ambients[k * 3 + 2] = light.Ambient.B;
            shapes[k * 4] = light.Range;
            shapes[k * 4 + 1] = light.Falloff;
            // The shader compares cosines, so the full cone angles in radians are halved and
            // converted once here instead of for each vertex. A Theta of 1.0472 (60 degrees) gives
            // cos(0.5236) = 0.866. A larger cosine means a narrower cone.
            shapes[k * 4 + 2] = static_cast<float>(std::cos(static_cast<double>(light.Theta) / 2.0));
            shapes[k * 4 + 3] = static_cast<float>(std::cos(static_cast<double>(light.Phi) / 2.0));
            attenuations[k * 3] = light.Attenuation0, attenuations[k * 3 + 1] = light.Attenuation1;
            attenuations[k * 3 + 2] = light.Attenuation2;
            ++count;
        }
        glUniform1i(U.LightCount, count);
        // The whole arrays are sent, with zeros in the unused slots, and LightCount keeps the
        // shader from reading those. The shader declares its arrays with 8 elements, so that
        // number and GfxLightCount must change together.
        glUniform1iv(U.LightType, GfxLightCount, types);
        glUniform3fv(U.LightPosition, GfxLightCount, positions);
        glUniform3fv(U.LightDirection, GfxLightCount, directions);
        glUniform3fv(U.LightDiffuse, GfxLightCount, diffuse);
        glUniform3fv(U.LightAmbient, GfxLightCount, ambients);
        glUniform4fv(U.LightShape, GfxLightCount, shapes);
        glUniform3fv(U.LightAttenuation, GfxLightCount, attenuations);
        SentLighting = g;
    }

    void SendStage(const GfxState& s) {
        StageGroup g{s.Stage0, s.TextureFactor, s.AlphaTestEnable, s.AlphaFunc, s.AlphaRef, s.PointSize};
        if (SentAny && g == SentStage)
            return;
        // The enum values go to the shader as plain numbers. Renumbering an enum without changing
        // the comparisons in the fragment shader would silently pick another operation.
        glUniform1i(U.ColorOp, static_cast<GLint>(g.Stage.ColorOp));
        glUniform1i(U.ColorArg1, static_cast<GLint>(g.Stage.ColorArg1));
        glUniform1i(U.ColorArg2, static_cast<GLint>(g.Stage.ColorArg2));
        glUniform1i(U.AlphaOp, static_cast<GLint>(g.Stage.AlphaOp));
        glUniform1i(U.AlphaArg1, static_cast<GLint>(g.Stage.AlphaArg1));
        glUniform1i(U.AlphaArg2, static_cast<GLint>(g.Stage.AlphaArg2));
        float factor[4];
        UnpackColor(g.TextureFactor, factor);
        glUniform4f(U.TextureFactor, factor[0], factor[1], factor[2], factor[3]);
        glUniform1i(U.AlphaTest, g.AlphaTest);
        glUniform1i(U.AlphaFunc, static_cast<GLint>(g.AlphaFunc));
        // Sent as an integer, because the shader turns the fragment's alpha into a whole number
        // from 0 to 255 before comparing.
        glUniform1i(U.AlphaRef, g.AlphaRef);
        glUniform1f(U.PointSize, g.PointSize);
        SentStage = g;
    }

    void SendVertex(const GfxState& s, uint32_t format) {
        VertexGroup g{format, s.Stage0.TexCoordIndex, s.Texture != nullptr};
        if (SentAny && g == SentVertex)
            return;
        glUniform1i(U.HasNormal, (format & GfxFormatNormal) != 0);
        glUniform1i(U.HasDiffuse, (format & GfxFormatDiffuse) != 0);
        glUniform1i(U.TexCoordSet,
                    g.TexCoordIndex < GfxTexCoordCount(format) ? static_cast<GLint>(g.TexCoordIndex) : -1);
        glUniform1i(U.HasTexture, g.HasTexture);
        SentVertex = g;
    }
};

GlDevice::GlDevice() : Gl(std::make_unique<Impl>()) {}

// The Impl is still alive here, since members are destroyed after the destructor's body, so
// Release can use the context to free what is left.
GlDevice::~GlDevice() {
    if (IsCreated())
        Release();
}

// Finds out whether Create can work by really making a 3.3 core context on a small hidden window
// and throwing it away. Every path gives back what it took: context, window, and the video
// subsystem if it was started here.
bool GlDevice::Available() {
    const bool videoWasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!videoWasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The probe makes its own context; whatever context was current comes back afterwards.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    bool ok = false;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (context) {
            // The probe may be the first to load the driver; it stays loaded, as for every device.
            PinLoadedGlDrivers();
            // The version is reported as major times 10 plus minor, so 33 stands for 3.3. It is
            // read from the current context, so this must come before the context is released.
            ok = epoxy_gl_version() >= 33;
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
    }
    // Only a context that existed before is restored; otherwise none stays current.
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (!videoWasUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

// Builds the device in steps that each run only if the ones before succeeded, with a single
// clean-up at the end. An existing device is released first, even if the new parameters are then
// refused.
bool GlDevice::Create(SDL_Window* window, const GfxDeviceParams& params) {
    if (IsCreated())
        Release();
    if (AttemptFails(params.Attempt) || !window || !SizeInRange(params.Width, params.Height))
        return false;
    // SDL can attach a GL context only to a window that was created with the OpenGL flag.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0)
        return false;
    // Attempts 0 and 1 ask for a hardware-accelerated context, 2 and 3 take any; 0 and 2 insist on the
    // requested swap interval, 1 and 3 leave the driver's default.
    const bool accelerated = params.Attempt < 2;
    const bool setInterval = params.Attempt % 2 == 0;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Present needs a back buffer to swap. Depth and stencil are set to 0 because the window only
    // receives the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    if (accelerated)
        SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    Impl& gl = *Gl;
    gl.Context = SDL_GL_CreateContext(window);
    if (!gl.Context)
        return false;
    PinLoadedGlDrivers();
    gl.Window = window;
    bool ok = SDL_GL_MakeCurrent(window, gl.Context) == 0 && epoxy_gl_version() >= 33;
    // A refused swap interval makes this attempt fail, whereas Reset carries on without it.
    if (ok && setInterval)
        ok = SDL_GL_SetSwapInterval(params.VSync ? 1 : 0) == 0;
    if (ok) {
        gl.Program = LinkProgram();
        ok = gl.Program != 0;
    }
    if (ok) {
        gl.U.Find(gl.Program);
        // The program stays in use for the life of the context. The glUniform calls in the Send
        // methods write to the program in use, so switching to another one would misdirect them.
        glUseProgram(gl.Program);
        glUniform1i(gl.U.Texture, 0);
        glGenSamplers(1, &gl.Sampler);
        // Sampler object and texture meet on unit 0, the unit the shader's Texture uniform was
        // just pointed at.
        glBindSampler(0, gl.Sampler);
        // Without this OpenGL ignores the gl_PointSize that the vertex shader writes.
        glEnable(GL_PROGRAM_POINT_SIZE);
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ok = gl.MakeTargets(params.Width, params.Height);
    }
    if (!ok) {
        gl.FreeObjects();
        // The objects were freed while the context was still current. It is detached before it is
        // deleted, and clearing both handles leaves the Impl ready for another attempt.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(gl.Context);
        gl.Context = nullptr;
        gl.Window = nullptr;
        return false;
    }
    SetCreated(true, params.Width, params.Height);
    // A new device draws to the whole buffer until the caller sets another viewport.
    Current.Viewport = {0, 0, params.Width, params.Height};
    return true;
}

// Keeps the context, program and sampler and replaces only the back buffer. Buffers and textures
// are given up through LoseResources, so the caller must make them again. A size out of range is
// refused before anything is touched.
bool GlDevice::Reset(int32_t width, int32_t height, bool vsync) {
    if (!IsCreated() || !SizeInRange(width, height))
        return false;
    Impl& gl = *Gl;
    SDL_GL_MakeCurrent(gl.Window, gl.Context);
    LoseResources();
    // A driver that refuses the interval keeps its own; the device still works, as with attempts 1 and 3.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    if (!gl.MakeTargets(width, height)) {
        // Without a back buffer nothing can be drawn: the device is gone, as a failed re-creation leaves it.
        Release();
        return false;
    }
    gl.BoundTexture = 0;
    // Makes the next draw send every group again instead of trusting what was sent before the
    // reset.
    gl.SentAny = false;
    SetCreated(true, width, height);
    Current.Viewport = {0, 0, width, height};
    return true;
}

// The order matters: GL names can be deleted only while their context is current, so resources and
// objects go first and the context last. Does nothing when no device exists.
void GlDevice::Release() {
    if (!IsCreated())
        return;
    Impl& gl = *Gl;
    SDL_GL_MakeCurrent(gl.Window, gl.Context);
    LoseResources();
    gl.FreeObjects();
    SDL_GL_MakeCurrent(gl.Window, nullptr);
    SDL_GL_DeleteContext(gl.Context);
    gl.Context = nullptr;
    gl.Window = nullptr;
    SetCreated(false, 0, 0);
}

std::unique_ptr<GfxVertexBuffer> GlDevice::CreateVertexBuffer(uint32_t vertexCount, uint32_t format, GfxUsage usage) {
    // Multiplied in 64 bits, as the product could wrap in 32: 536870912 vertices of 32 bytes are
    // 2^34 bytes, which would wrap to 0. An empty buffer is refused as well.
    const uint64_t bytes = static_cast<uint64_t>(vertexCount) * GfxVertexSize(format);
    if (!IsCreated() || bytes == 0 || bytes > GfxMaxBufferBytes)
        return nullptr;
    auto buffer = std::make_unique<GlVertexBuffer>(*this, NextName("vb"), vertexCount, format, usage);
    // On failure the unique_ptr destroys the half-made buffer, whose destructor frees the names
    // already generated.
    if (!buffer->Make())
        return nullptr;
    return buffer;
}

std::unique_ptr<GfxIndexBuffer> GlDevice::CreateIndexBuffer(uint32_t indexCount, GfxUsage usage) {
    // Two bytes for each index, matching the GL_UNSIGNED_SHORT that Draw passes.
    const uint64_t bytes = static_cast<uint64_t>(indexCount) * 2;
    if (!IsCreated() || bytes == 0 || bytes > GfxMaxBufferBytes)
        return nullptr;
    auto buffer = std::make_unique<GlIndexBuffer>(*this, NextName("ib"), indexCount, usage);
    if (!buffer->Make())
        return nullptr;
    return buffer;
}

std::unique_ptr<GfxTexture> GlDevice::CreateTexture(uint32_t width, uint32_t height) {
    // Width and height are tested separately, so a texture may be oblong, such as 256 x 64.
    if (!IsCreated() || !PowerOfTwoUpToMax(width) || !PowerOfTwoUpToMax(height))
        return nullptr;
    auto texture = std::make_unique<GlTexture>(*this, NextName("tex"), width, height, &Gl->BoundTexture);
    if (!texture->Make())
        return nullptr;
    return texture;
}

// Clears only the current viewport. glClear takes no notice of the GL viewport but does obey the
// scissor, which UseRect sets to the same rectangle.
bool GlDevice::Clear(uint32_t color) {
    if (!IsCreated())
        return false;
    Impl& gl = *Gl;
    gl.UseRect(Current.Viewport, BackBufferHeight());
    float rgba[4];
    UnpackColor(color, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

// The destination is in window pixels from the top left, and null means the whole window. An empty
// or inverted rectangle returns false before anything is bound or swapped.
bool GlDevice::Present(const GfxRect* destination) {
    if (!IsCreated())
        return false;
    Impl& gl = *Gl;
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(gl.Window, &windowWidth, &windowHeight);
    GfxRect target{0, 0, windowWidth, windowHeight};
    if (destination)
        target = *destination;
    if (target.Right <= target.Left || target.Bottom <= target.Top)
        return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor also clips blits, and it holds a rectangle meant for the back buffer rather than
    // the window.
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize =
        target.Right - target.Left == BackBufferWidth() && target.Bottom - target.Top == BackBufferHeight();
    // OpenGL counts the window's rows from the bottom. In a window 600 high, a target from Top 0
    // to Bottom 480 covers y = 120 to 600. Equal sizes are copied texel for texel; a stretched
    // picture is smoothed.
    glBlitFramebuffer(0, 0, BackBufferWidth(), BackBufferHeight(), target.Left, windowHeight - target.Bottom,
                      target.Right, windowHeight - target.Top, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(gl.Window);
    glEnable(GL_SCISSOR_TEST);
    // Clear and Draw bind no framebuffer themselves, so the device's own must be back in place
    // before returning.
    glBindFramebuffer(GL_FRAMEBUFFER, gl.Framebuffer);
    // Draw does not look at the error flags, so an error raised by an earlier draw can also
    // surface here.
    return TakeGlError() == GL_NO_ERROR;
}

// Gives tightly packed RGBA rows from the top down and resizes the vector to fit. The buffer has
// no alpha channel, so OpenGL fills in 255 for each alpha byte.
bool GlDevice::ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
    if (!IsCreated())
        return false;
    width = BackBufferWidth();
    height = BackBufferHeight();
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Gl->Framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    // Turns the rows around: with a height of 480, output row 0 comes from row 479 of what was
    // read.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
    return TakeGlError() == GL_NO_ERROR;
}

// Tests nothing itself: the caller must have a created device, a stream and, for an indexed call,
// an index buffer in Current. The casts also require that these resources were made by this kind
// of device.
bool GlDevice::Draw(const DrawCall& call) {
    Impl& gl = *Gl;
    const GfxState& s = Current;
    const auto* stream = static_cast<const GlVertexBuffer*>(s.Stream);
    gl.UseRect(s.Viewport, BackBufferHeight());
    gl.SendFixed(s);
    gl.SendTransforms(s);
    gl.SendLighting(s);
    gl.SendStage(s);
    gl.SendVertex(s, stream->Format());
    // Set only after all five groups have gone out, because from here on each of them trusts its
    // Sent copy.
    gl.SentAny = true;
    // Without a texture, name 0 is bound. SendVertex has set HasTexture to false in that case, so
    // the shader does not sample it.
    const GLuint texture = s.Texture ? static_cast<const GlTexture*>(s.Texture)->Id : 0;
    if (texture != gl.BoundTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        gl.BoundTexture = texture;
    }
    glBindVertexArray(stream->Vao);
    const GLenum mode = PrimitiveMode(call.Type);
    if (call.Indexed) {
        // The element buffer binding is part of the vertex array, so it must follow
        // glBindVertexArray; the other way round it would be lost.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<const GlIndexBuffer*>(s.Indices)->Id);
        // The start is given in bytes: StartIndex 6 becomes offset 12. BaseVertex is added to each
        // index after it is fetched, so 16-bit indices can reach vertices beyond 65535.
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.Count), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(call.StartIndex) * 2),
                                 call.BaseVertex);
    } else {
        glDrawArrays(mode, static_cast<GLint>(call.StartVertex), static_cast<GLsizei>(call.Count));
    }
    // Leaves no vertex array bound, so that later binding calls cannot alter the one belonging to
    // this stream.
    glBindVertexArray(0);
    return true;
}

} // namespace wx
