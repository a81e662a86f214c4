/*
 * Writes a spline object and supplies ready-made outlines for it. WriteSplineObject puts out the
 * four outline splines and common fields, branches on the mode, then leaves the side walks and the
 * layer to WriteSideWalks before the closing flags. The branches differ in length and content, so
 * the mode and the side-walk form must agree with the fields filled in.
 */
#include "datagen/spline_obj_writer.h"

namespace wx::datagen {
namespace {

void WriteSideWalks(TypedWriter& writer, const SplineObjectRecord& record) {
    if (record.OldSideWalkForm) {
        const OldSideWalkRecord& old = record.OldSideWalk;
        writer.Int32(old.TextureIndex).String(old.TexturePath);
        writer.Single(old.TextureLengthScale).Single(old.Width).Single(old.BaseOffset);
        writer.Int32(record.Layer);
        // Either a path or an index of 0 or more counts as a texture: index -1 with a path writes
        // the sections, index -1 without one writes FollowingIndex.
        if (!old.TexturePath.empty() || old.TextureIndex >= 0) {
            old.Sections.Write(writer);
        } else {
            writer.Int32(old.FollowingIndex);
        }
        // The layer is already out in this form, so the list and its trailing layer must not
        // follow.
        return;
    }
    // The start value sits where the older form has its texture index, which is how the two are
    // told apart.
    writer.Int32(SideWalkListStart).Int32(static_cast<int32_t>(record.SideWalks.size()));
    for (const SideWalkRecord& sideWalk : record.SideWalks) {
        writer.String(sideWalk.TexturePath);
        writer.Single(sideWalk.TextureLengthScale).Single(sideWalk.Width).Single(sideWalk.BaseOffset);
        writer.Int32(static_cast<int32_t>(sideWalk.WidthFactors.size()));
        if (!sideWalk.WidthFactors.empty()) {
            for (float factor : sideWalk.WidthFactors) {
                writer.Single(factor);
            }
            // The width count also governs the offsets. Three widths with the single offset 5
            // store 5, 0, 0, and surplus offsets are dropped.
            for (size_t i = 0; i < sideWalk.WidthFactors.size(); i++) {
                writer.Single(i < sideWalk.Offsets.size() ? sideWalk.Offsets[i] : 0.0f);
            }
        }
        writer.Bool(sideWalk.Flip).Zeros(7);
        sideWalk.Sections.Write(writer);
        writer.Zeros(4);
    }
    writer.Int32(record.Layer);
}

} // namespace

std::array<SplineRecord, 4> DefaultSplineRing() {
    // Each side starts where the previous one ends, closing the ring. The handles are a third of
    // the side: 33.33 of 100 and 66.67 of 200.
    return {SplineSide({0.0f, 0.0f}, {33.33f, 0.0f}, {100.0f, 0.0f}, {-33.33f, 0.0f}),
            SplineSide({100.0f, 0.0f}, {0.0f, 66.67f}, {100.0f, 200.0f}, {0.0f, -66.67f}),
            SplineSide({100.0f, 200.0f}, {-33.33f, 0.0f}, {0.0f, 200.0f}, {33.33f, 0.0f}),
            SplineSide({0.0f, 200.0f}, {0.0f, -66.67f}, {0.0f, 0.0f}, {0.0f, 66.67f})};
}

std::array<SplineRecord, 4> RectSplineRing(float left, float top, float right, float bottom) {
    // The bottom runs right to left and the left side bottom to top, so the ring stays connected.
    return {StraightSpline({left, top}, {right, top}), StraightSpline({right, top}, {right, bottom}),
            StraightSpline({right, bottom}, {left, bottom}), StraightSpline({left, bottom}, {left, top})};
}

void WriteSplineObject(TypedWriter& writer, const SplineObjectRecord& record) {
    for (const SplineRecord& spline : record.Splines) {
        WriteSpline(writer, spline);
    }
    writer.Int32(record.GridColumns).Int32(record.GridRows).String(record.Name);
    writer.Bool(record.Solid).Int16(record.Mode).Bool(record.ReverseOutline).Zeros(1);
    if (record.Mode == SplineObjectTextureMode) {
        writer.Int32(record.TextureIndex);
        // Only -1 brings the path into the file; with any other index a filled TexturePath is
        // ignored.
        if (record.TextureIndex == -1) {
            writer.String(record.TexturePath);
        }
        writer.Int32(record.OutlineAlphaThreshold);
        record.TextureSections.Write(writer);
    } else {
        writer.String(record.ObjectFile).Int32(static_cast<int32_t>(record.Meshes.size()));
        for (const SplineObjectMesh& mesh : record.Meshes) {
            WriteMeshHeader(writer, mesh.Header);
            mesh.Sections.Write(writer);
        }
    }
    WriteSideWalks(writer, record);
    writer.Bool(record.CharactersPassThrough).Bool(record.ParticlesPassThrough).String(record.FrameAnimName);
    writer.Zeros(18);
}

} // namespace wx::datagen
