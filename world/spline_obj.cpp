/*
 * Keeps a level object's shape: four splines in a ring, into which the object's meshes are bent,
 * with strips built along the resulting outline. Reading a record, setting a texture or an object
 * file, and permanent edits all end in Deform, which starts from the undeformed source vertices
 * and then rebuilds what depends on the outline. A spline animation takes a lighter path that
 * bends the meshes into a borrowed ring and leaves the object's own splines alone. Drawing puts
 * emitters before and after the body, and partners such as emitters, wind and animations are
 * linked by plain pointers that both sides must clear.
 */
#include "world/spline_obj.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <cmath>

namespace wx {
namespace {

// The level without matches, players or parallax that objects without a host see.
class TNoSplineObjHost final : public TSplineObjHost {};
TNoSplineObjHost NoHost;

// Smallest bytes one counted item can take in a record, so that a count can be checked against the data
// left before anything is made for it.
constexpr int32_t MinMeshBytes = 24;     // header up to an empty path, then a section count
constexpr int32_t MinSideWalkBytes = 36; // path, three floats, point count, flip, reserved, sections, reserved

// Never negative, even if the position lies past the end, so a count compared with it cannot slip
// through on a negative limit.
int32_t BytesLeft(const TMassFileStream& stream) {
    return std::max(0, stream.Size() - stream.Position());
}

// Reserved bytes are skipped, not read, so a record cut short inside them is caught here.
bool SkipReserved(TMassFileStream& stream, int32_t count) {
    // On a short record the stream is moved to its end and the result is false; nothing here marks
    // the stream as failed, so callers must test the result as well as Failed().
    if (BytesLeft(stream) < count) {
        stream.Skip(BytesLeft(stream));
        return false;
    }
    stream.Skip(count);
    return true;
}

// The rectangle grows from the first vertex, not from zero; otherwise a mesh lying away from the
// origin would get bounds stretched to include it. A mesh without source vertices gives an
// all-zero rectangle.
TMyRect SourceVertexBounds(const TMesh& mesh) {
    TMyRect rect{};
    if (mesh.SourceVertices.empty()) {
        return rect;
    }
    rect = {mesh.SourceVertices.front().X, mesh.SourceVertices.front().Y, mesh.SourceVertices.front().X,
            mesh.SourceVertices.front().Y};
    for (const TMyPoint& p : mesh.SourceVertices) {
        rect.Left = std::min(rect.Left, p.X);
        rect.Top = std::min(rect.Top, p.Y);
        rect.Right = std::max(rect.Right, p.X);
        rect.Bottom = std::max(rect.Bottom, p.Y);
    }
    return rect;
}

// The inner points are offsets from their own end, each a third of the way along the side, which
// makes the cubic a straight line with even spacing. From x 0 to 90 the offsets are 30 and -30, so
// the control points sit at 30 and 60.
void SetStraightSide(TSpline& spline, float x0, float y0, float x1, float y1) {
    const float hx = (x1 - x0) / 3.0f;
    const float hy = (y1 - y0) / 3.0f;
    spline.SetPoints({x0, y0}, {hx, hy}, {-hx, -hy}, {x1, y1});
}

// Copies of the texture at the detail levels the strips and objects are allowed to use.
int32_t SideWalkLevel(int32_t k) {
    return k <= 5 ? 4 : 8;
}
// Rounds a wanted detail k of 0 to 8 to one of five levels: 0 and 1 stay as they are, 2 and 3 give
// 2, 4 and 5 give 4, and 6 to 8 give 8.
int32_t ObjectLevel(int32_t k) {
    if (k <= 1) {
        return k;
    }
    if (k <= 3) {
        return 2;
    }
    return k <= 5 ? 4 : 8;
}

// SetTexture may have put a reduced copy on the mesh; this goes back from that copy to the texture
// it was made from.
void RestoreBaseTexture(TMesh& mesh) {
    if (mesh.Texture != nullptr) {
        mesh.SetTexture(mesh.Texture->GetBase());
    }
}

TMesh* FirstMesh(const TMultiMesh* meshes) {
    return meshes != nullptr ? meshes->Item(0) : nullptr;
}

} // namespace

// A rectangle 100 wide and 200 high, walked top, right, bottom, left, so that each side starts
// where the one before it ended and the last returns to (0, 0). The same order is assumed wherever
// a ring of four is passed on.
void CreateDefaultSplines(std::span<TSpline, 4> splines) {
    InitSplineRecord(splines[0], 0.0f, 0.0f, 33.33f, 0.0f, 100.0f, 0.0f, -33.33f, 0.0f);
    InitSplineRecord(splines[1], 100.0f, 0.0f, 0.0f, 66.67f, 100.0f, 200.0f, 0.0f, -66.67f);
    InitSplineRecord(splines[2], 100.0f, 200.0f, -33.33f, 0.0f, 0.0f, 200.0f, 33.33f, 0.0f);
    InitSplineRecord(splines[3], 0.0f, 200.0f, 0.0f, -66.67f, 0.0f, 0.0f, 0.0f, 66.67f);
    const std::array<TSpline*, 4> ring{&splines[0], &splines[1], &splines[2], &splines[3]};
    LinkSplineRing(ring);
}

// The hooks are global, and each constructor sets them again. That is harmless because the
// functions capture nothing and are the same each time.
void InstallSplineObjFrameAnimHooks() {
    // The animation has already recorded the object when these run; they only make the object's side
    // agree, so they never call back into the animation.
    FrmAnimObjectHooks.Link = [](TSplineObj* object, TFrmAnim* animation) { object->FrameAnim = animation; };
    // The object may have moved on to another animation already, so its pointer is cleared only
    // while it still names this one. The first mesh is checked separately because Draw copies the
    // object's pointer into it.
    FrmAnimObjectHooks.Unlink = [](TSplineObj* object, TFrmAnim* animation) {
        if (object->FrameAnim == animation) {
            object->FrameAnim = nullptr;
        }
        TMesh* first = FirstMesh(object->Meshes.get());
        if (first != nullptr && first->FrameAnim == animation) {
            first->FrameAnim = nullptr;
        }
    };
    FrmAnimObjectHooks.Shows = [](const TSplineObj* object, const TFrmAnim* animation) {
        return object->FrameAnim == animation;
    };
    FrmAnimObjectHooks.RestartEmitters = [](TSplineObj* object) {
        for (TSplineObjEmitter* emitter : object->Emitters) {
            if (emitter->RestartOnPlay()) {
                emitter->RestartEmission();
            }
        }
    };
    // An object without its mesh container reports (0, 0) instead of being dereferenced.
    FrmAnimObjectHooks.Origin = [](const TSplineObj* object) {
        return object->Meshes != nullptr ? object->Meshes->GetOrigin() : TMyPoint{};
    };
}

// ---- Construction and links ----

TSplineObj::TSplineObj(TLevelMedia* level, TSplineObjHost* host)
    : Level(level), Host(host), Meshes(std::make_unique<TMultiMesh>(this, level)) {
    // The mesh container starts without a mesh being added here; BuildShape or AddMesh supplies
    // mesh 0 later. The default ring is not stored as base splines, so there is nothing to restore
    // until StoreBaseSplines runs.
    Trace(TraceSplineObj + 1);
    InstallSplineObjFrameAnimHooks();
    CreateDefaultSplines(Splines);
}

// Destroying is set first so that a Deform or ApplyAnimShape triggered by a partner during
// teardown returns at once. Each partner is then told to drop its pointer, and the meshes go last
// because the unlink hook still looks at mesh 0.
TSplineObj::~TSplineObj() {
    Trace(TraceSplineObj + 2);
    Destroying = true;
    ClearSideWalks();
    if (SplineAnim != nullptr) {
        SplineAnim->ForgetObject();
        SplineAnim = nullptr;
    }
    ReleaseEmitters();
    UnlinkFrameAnim();
    if (Host != nullptr) {
        Host->DetachFromQuests(this);
    }
    UnlinkWind();
    Meshes.reset();
}

// Drops the pointers without telling the partners, unlike the Unlink methods and ReleaseEmitters.
// After it, the destructor calls none of these partners; Host is kept and is still asked to detach
// the object from quests.
void TSplineObj::ForgetLinks() {
    Trace(TraceSplineObj + 3);
    Wind = nullptr;
    FrameAnim = nullptr;
    Boost = nullptr;
    SplineAnim = nullptr;
    Emitters.clear();
}

// Null and an emitter already in the list are ignored, so no emitter is drawn or detached twice.
// The order of adding is the order of drawing within a pass.
void TSplineObj::AddEmitter(TSplineObjEmitter* emitter) {
    Trace(TraceSplineObj + 4);
    if (emitter != nullptr && std::find(Emitters.begin(), Emitters.end(), emitter) == Emitters.end()) {
        Emitters.push_back(emitter);
    }
}

// The emitter leaves the list before it is told, so a call back into this method finds nothing
// more to erase. It is told even if it was not in the list.
void TSplineObj::RemoveEmitter(TSplineObjEmitter* emitter) {
    Trace(TraceSplineObj + 5);
    if (emitter == nullptr) {
        return;
    }
    Emitters.erase(std::remove(Emitters.begin(), Emitters.end(), emitter), Emitters.end());
    emitter->DetachObject();
}

void TSplineObj::ReleaseEmitters() {
    Trace(TraceSplineObj + 6);
    // The list goes first: an emitter that detaches may ask to be removed again.
    const std::vector<TSplineObjEmitter*> released = std::move(Emitters);
    // A moved-from vector is valid but its contents are unspecified; the clear guarantees that the
    // emitters see an empty list while they detach.
    Emitters.clear();
    for (TSplineObjEmitter* emitter : released) {
        emitter->DetachObject();
    }
}

// Passing null only clears this object's pointer and does not tell the animation linked before;
// UnlinkFrameAnim does both sides.
void TSplineObj::LinkFrameAnim(TFrmAnim* animation) {
    Trace(TraceSplineObj + 7);
    FrameAnim = animation;
    if (animation != nullptr) {
        animation->LinkObject(this);
    }
}

// The pointer is cleared before the animation is told, so a nested call finds nothing to unlink.
// An animation that has since been given to another object is left alone.
void TSplineObj::UnlinkFrameAnim() {
    Trace(TraceSplineObj + 8);
    TFrmAnim* animation = FrameAnim;
    FrameAnim = nullptr;
    if (animation != nullptr && animation->SplineObject == this) {
        animation->UnlinkObject();
    }
}

void TSplineObj::LinkWind(TSplineObjWind* wind) {
    Trace(TraceSplineObj + 9);
    Wind = wind;
    if (wind != nullptr) {
        wind->LinkObject(this);
    }
}

void TSplineObj::UnlinkWind() {
    Trace(TraceSplineObj + 10);
    TSplineObjWind* wind = Wind;
    Wind = nullptr;
    if (wind != nullptr) {
        wind->UnlinkObject();
    }
}

// A silent call, or one that changes nothing, leaves the emitters running as they are. On a real
// change each emitter decides for itself whether showing or hiding restarts it, and during those
// restarts Visible still holds the old value.
void TSplineObj::SetVisible(bool visible, bool silent) {
    Trace(TraceSplineObj + 11);
    if (!silent && visible != Visible) {
        for (TSplineObjEmitter* emitter : Emitters) {
            if (visible ? emitter->RestartWhenShown() : emitter->RestartWhenHidden()) {
                emitter->Restart(0);
            }
        }
    }
    Visible = visible;
}

// ---- Shape ----

std::array<TSpline*, 4> TSplineObj::CurrentRing() {
    return {&Splines[0], &Splines[1], &Splines[2], &Splines[3]};
}

void TSplineObj::SetMode(bool textureMode) {
    // The strips belong to the object too: in object mode their stored colours are taken whatever their
    // vertex count, so that a strip's colour pairs survive until the strip is built.
    TextureMode = textureMode;
    // The containers' flag is the inverse of TextureMode. A strip container made later copies it
    // from Meshes, so the two stay in step.
    Meshes->ObjectMode = !textureMode;
    for (TSideWalk& sideWalk : SideWalks) {
        if (sideWalk.Meshes != nullptr) {
            sideWalk.Meshes->ObjectMode = !textureMode;
        }
    }
}

bool TSplineObj::HasBaseSplines() const {
    return std::all_of(BaseSplines.begin(), BaseSplines.end(), [](const auto& spline) { return spline != nullptr; });
}

// The mode must be set before BuildShape, which picks its source by it. BuildShape also makes sure
// mesh 0 exists, and the outline is reversed before Deform so that the strips built there follow
// the reversed direction.
void TSplineObj::SetObjectFile(const std::string& path) {
    Trace(TraceSplineObj + 12);
    ObjectFile = path;
    SetMode(false);
    BuildShape();
    if (ReverseOutline) {
        Meshes->Item(0)->ReverseOutline();
    }
    Deform(true);
}

void TSplineObj::SetTextureMode(int32_t textureIndex) {
    Trace(TraceSplineObj + 13);
    SetMode(true);
    // Only mesh 0 survives in texture mode. Deleting from the end keeps the remaining indexes
    // valid while the count shrinks.
    for (int32_t i = Meshes->Count() - 1; i >= 1; i--) {
        Meshes->DeleteMesh(i);
    }
    if (Meshes->Count() == 0) {
        AddMesh();
    }
    TMesh& mesh = *Meshes->Item(0);
    mesh.SetTextureIndex(textureIndex);
    mesh.TextureShaped = true;
    mesh.OutlineFromTexture(OutlineAlphaThreshold, ReverseOutline);
    BuildShape();
    ComputeUVs();
    Deform(true);
}

// The grid size matters only in texture mode; an object file brings its own geometry. The choice
// between the full grid and the texture-shaped one looks at the mesh's FrameAnim, not at the
// object's.
void TSplineObj::BuildShape() {
    Trace(TraceSplineObj + 14);
    if (Meshes->Count() == 0) {
        AddMesh();
    }
    TMesh& mesh = *Meshes->Item(0);
    if (!TextureMode) {
        mesh.LoadGMS(ObjectFile);
    } else if (mesh.FrameAnim != nullptr) {
        mesh.BuildFullGrid(GridColumns, GridRows);
    } else {
        mesh.BuildGridFromTexture(GridColumns, GridRows);
    }
}

TMesh* TSplineObj::AddMesh() {
    Trace(TraceSplineObj + 15);
    TMesh* mesh = Meshes->AddMesh();
    if (mesh->Material != nullptr && Level != nullptr && Level->Materials != nullptr) {
        mesh->Material->Parent = &Level->Materials->FixedMaterials[SplineObjFixedMaterial];
    }
    const int32_t count = Meshes->Count();
    // Mesh 0 is the master of every mesh added after it, while the material is copied from the
    // mesh just before. With three meshes the new one is index 2, so it copies material 1 and
    // takes mesh 0 as its master.
    if (count > 1) {
        const TMesh* previous = Meshes->Item(count - 2);
        if (mesh->Material != nullptr) {
            mesh->Material->Assign(previous->Material);
        }
        mesh->SetTextureIndex(SplineObjLayerTextureIndex);
        mesh->SetMaster(Meshes->Item(0));
        mesh->ComputeUVs();
    }
    return mesh;
}

// Only the container's current mesh is recomputed, not the whole set.
void TSplineObj::ComputeUVs() {
    Trace(TraceSplineObj + 16);
    if (Meshes->CurrentMesh != nullptr) {
        Meshes->CurrentMesh->ComputeUVs();
    }
}

// The copies are allocated on first use and overwritten afterwards, so pointers to them stay valid
// across later stores.
void TSplineObj::StoreBaseSplines() {
    Trace(TraceSplineObj + 17);
    for (size_t i = 0; i < Splines.size(); i++) {
        if (BaseSplines[i] == nullptr) {
            BaseSplines[i] = std::make_unique<TSpline>();
        }
        BaseSplines[i]->Assign(Splines[i]);
    }
}

// All or nothing: unless all four copies exist, the ring stays as it is. Only the object's splines
// go back; the key frames of an attached animation are not touched.
void TSplineObj::RestoreBaseSplines() {
    Trace(TraceSplineObj + 18);
    if (!HasBaseSplines()) {
        return;
    }
    for (size_t i = 0; i < Splines.size(); i++) {
        Splines[i].Assign(*BaseSplines[i]);
    }
    Deform(true);
}

// Changes the splines only. The caller must store them as base splines and deform if the new ring
// is to last and show.
void TSplineObj::FitSplinesToRect(const TMyRect& rect) {
    Trace(TraceSplineObj + 19);
    SetStraightSide(Splines[0], rect.Left, rect.Top, rect.Right, rect.Top);
    SetStraightSide(Splines[1], rect.Right, rect.Top, rect.Right, rect.Bottom);
    SetStraightSide(Splines[2], rect.Right, rect.Bottom, rect.Left, rect.Bottom);
    SetStraightSide(Splines[3], rect.Left, rect.Bottom, rect.Left, rect.Top);
}

// A zero offset returns before anything happens, including the store of the base splines.
// Otherwise an attached animation gets the same offset, so its key frames keep their place
// relative to the object. With temporary set, the base splines keep the last lasting position for
// RestoreBaseSplines.
void TSplineObj::Translate(bool temporary, bool redeform, float dx, float dy) {
    Trace(TraceSplineObj + 20);
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    const std::array<TSpline*, 4> ring = CurrentRing();
    TranslateSplines(ring, dx, dy);
    if (!temporary) {
        StoreBaseSplines();
    }
    if (SplineAnim != nullptr) {
        SplineAnim->Translate(temporary, dx, dy);
    }
    if (redeform) {
        Deform(true);
    }
}

// Works like Translate: the key frames of an attached animation turn about the same centre by the
// same angle, and a zero angle changes and stores nothing.
void TSplineObj::Rotate(const TMyPoint& centre, bool temporary, bool redeform, float angle) {
    Trace(TraceSplineObj + 21);
    if (angle == 0.0f) {
        return;
    }
    const std::array<TSpline*, 4> ring = CurrentRing();
    RotateSplines(ring, angle, centre.X, centre.Y);
    if (!temporary) {
        StoreBaseSplines();
    }
    if (SplineAnim != nullptr) {
        SplineAnim->Rotate(centre, temporary, angle);
    }
    if (redeform) {
        Deform(true);
    }
}

// Adds the vectors from the two top corners to the origin and measures the sum against the
// downward axis, which is why the X part goes in first. Corners (0, 0) and (100, 0) with origin
// (50, 100) give 0 and 200, an angle of 0. With corners (200, 50) and (200, 150) and origin (100,
// 100) the parts are -200 and 0, a quarter turn of -pi/2.
float TSplineObj::GetRotation() const {
    Trace(TraceSplineObj + 22);
    const TMyPoint origin = Meshes->GetOrigin();
    const TMyPoint& topLeft = Splines[0].P0;
    const TMyPoint& topRight = Splines[1].P0;
    const float y = (origin.X - topLeft.X) + (origin.X - topRight.X);
    const float x = (origin.Y - topLeft.Y) + (origin.Y - topRight.Y);
    return static_cast<float>(DetAtan2(static_cast<double>(y), static_cast<double>(x)));
}

// Source bounds come from the undeformed vertices, so repeated calls do not pile up. The meshes
// must be bent first: cells and lights are rebuilt from the result, and each strip follows the
// first mesh's new outline. Without a mesh 0, or during destruction, nothing happens.
void TSplineObj::Deform(bool withOutline) {
    Trace(TraceSplineObj + 23);
    TMesh* first = Meshes != nullptr ? Meshes->Item(0) : nullptr;
    if (first == nullptr || Destroying) {
        return;
    }
    const TMyRect source = SourceVertexBounds(*first);
    const std::array<TSpline*, 4> ring = CurrentRing();
    Meshes->DeformBySplines(ring, source, GridColumns, GridRows, false, withOutline);
    Meshes->BuildCells(false);
    Meshes->AssignLights(Layer);
    // Each strip is rebuilt with the texture it already has; one without a texture is skipped
    // inside BuildSideWalk.
    for (int32_t i = 0; i < SideWalkCount(); i++) {
        const TMesh* strip = FirstMesh(SideWalks[static_cast<size_t>(i)].Meshes.get());
        BuildSideWalk(strip != nullptr ? strip->Texture : nullptr, i);
    }
    if (Boost != nullptr && Boost->Light() != nullptr) {
        // The flag passed is true only when the host is not loading the level.
        Boost->Light()->FollowBoost(!HostOrDefault().IsLoading());
    }
}

// Bends the meshes into the animation's ring without touching Splines, so a later Deform brings
// back the object's own shape. Cells, lights and side walks are not rebuilt here, which keeps the
// step cheap but means they stay as the last Deform left them.
void TSplineObj::ApplyAnimShape() {
    Trace(TraceSplineObj + 24);
    TMesh* first = Meshes != nullptr ? Meshes->Item(0) : nullptr;
    if (SplineAnim == nullptr || first == nullptr || Destroying) {
        return;
    }
    std::array<TSpline*, 4> shape{};
    // If the animation has no ring to give, or gives an incomplete one, the meshes keep the shape
    // they had.
    if (!SplineAnim->Interpolate(shape) ||
        std::any_of(shape.begin(), shape.end(), [](const TSpline* spline) { return spline == nullptr; })) {
        return;
    }
    // Particles of the emitters follow the outline, so only then is it worth mapping.
    Meshes->DeformBySplines(shape, SourceVertexBounds(*first), GridColumns, GridRows, true, !Emitters.empty());
}

// ---- Side walks ----

TSideWalk* TSplineObj::AddSideWalk() {
    Trace(TraceSplineObj + 25);
    TSideWalk& sideWalk = SideWalks.emplace_back();
    sideWalk.Meshes = std::make_unique<TMultiMesh>(this, Level);
    sideWalk.Meshes->ObjectMode = Meshes->ObjectMode;
    sideWalk.Meshes->AddMesh();
    // CurrentSideWalk points into the list, so it is renewed right after the list has grown.
    SelectSideWalk(SideWalkCount() - 1);
    return CurrentSideWalk;
}

// An index outside the list picks the nearest end: with three side walks, 7 selects 2 and -1
// selects 0. An empty list gives null and -1.
void TSplineObj::SelectSideWalk(int32_t index) {
    Trace(TraceSplineObj + 26);
    if (SideWalks.empty()) {
        CurrentSideWalk = nullptr;
        CurrentSideWalkIndex = -1;
        return;
    }
    CurrentSideWalkIndex = std::clamp(index, 0, SideWalkCount() - 1);
    CurrentSideWalk = &SideWalks[static_cast<size_t>(CurrentSideWalkIndex)];
}

// The index is clamped by the first selection, so one past the end deletes the last side walk. The
// second selection replaces the pointer the erase made stale: deleting 2 of 0 to 2 leaves 1
// selected.
void TSplineObj::DeleteSideWalk(int32_t index) {
    Trace(TraceSplineObj + 27);
    SelectSideWalk(index);
    if (CurrentSideWalk == nullptr) {
        return;
    }
    SideWalks.erase(SideWalks.begin() + CurrentSideWalkIndex);
    SelectSideWalk(index);
}

// Goes through DeleteSideWalk so that the selection ends as null and -1, not as a pointer to a
// deleted entry.
void TSplineObj::ClearSideWalks() {
    Trace(TraceSplineObj + 28);
    for (int32_t i = SideWalkCount() - 1; i >= 0; i--) {
        DeleteSideWalk(i);
    }
}

// Follows the first mesh's current outline, so it has to run again whenever that outline changes.
// A bad index, no texture or no mesh 0 leaves the strip as it was.
void TSplineObj::BuildSideWalk(TMyTexture* texture, int32_t index) {
    Trace(TraceSplineObj + 29);
    const TMesh* first = Meshes->Item(0);
    if (index < 0 || index >= SideWalkCount() || texture == nullptr || first == nullptr) {
        return;
    }
    const std::span<const TMyPoint> points = first->Outline;
    const auto count = static_cast<int32_t>(points.size());
    TSideWalk& sideWalk = SideWalks[static_cast<size_t>(index)];
    if (sideWalk.Meshes == nullptr) {
        sideWalk.Meshes = std::make_unique<TMultiMesh>(this, Level);
        sideWalk.Meshes->ObjectMode = Meshes->ObjectMode;
    }
    if (sideWalk.Meshes->Count() == 0) {
        sideWalk.Meshes->AddMesh();
    }
    TMesh& strip = *sideWalk.Meshes->Item(0);
    // The arrays always match the point count, so the strip builder never reads past them.
    if (sideWalk.PointCount != count || sideWalk.WidthFactors.size() != points.size() ||
        sideWalk.Offsets.size() != points.size()) {
        // Resizing keeps the values already stored and fills only the new points with neutral
        // ones. Going from 4 to 6 points keeps factors 0 to 3 and sets 4 and 5 to 1, with offsets
        // of 0.
        sideWalk.WidthFactors.resize(points.size(), 1.0f);
        sideWalk.Offsets.resize(points.size(), 0.0f);
        sideWalk.PointCount = count;
    }
    // This size means colours stored as one pair per outline point plus one pair more: 12 points
    // make 26. They are expanded before BuildStrip runs on the mesh; any other size is left alone.
    if (count > 0 && strip.Colours.size() == 2 * points.size() + 2) {
        strip.ExpandStripColours();
    }
    strip.BuildStrip(points, sideWalk.Flip != 0, sideWalk.Offsets, sideWalk.WidthFactors, texture, sideWalk.Width,
                     sideWalk.TextureLengthScale, sideWalk.BaseOffset);
    sideWalk.Meshes->BuildCells(false);
    sideWalk.Meshes->AssignLights(Layer);
}

// ---- Drawing and detail ----

const TSplineObjHost& TSplineObj::HostOrDefault() const {
    return Host != nullptr ? *Host : NoHost;
}

// Draws only the emitters of the given pass: Draw asks for 1 before the body and 0 after it.
void TSplineObj::DrawEmitters(int32_t pass, int32_t& particleCounter) {
    const bool overlay = HostOrDefault().InOverlayPass();
    for (TSplineObjEmitter* emitter : Emitters) {
        if (emitter->DrawPass() != pass) {
            continue;
        }
        // A free emitter is due only in the overlay pass. Any other is due only outside it, and
        // only while its own layer equals the object's, so an emitter on another layer is not
        // drawn from here.
        const bool due = emitter->IsFree() ? overlay : !overlay && emitter->SystemLayer() == Layer;
        if (!due) {
            continue;
        }
        if (Level != nullptr && Level->Lights != nullptr) {
            // Lights are chosen again before each emitter, from the object's visible rectangle and
            // layer.
            Level->Lights->EnableForRect(VisibleRect, Layer);
        }
        particleCounter += emitter->Render();
    }
}

// Expects Boost to be set; Draw tests it before the call.
void TSplineObj::DrawBoostBody() {
    TMesh* first = Meshes->Item(0);
    if (first == nullptr) {
        return;
    }
    const TSplineObjHost& level = HostOrDefault();
    if (Boost->Kind() == BoostKindCheckPoint) {
        int32_t next = 0;
        bool finished = false;
        // When the host has no checkpoint state to report, the body keeps its last colour.
        if (level.PlayerCheckpoint(next, finished)) {
            // The checkpoint the player has to take next stands out; the others (and all of them once the
            // laps are done) are faint.
            const uint32_t colour = next == Boost->OrderNumber() && !finished ? 0xFF505050u : 0x45505050u;
            // The colour is set only when it differs, so an unchanged checkpoint costs no mesh
            // update per draw.
            if (first->MainColour != colour) {
                first->SetColour(colour);
            }
        }
    } else if (Boost->Kind() == BoostKindFlag) {
        const int32_t team = Boost->FlagTeam();
        const int32_t teams = std::min(level.TeamCount(), MatchTeamSlots);
        // A team outside the table (no team: -1) shows the colour after the first team's.
        const int32_t colourIndex = team >= 0 && team < teams
                                        ? level.TeamColourIndex(team)
                                        : WrapInt(0, TeamColourCount - 1, level.TeamColourIndex(0) + 1);
        // A carried flag tints the body with the team colour. Otherwise the body shows the texture
        // for that colour index, if the library is loaded and the index is inside the table.
        if (Boost->CarriesFlag()) {
            first->SetColour(level.TeamColour(colourIndex));
        } else if (TexLib != nullptr && colourIndex >= 0 && colourIndex < TeamColourCount) {
            TMyTexture* texture = TexLib->UITextures[static_cast<size_t>(FlagBaseTextureSlot + colourIndex)];
            // Texture, zoom and layer depth together decide the detail copy, so the texture is
            // chosen again only when one of them changes. SetTexture puts the base texture on the
            // mesh first, and UpdateTextureLOD then swaps in the copy that fits.
            const TTextureLODKey key{texture, level.LevelZoom(), level.LayerDepth(Layer)};
            if (key != FlagBaseLOD) {
                FlagBaseLOD = key;
                first->SetTexture(texture);
                UpdateTextureLOD();
            }
        }
    }
}

// Emitters are drawn even while the object is hidden; Visible governs only the meshes, the side
// walks and the boost body.
void TSplineObj::Draw(int32_t& triangleCounter, int32_t& particleCounter) {
    Trace(TraceSplineObj + 30);
    DrawEmitters(1, particleCounter);
    TMesh* first = Meshes->Item(0);
    // The animation is looked up by name on drawing, and again on each later draw until mesh 0 has
    // one with frames. Playing starts only after the link and a reset.
    if (!FrameAnimName.empty() && first != nullptr &&
        (first->FrameAnim == nullptr || first->FrameAnim->Frames.empty()) && Level != nullptr &&
        Level->FrameAnims != nullptr) {
        TFrmAnim* animation = Level->FrameAnims->GetAnim(FrameAnimName, FrmAnimKeySplineObject);
        LinkFrameAnim(animation);
        if (animation != nullptr) {
            first->SetFrameAnim(animation);
            animation->Reset();
            animation->Play(0, 1, nullptr);
        }
    }
    if (Boost != nullptr && Visible) {
        DrawBoostBody();
    }
    if (Visible) {
        if (first != nullptr) {
            // The link hooks change only the object's pointer; this copy before each drawing is
            // what carries the change over to the mesh.
            first->FrameAnim = FrameAnim;
        }
        Meshes->Draw(triangleCounter);
        DrawSideWalks(triangleCounter);
    }
    DrawEmitters(0, particleCounter);
}

void TSplineObj::DrawSideWalks(int32_t& triangleCounter) {
    Trace(TraceSplineObj + 31);
    for (TSideWalk& sideWalk : SideWalks) {
        if (sideWalk.Meshes != nullptr) {
            sideWalk.Meshes->Draw(triangleCounter);
        }
    }
}

// Picks a texture copy to suit the size on screen. Base textures come back first, so the sizes
// measured below are theirs and not those of a copy chosen by an earlier call.
void TSplineObj::UpdateTextureLOD() {
    Trace(TraceSplineObj + 32);
    const TSplineObjHost& level = HostOrDefault();
    const float zoom = level.LevelZoom() * 0.46f;
    const float depth = level.LayerDepth(Layer);
    for (const auto& mesh : Meshes->Meshes) {
        RestoreBaseTexture(*mesh);
    }
    for (TSideWalk& sideWalk : SideWalks) {
        if (sideWalk.Meshes != nullptr) {
            for (const auto& mesh : sideWalk.Meshes->Meshes) {
                RestoreBaseTexture(*mesh);
            }
        }
    }
    for (int32_t i = 0; i < SideWalkCount(); i++) {
        TMesh* strip = FirstMesh(SideWalks[static_cast<size_t>(i)].Meshes.get());
        if (strip == nullptr || strip->Texture == nullptr || strip->Texture->UsedHeight <= 0) {
            continue;
        }
        const float width = std::fabs(SideWalks[static_cast<size_t>(i)].Width);
        const float height = static_cast<float>(strip->Texture->UsedHeight);
        // Strip width against texture height sets the detail. At zoom 1 and depth 1, a width of 32
        // on a height of 64 gives 0.5 * 0.46 * 2 * 8 = 3.68, so k is 4 and the level 4. A width of
        // 64 gives 7.36, so k is 7 and the level 8. The absolute value is used because Width
        // carries a sign.
        const int32_t k = std::clamp(RoundInt(static_cast<double>(width / height * zoom * 2.0f * depth * 8.0f)), 4, 8);
        strip->SetTexture(strip->Texture->GetLOD(SideWalkLevel(k)));
        // BuildStrip takes the texture as an input, so a new copy requires the strip to be
        // rebuilt.
        BuildSideWalk(strip->Texture, i);
    }
    TMesh* first = Meshes->Item(0);
    if (TextureMode) {
        if (first != nullptr && first->Texture != nullptr && first->Texture->UsedWidth > 0 &&
            first->Texture->UsedHeight > 0) {
            const TMyRect& bounds = Meshes->Bounds;
            // The width and height ratios are added, not averaged. Bounds of 100 by 100 on a 200
            // by 200 texture give 1, times 0.46 at zoom 1 and depth 1; 8 * 0.46 = 3.68 then asks
            // for level 4. The cap at 1 keeps k within 8.
            const float scale =
                std::min(1.0f, ((bounds.Right - bounds.Left) / static_cast<float>(first->Texture->UsedWidth) +
                                (bounds.Bottom - bounds.Top) / static_cast<float>(first->Texture->UsedHeight)) *
                                   zoom * depth);
            int32_t k = std::clamp(RoundInt(static_cast<double>(8.0f * scale)), 0, 8);
            if (Boost != nullptr) {
                // An object with a boost never drops below level 4, however small it appears.
                k = std::max(k, 4);
            }
            first->SetTexture(first->Texture->GetLOD(k));
            // The texture has just been swapped, so the coordinates are computed again for the new
            // one.
            ComputeUVs();
        }
        return;
    }
    for (const auto& mesh : Meshes->Meshes) {
        if (mesh->Texture == nullptr) {
            continue;
        }
        // A scale of (nearly) 0 would ask for an infinitely detailed copy.
        for (float* scale : {&mesh->TextureScaleU, &mesh->TextureScaleV}) {
            if (*scale > -0.00001f && *scale <= 0.00001f) {
                *scale = -0.00001f;
            }
        }
        // The larger the texture scale, the less detail is wanted. With both scales at 4, zoom 1
        // and depth 1, the sum 0.5 times 0.46 is 0.23; k rounds from 1.84 to 2, which gives level
        // 2.
        const float s = std::min(1.0f, (std::fabs(1.0f / mesh->TextureScaleU) + std::fabs(1.0f / mesh->TextureScaleV)) *
                                           zoom * depth);
        const int32_t k = std::clamp(RoundInt(static_cast<double>(8.0f * s)), 0, 8);
        mesh->SetTexture(mesh->Texture->GetLOD(ObjectLevel(k)));
    }
}

// Undoes UpdateTextureLOD. Clearing the remembered flag key makes the next draw of a flag base
// choose its texture again, and the strips are rebuilt because their texture has changed.
void TSplineObj::UseBaseTextures() {
    Trace(TraceSplineObj + 33);
    FlagBaseLOD = {};
    for (const auto& mesh : Meshes->Meshes) {
        RestoreBaseTexture(*mesh);
    }
    for (int32_t i = 0; i < SideWalkCount(); i++) {
        TMultiMesh* strips = SideWalks[static_cast<size_t>(i)].Meshes.get();
        if (strips == nullptr) {
            continue;
        }
        for (const auto& mesh : strips->Meshes) {
            RestoreBaseTexture(*mesh);
        }
        const TMesh* strip = strips->Item(0);
        BuildSideWalk(strip != nullptr ? strip->Texture : nullptr, i);
    }
    if (TextureMode) {
        ComputeUVs();
    }
}

// The layer argument is not used; the object goes by its own Layer. The result is triangles and
// particles added together.
int32_t TSplineObj::DrawInLayer(TLayer& layer) {
    static_cast<void>(layer);
    int32_t triangles = 0;
    int32_t particles = 0;
    Draw(triangles, particles);
    return triangles + particles;
}

// ---- Reading ----

bool TSplineObj::LoadFromStream(TMassFileStream& stream) {
    // Fields must be read in exactly this order. On false the object keeps whatever was read so
    // far, so the caller should not treat it as complete.
    Trace(TraceSplineObj + 34);
    for (TSpline& spline : Splines) {
        spline.LoadFromStream(stream);
    }
    if (stream.Failed()) {
        return false;
    }
    // The ring as read becomes the one to restore. A painted object replaces it later with a ring
    // fitted to its outline.
    StoreBaseSplines();
    const int32_t columns = stream.ReadIntegerValue();
    const int32_t rows = stream.ReadIntegerValue();
    // The patch grid is allocated from these; a finer grid than any object uses is a damaged record.
    if (stream.Failed() || columns > SplineObjMaxGrid || rows > SplineObjMaxGrid) {
        return false;
    }
    // The grid fields are set only after both values have passed the check, so a rejected record
    // leaves the old grid.
    GridColumns = columns;
    GridRows = rows;
    stream.ReadString(Name);
    Solid = stream.ReadBoolean();
    const int16_t mode = stream.ReadSmallIntValue();
    ReverseOutline = stream.ReadBoolean();
    if (!SkipReserved(stream, 1) || stream.Failed()) {
        return false;
    }
    // Mode 1 is a single mesh shaped by a texture; any other value is read as a list of meshes
    // with an object file.
    if (mode == 1) {
        int32_t textureIndex = stream.ReadIntegerValue();
        // An index of -1 says that a texture path follows. Without a texture library the path is
        // still read, to keep the stream in step, and the index stays -1.
        if (textureIndex == -1) {
            std::string path;
            stream.ReadString(path);
            textureIndex = TexLib != nullptr ? TexLib->FindTexture(path)->Index : -1;
        }
        OutlineAlphaThreshold = stream.ReadIntegerValue();
        if (stream.Failed()) {
            return false;
        }
        // Must come before ReadSections: it makes sure mesh 0 exists and builds a default shape,
        // which the stored sections then replace.
        SetTextureMode(textureIndex);
        TMesh& mesh = *Meshes->Item(0);
        if (!mesh.ReadSections(stream, false)) {
            return false;
        }
        // What was stored replaces the grid the texture built (or, without the texture, the nothing it built):
        // the bounds that pickups and the collision grid test against are those of the stored vertices, or of
        // the stored outline when no vertices are stored.
        if (mesh.SourceVertices.empty() && mesh.DeformedVertices.empty() && !mesh.Outline.empty()) {
            mesh.UpdateBoundsFromOutline();
        } else {
            mesh.UpdateBounds();
        }
    } else if (!LoadMeshes(stream)) {
        return false;
    }
    if (!LoadSideWalks(stream)) {
        return false;
    }
    CharactersPassThrough = stream.ReadBoolean();
    ParticlesPassThrough = stream.ReadBoolean();
    stream.ReadString(FrameAnimName);
    // The skip is tested first, then the stream itself, so a string or flag cut short just before
    // it is also reported.
    return SkipReserved(stream, SplineObjTrailingReserved) && !stream.Failed();
}

bool TSplineObj::LoadMeshes(TMassFileStream& stream) {
    stream.ReadString(ObjectFile);
    SetMode(false);
    Meshes->Clear();
    const int32_t count = stream.ReadIntegerValue();
    // Tested before any mesh is made, so a damaged count cannot cause a huge allocation. With 100
    // bytes left, at most 4 meshes of 24 bytes are accepted.
    if (stream.Failed() || count < 0 || count > BytesLeft(stream) / MinMeshBytes) {
        return false;
    }
    // All meshes exist before the first header is read, so the material AddMesh copies from the
    // mesh before is still unread and what the record holds is applied afterwards.
    for (int32_t i = 0; i < count; i++) {
        AddMesh();
    }
    for (int32_t i = 0; i < count; i++) {
        TMesh& mesh = *Meshes->Item(i);
        if (!mesh.ReadHeader(stream) || !mesh.ReadSections(stream, false)) {
            return false;
        }
    }
    // A painted object has no file to load; its shape comes from the sections just read. Any other
    // object goes through SetObjectFile, which loads the file into mesh 0 and deforms it.
    if (ObjectFile == PaintedObjectFile) {
        FinishPaintedObject();
    } else {
        SetObjectFile(ObjectFile);
    }
    // Runs last, when the meshes are read and mesh 0 has its final shape, so texture coordinates
    // that depend on a master are computed from finished data.
    for (const auto& mesh : Meshes->Meshes) {
        if (TMesh* master = mesh->Master(); master != nullptr) {
            mesh->SetMaster(master);
            mesh->ComputeUVs();
        }
    }
    return true;
}

// The stored outline becomes the source outline. If vertices or triangles are missing, the inside
// is triangulated from it and refined to the mesh's longest allowed edge; otherwise the stored
// ones are used.
void TSplineObj::FinishPaintedObject() {
    TMesh* first = Meshes->Item(0);
    if (first == nullptr) {
        return;
    }
    first->SourceOutline = first->Outline;
    first->UpdateBoundsFromOutline();
    if (first->SourceVertices.empty() || first->Triangles.empty()) {
        first->Triangulate();
        first->Refine(first->MaxEdgeLength);
    } else {
        first->ResetBaseVertices();
    }
    // The ring is fitted to the outline's own bounds, so the deform maps the shape onto the place
    // where it was painted. This replaces the splines read from the record, and the store makes it
    // the ring to restore.
    FitSplinesToRect(Meshes->Bounds);
    StoreBaseSplines();
    Deform(true);
}

// The first integer tells the two layouts apart: the list marker starts a counted list, and
// anything else is already the texture index of a single side walk.
bool TSplineObj::LoadSideWalks(TMassFileStream& stream) {
    int32_t marker = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    if (marker == SideWalkListMarker) {
        const int32_t count = stream.ReadIntegerValue();
        // With 100 bytes left, at most 2 side walks of 36 bytes are accepted.
        if (stream.Failed() || count < 0 || count > BytesLeft(stream) / MinSideWalkBytes) {
            return false;
        }
        for (int32_t n = 0; n < count; n++) {
            AddSideWalk();
            const int32_t index = SideWalkCount() - 1;
            TSideWalk& sideWalk = SideWalks[static_cast<size_t>(index)];
            TMesh& strip = *sideWalk.Meshes->Item(0);
            std::string path;
            stream.ReadString(path);
            strip.SetTexture(TexLib != nullptr && !path.empty() ? TexLib->GetTexture(path) : nullptr);
            stream.ReadSingle(sideWalk.TextureLengthScale);
            stream.ReadSingle(sideWalk.Width);
            stream.ReadSingle(sideWalk.BaseOffset);
            const int32_t points = stream.ReadIntegerValue();
            // Each point takes two floats of 4 bytes, a width factor and an offset, so 80 bytes
            // left allow no more than 10 points.
            if (stream.Failed() || points < 0 || points > BytesLeft(stream) / 8) {
                return false;
            }
            sideWalk.PointCount = points;
            sideWalk.WidthFactors.assign(static_cast<size_t>(points), 0.0f);
            sideWalk.Offsets.assign(static_cast<size_t>(points), 0.0f);
            for (float& factor : sideWalk.WidthFactors) {
                stream.ReadSingle(factor);
            }
            for (float& offset : sideWalk.Offsets) {
                stream.ReadSingle(offset);
            }
            sideWalk.Flip = stream.ReadByteValue();
            // The sections come before the build, because BuildSideWalk looks at the stored
            // colours to decide whether to expand them.
            if (!SkipReserved(stream, SideWalkReservedAfterFlip) || !strip.ReadSections(stream, false)) {
                return false;
            }
            // If the outline has a different number of points from the record, the two arrays are
            // resized to it here.
            BuildSideWalk(strip.Texture, index);
            if (!SkipReserved(stream, SideWalkReservedAtEnd) || stream.Failed()) {
                return false;
            }
        }
        Layer = stream.ReadIntegerValue();
        return !stream.Failed();
    }
    // Older records hold one side walk whose first value is its texture index.
    AddSideWalk();
    const int32_t index = SideWalkCount() - 1;
    std::string path;
    stream.ReadString(path);
    // A stored path takes precedence over the index read first; an empty one leaves that index in
    // force.
    if (!path.empty()) {
        // Without a registry the path resolves to the default entry, as an unknown path does.
        marker = TexLib != nullptr ? TexLib->FindTexture(path)->Index : 0;
    }
    TSideWalk& sideWalk = SideWalks[static_cast<size_t>(index)];
    stream.ReadSingle(sideWalk.TextureLengthScale);
    stream.ReadSingle(sideWalk.Width);
    stream.ReadSingle(sideWalk.BaseOffset);
    if (stream.Failed()) {
        return false;
    }
    // In this layout the strip is built before its sections are read, and the layer number lies
    // between the two.
    if (marker >= 0) {
        BuildSideWalk(TexLib != nullptr ? TexLib->GetItem(marker) : nullptr, index);
    }
    Layer = stream.ReadIntegerValue();
    if (marker >= 0) {
        if (!sideWalk.Meshes->Item(0)->ReadSections(stream, false)) {
            return false;
        }
    } else {
        // Without a texture there are no sections, just one integer in their place. A -1 there
        // removes the side walk added above; any other value keeps it, without a strip built for
        // it here.
        marker = stream.ReadIntegerValue();
    }
    if (marker == -1) {
        DeleteSideWalk(index);
    }
    return !stream.Failed();
}

} // namespace wx
