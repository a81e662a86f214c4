#pragma once
// Materials: the render-state bundles every drawn thing carries.
//
// A material holds a blend pair, a colour operation and a lighting switch, each a Direct3D number or -1
// for "take the parent's". Records are stored inside level records and mesh sections; old records hold
// OpenGL numbers and are converted when read. The back buffer holds no usable alpha, so every pair that
// reads the destination's alpha is replaced, on reading and on copying, by the pair that looks the same
// on an opaque back buffer.
//
// The level owns one TMaterialMan: six fixed materials (the level's base material, the parents of the
// water materials, the materials of spline objects, figures and layers) and a list of further materials
// that its objects create while they load. Objects keep plain pointers to their materials, which live as
// long as the level.

#include "core/mass_file_stream.h"
#include "media/mdx.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace wx {

struct TBlender {
    int32_t SrcBlend;
    int32_t DestBlend;
    std::string_view Name;
};

constexpr int32_t BlenderCount = 18;
// The named blend modes the editor offers, by index as levels store them.
extern const std::array<TBlender, BlenderCount> Blenders;

constexpr int32_t DestAlphaPairCount = 6;
// A material whose pair is row i of the first table gets row i of the second.
extern const std::array<TBlender, DestAlphaPairCount> DestAlphaBlenders;
extern const std::array<TBlender, DestAlphaPairCount> DestAlphaReplacements;

// The tag byte of a record whose numbers are Direct3D numbers; any other tag marks OpenGL numbers.
constexpr uint8_t MaterialDirect3DTag = 0xDE;
constexpr int32_t MaterialReservedBytes = 7;
// Four Int32, the tag and the reserved bytes.
constexpr int32_t MaterialRecordSize = 24;
// The value of a field that takes the parent's.
constexpr int32_t MaterialInherit = -1;

class TMaterial final : public TDrawMaterial {
public:
    TMaterial();

    // The defaults, and no parent.
    void SetDefaults();
    // Reads one material record; the caller looks at the stream's failure flag.
    void LoadFromStream(TMassFileStream& stream);
    void SetBlendPair(int32_t src, int32_t dest);
    // Copies parent, blend pair, colour operation and lighting; nullptr changes nothing.
    void Assign(const TMaterial* source);
    // Copies the blend pair, colour operation and lighting as they are, keeping the own parent.
    void AssignStates(const TMaterial& source);
    // Lit means the value 1: the own lighting, or the parent's when the own is -1; -1 without a parent is lit.
    bool IsLit() const override;
    // Sets the material's states on the renderer MDX.
    void Apply() override;
    // The same on the given renderer. An unchanged state costs no device call.
    void ApplyTo(TMDX& mdx) const;
    // Replaces the pairs that read the destination's alpha.
    void FixDestAlpha();

    // Not owned.
    const TMaterial* Parent = nullptr;
    int32_t SrcBlend = static_cast<int32_t>(GfxBlend::SrcAlpha);
    int32_t DestBlend = static_cast<int32_t>(GfxBlend::InvSrcAlpha);
    int32_t ColorOp = static_cast<int32_t>(GfxTextureOp::Modulate);
    // 1 lit, 0 unlit.
    int32_t Lighting = 1;
};

constexpr int32_t FixedMaterialCount = 6;
// The slots the records of the fixed-materials block fill, in the order the block stores them.
constexpr std::array<int32_t, FixedMaterialCount> FixedMaterialLoadOrder{0, 1, 4, 5, 2, 3};
// The list of further materials grows by this many entries at a time.
constexpr int32_t MaterialListGrowth = 512;

class TMaterialMan {
public:
    TMaterialMan();
    // Frees the list's materials from the last to the first, then the fixed materials.
    ~TMaterialMan();
    TMaterialMan(const TMaterialMan&) = delete;
    TMaterialMan& operator=(const TMaterialMan&) = delete;

    // A new default material, owned by the manager.
    TMaterial* NewMaterial();
    // A new default material with the parent set.
    TMaterial* NewChildMaterial(const TMaterial* parent);
    // Reads the fixed-materials block (Int32 count, then the records), then makes slots 2 and 3 unlit
    // again. Records beyond the sixth are skipped unread, so what follows the block is read in step.
    void LoadFixed(TMassFileStream& stream);

    int32_t Count() const { return static_cast<int32_t>(Materials.size()); }
    int32_t Capacity() const { return static_cast<int32_t>(Materials.capacity()); }
    // nullptr out of range.
    TMaterial* Item(int32_t index) const;

    // 0 the level's base material; 1, 2 and 3 the parents of water materials (2 and 3 unlit); 4 spline
    // objects; 5 figures. Slots 1, 4 and 5 also serve the layers.
    std::array<TMaterial, FixedMaterialCount> FixedMaterials;

private:
    void MakeWaterSlotsUnlit();

    std::vector<std::unique_ptr<TMaterial>> Materials;
};

} // namespace wx
