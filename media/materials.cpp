// Materials, the named blend modes and the level's material manager.

#include "media/materials.h"

#include "core/trace.h"

#include <algorithm>
#include <limits>

namespace wx {

// Levels store the index of a row, so the rows must keep their places: moving one changes the look
// of every level that uses it. Some pairs stand here twice under different names, such as (2, 2)
// at index 2 and index 8, so a pair alone does not lead back to one name.
const std::array<TBlender, BlenderCount> Blenders{{
    {5, 6, "Normal"},
    {5, 2, "Additive 1"},
    {2, 2, "Additive Strong"},
    {5, 4, "Additive 2"},
    {5, 5, "Additive 3"},
    {2, 4, "Additive 4"},
    {2, 6, "Additive 5"},
    {10, 2, "Additive 6"},
    {2, 2, "Additive 7"},
    {9, 2, "Blend 'Dream'"},
    {6, 4, "Blend 1"},
    {10, 4, "Blend 2"},
    {10, 5, "Blend 3"},
    {10, 6, "Blend 4"},
    {10, 1, "Blend 5"},
    {6, 3, "Blend 6"},
    {6, 6, "Blend 7"},
    {6, 2, "Blend 8"},
}};

// Older levels were made with modes that read the destination's alpha; with an opaque back buffer that
// alpha is always 1, so each pair becomes the one that gives the same picture.
const std::array<TBlender, DestAlphaPairCount> DestAlphaBlenders{{
    {5, 7, "Additive 1"},
    {2, 7, "Additive Strong"},
    {10, 7, "Additive 6"},
    {7, 7, "Additive 7"},
    {10, 8, "Blend 5"},
    {6, 7, "Blend 8"},
}};

// FixDestAlpha matches by row and ignores the names, so a change to one table needs the same
// change in the other. With a destination alpha of 1, factor 7 (that alpha) becomes 2 (one), and
// factor 8 (one minus it, so 0) becomes 1 (zero).
const std::array<TBlender, DestAlphaPairCount> DestAlphaReplacements{{
    {5, 2, "Additive 1"},
    {2, 2, "Additive Strong"},
    {10, 2, "Additive 6"},
    {2, 2, "Additive 7"},
    {10, 1, "Blend 5"},
    {6, 2, "Blend 8"},
}};

namespace {

constexpr int32_t DefaultSrcBlend = static_cast<int32_t>(GfxBlend::SrcAlpha);
constexpr int32_t DefaultDestBlend = static_cast<int32_t>(GfxBlend::InvSrcAlpha);
constexpr int32_t DefaultColorOp = static_cast<int32_t>(GfxTextureOp::Modulate);

bool ReadsDestAlpha(int32_t factor) {
    Trace(TraceMaterials + 0);
    return factor == static_cast<int32_t>(GfxBlend::DestAlpha) ||
           factor == static_cast<int32_t>(GfxBlend::InvDestAlpha);
}

// OpenGL blend factors of old records; a negative factor means "inherit" and stays.
int32_t ConvertOpenGlBlend(int32_t factor) {
    Trace(TraceMaterials + 1);
    if (factor < 0) {
        return factor;
    }
    switch (factor) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 768:
        return 3;
    case 769:
        return 4;
    case 770:
        return 5;
    case 771:
        return 6;
    case 772:
        return 7;
    case 773:
        return 8;
    case 774:
        return 9;
    case 775:
        return 10;
    case 776:
        return 11;
    // Unlisted factors end as 2, like OpenGL's 1. Direct3D numbers would mostly land here as well,
    // so a record may be converted only once: a 5 would come back as 2.
    default:
        return 2;
    }
}

// OpenGL texture-environment modes of old records. Inheritance did not exist for them: -1 is modulate too.
int32_t ConvertOpenGlColorOp(int32_t mode) {
    Trace(TraceMaterials + 2);
    switch (mode) {
    case 8448:
        return 4;
    case 260:
        return 7;
    case 3042:
        return 10;
    case 8449:
        return 5;
    case 7681:
        return 6;
    default:
        return 4;
    }
}

} // namespace

// ---- TMaterial ----

TMaterial::TMaterial() {
    Trace(TraceMaterials + 3);
}

void TMaterial::SetDefaults() {
    Trace(TraceMaterials + 4);
    Parent = nullptr;
    SrcBlend = DefaultSrcBlend;
    DestBlend = DefaultDestBlend;
    ColorOp = DefaultColorOp;
    Lighting = 1;
}

// The tag follows the four integers, so they are stored raw and converted in place once the tag is
// known. Lighting is left alone in both kinds of record, and the parent is not part of a record,
// so it keeps its value.
void TMaterial::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceMaterials + 5);
    stream.ReadInteger(SrcBlend);
    stream.ReadInteger(DestBlend);
    stream.ReadInteger(ColorOp);
    stream.ReadInteger(Lighting);
    const uint8_t tag = stream.ReadByteValue();
    if (tag != MaterialDirect3DTag) {
        SrcBlend = ConvertOpenGlBlend(SrcBlend);
        DestBlend = ConvertOpenGlBlend(DestBlend);
        ColorOp = ConvertOpenGlColorOp(ColorOp);
    }
    // Read rather than skipped, so that a record cut inside its reserved bytes fails the stream too.
    std::array<uint8_t, MaterialReservedBytes> reserved{};
    stream.Read(reserved.data(), MaterialReservedBytes);
    // Has to follow the conversion, which can itself yield 7 or 8: an old pair (770, 772) becomes
    // (5, 7) and leaves here as (5, 2).
    FixDestAlpha();
}

// Stores both factors as given, -1 included. A pair that reads the destination's alpha stays until
// FixDestAlpha is called.
void TMaterial::SetBlendPair(int32_t src, int32_t dest) {
    Trace(TraceMaterials + 6);
    SrcBlend = src;
    DestBlend = dest;
}

void TMaterial::Assign(const TMaterial* source) {
    Trace(TraceMaterials + 7);
    if (source == nullptr) {
        return;
    }
    Parent = source->Parent;
    AssignStates(*source);
    // The source may hold a pair set through SetBlendPair, which does no replacement, so the copy
    // is put right here. The source itself stays unchanged.
    FixDestAlpha();
}

void TMaterial::AssignStates(const TMaterial& source) {
    Trace(TraceMaterials + 8);
    SrcBlend = source.SrcBlend;
    DestBlend = source.DestBlend;
    ColorOp = source.ColorOp;
    Lighting = source.Lighting;
}

bool TMaterial::IsLit() const {
    Trace(TraceMaterials + 9);
    if (Lighting == MaterialInherit) {
        // A parent whose own Lighting is -1 counts as unlit here, whatever stands above it.
        // ApplyTo decides the same way; keep the two in step, or the answer given here and the
        // state sent to the renderer would differ.
        return Parent == nullptr || Parent->Lighting == 1;
    }
    return Lighting == 1;
}

void TMaterial::Apply() {
    Trace(TraceMaterials + 10);
    ApplyTo(MDX);
}

void TMaterial::ApplyTo(TMDX& mdx) const {
    Trace(TraceMaterials + 11);
    int32_t colorOp = ColorOp;
    int32_t src = SrcBlend;
    int32_t dest = DestBlend;
    bool lit = Lighting == 1;
    // The pair is inherited as a whole: with an own pair of (5, -1) and a parent's (2, 2) the
    // result is (2, 2), not (5, 2).
    const bool pairInherited = src == MaterialInherit || dest == MaterialInherit;
    // One level of inheritance: the parent's own values count as they are, even its -1.
    if (Parent != nullptr) {
        if (colorOp == MaterialInherit) {
            colorOp = Parent->ColorOp;
        }
        if (pairInherited) {
            src = Parent->SrcBlend;
            dest = Parent->DestBlend;
        }
        if (Lighting == MaterialInherit) {
            lit = Parent->Lighting == 1;
        }
    } else {
        // With no parent to ask, each -1 is replaced by the default, since it is a marker and not
        // a value the renderer can use.
        if (colorOp == MaterialInherit) {
            colorOp = DefaultColorOp;
        }
        if (pairInherited) {
            src = DefaultSrcBlend;
            dest = DefaultDestBlend;
        }
        if (Lighting == MaterialInherit) {
            lit = true;
        }
    }
    mdx.SetColorOp(static_cast<GfxTextureOp>(colorOp));
    mdx.SetBlend(static_cast<GfxBlend>(src), static_cast<GfxBlend>(dest));
    mdx.SetLighting(lit);
}

// Looks for the whole pair first and then treats what is left factor by factor, so afterwards
// neither factor reads the destination's alpha. A -1 matches nothing here and survives as the mark
// of inheritance.
void TMaterial::FixDestAlpha() {
    Trace(TraceMaterials + 12);
    for (int32_t i = 0; i < DestAlphaPairCount; i++) {
        const TBlender& found = DestAlphaBlenders[static_cast<size_t>(i)];
        if (SrcBlend == found.SrcBlend && DestBlend == found.DestBlend) {
            const TBlender& replacement = DestAlphaReplacements[static_cast<size_t>(i)];
            SrcBlend = replacement.SrcBlend;
            DestBlend = replacement.DestBlend;
            break;
        }
    }
    // Catches pairs outside the table: (7, 2) becomes (5, 2) and (5, 8) becomes (5, 5). The
    // destination falls back to source alpha, not to its usual default.
    if (ReadsDestAlpha(SrcBlend)) {
        SrcBlend = DefaultSrcBlend;
    }
    if (ReadsDestAlpha(DestBlend)) {
        DestBlend = static_cast<int32_t>(GfxBlend::SrcAlpha);
    }
}

// ---- TMaterialMan ----

TMaterialMan::TMaterialMan() {
    Trace(TraceMaterials + 13);
    MakeWaterSlotsUnlit();
}

TMaterialMan::~TMaterialMan() {
    Trace(TraceMaterials + 14);
    // A vector does not promise the order in which it destroys its elements, so the list is
    // emptied by hand. The fixed materials are a member and go after this body.
    while (!Materials.empty()) {
        Materials.pop_back();
    }
}

TMaterial* TMaterialMan::NewMaterial() {
    Trace(TraceMaterials + 15);
    // Capacity goes from 0 to 512 to 1024 and so on. Growing moves only the owning pointers, so
    // material addresses already handed out stay valid.
    if (Materials.size() == Materials.capacity()) {
        Materials.reserve(Materials.capacity() + static_cast<size_t>(MaterialListGrowth));
    }
    Materials.push_back(std::make_unique<TMaterial>());
    return Materials.back().get();
}

// The child starts with the ordinary defaults, not with -1, so it takes nothing from the parent
// until the caller sets a field to MaterialInherit. The parent is not owned and must outlive its
// use by the child.
TMaterial* TMaterialMan::NewChildMaterial(const TMaterial* parent) {
    Trace(TraceMaterials + 16);
    TMaterial* material = NewMaterial();
    material->Parent = parent;
    return material;
}

void TMaterialMan::LoadFixed(TMassFileStream& stream) {
    Trace(TraceMaterials + 17);
    const int32_t count = stream.ReadIntegerValue();
    // A negative count reads nothing. With fewer than six records the remaining slots keep their
    // values: a count of 2 fills slots 0 and 1, and the fifth record goes to slot 2.
    const int32_t read = std::clamp(count, 0, FixedMaterialCount);
    for (int32_t i = 0; i < read; i++) {
        const int32_t slot = FixedMaterialLoadOrder[static_cast<size_t>(i)];
        FixedMaterials[static_cast<size_t>(slot)].LoadFromStream(stream);
    }
    // A block of more than six records is stepped over whole; stopping after the sixth would read the
    // remaining records as the level file's next section.
    if (count > FixedMaterialCount) {
        // A count of 8 skips 2 x 24 = 48 bytes. The product is formed in 64 bits because a large
        // count, such as 100 million, would overflow 32 bits; the result is then capped to what
        // Skip takes.
        const int64_t rest = static_cast<int64_t>(count - FixedMaterialCount) * MaterialRecordSize;
        stream.Skip(static_cast<int32_t>(std::min<int64_t>(rest, std::numeric_limits<int32_t>::max())));
    }
    // The records carry a Lighting value of their own and may just have overwritten slots 2 and 3.
    MakeWaterSlotsUnlit();
}

TMaterial* TMaterialMan::Item(int32_t index) const {
    Trace(TraceMaterials + 18);
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return Materials[static_cast<size_t>(index)].get();
}

// Children with Lighting -1 become unlit through these two parents; a child with its own value is
// not affected.
void TMaterialMan::MakeWaterSlotsUnlit() {
    Trace(TraceMaterials + 19);
    FixedMaterials[2].Lighting = 0;
    FixedMaterials[3].Lighting = 0;
}

} // namespace wx
