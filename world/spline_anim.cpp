/*
 * Moves a spline object through key frames by blending the shapes of two frames over a period. The
 * manager owns the animations and passes each step to their Update, which advances Time, picks the
 * next pair of frames when a period ends and tells the object to take its shape; Interpolate
 * computes the blended ring for the current pair. Edits go to Frames, and LoadedFrames keeps the
 * copy that Reset returns to, so a lasting edit has to end in StoreFrames. A change to corner
 * points needs BuildPaths before that copy is made.
 */
#include "world/spline_anim.h"

#include "core/declars.h"
#include "core/trace.h"

#include <algorithm>

namespace wx {

namespace {

// The fixed part of a record: five Int32, three bytes, the name's length, the reserved bytes and the frame
// count.
constexpr int64_t SplineAnimMinimumRecordBytes = 5 * 4 + 3 + 4 + SplineAnimRecordReserved + 4;
// The stored size of one ring of four splines; a frame takes one ring, or two when its paths are
// stored as well.
constexpr int64_t FrameRingBytes = 4 * static_cast<int64_t>(SplineRecordSize);

std::array<TSpline*, 4> RingOf(std::array<TSpline, 4>& splines) {
    return {&splines[0], &splines[1], &splines[2], &splines[3]};
}

void LinkRing(std::array<TSpline, 4>& splines) {
    LinkSplineRing(RingOf(splines));
}

// Copies everything but the links.
void CopySplineValues(TSpline& target, const TSpline& source) {
    target.Assign(source);
    target.Width1 = source.Width1;
    target.Width2 = source.Width2;
}

// Wrapping sums: periods and times come from files and may be anything.
int32_t WrappingAdd(int32_t a, int32_t b) {
    // Signed overflow would be undefined, so the sum is made unsigned: 2147483647 + 1 gives
    // -2147483648. Callers must therefore expect a negative result.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Gives a at t = 0 and b at t = 1; t is not clamped here.
float Blend(float a, float b, float t) {
    return a + (b - a) * t;
}

TMyPoint Blend(const TMyPoint& a, const TMyPoint& b, float t) {
    return {Blend(a.X, b.X, t), Blend(a.Y, b.Y, t)};
}

// Compared in 64 bits, so that a large count from a file cannot wrap and slip through.
bool Remains(const TMassFileStream& stream, int64_t bytes) {
    return bytes <= static_cast<int64_t>(stream.Size()) - static_cast<int64_t>(stream.Position());
}

} // namespace

// ---- Key frames ----

TSplineAnim_Frame::TSplineAnim_Frame() {
    LinkRing(Shape);
}

TSplineAnim_Frame::TSplineAnim_Frame(const TSplineAnim_Frame& other) {
    // The links point into the frame's own Shape array, so a copy must link its own splines. This
    // also happens when a vector of frames grows and copies its elements to new storage.
    LinkRing(Shape);
    CopyFrom(other);
}

TSplineAnim_Frame& TSplineAnim_Frame::operator=(const TSplineAnim_Frame& other) {
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void TSplineAnim_Frame::CopyFrom(const TSplineAnim_Frame& source) {
    for (size_t j = 0; j < 4; ++j) {
        CopySplineValues(Shape[j], source.Shape[j]);
        CopySplineValues(Paths[j], source.Paths[j]);
    }
    Name = source.Name;
}

std::array<TSpline*, 4> TSplineAnim_Frame::ShapeRing() {
    return RingOf(Shape);
}

// ---- The animation ----

TSplineAnim::TSplineAnim(TSplineAnimMan* manager, int32_t index) : Manager(manager), Index(index) {
    Trace(TraceSplineAnim + 0);
    for (TSpline& spline : Shape) {
        spline.SegmentCount = SplineAnimShapeSegments;
    }
    LinkRing(Shape);
    // Creating an animation costs one draw from the generator, and so does each record loaded from
    // a stream.
    Period = DrawPeriod();
}

TSplineAnim::~TSplineAnim() {
    Trace(TraceSplineAnim + 1);
    DetachObject();
}

int32_t TSplineAnim::DrawPeriod() const {
    Trace(TraceSplineAnim + 2);
    // A negative range in a record draws from 0 rather than from a bound the generator would read as a huge
    // unsigned one; the draw is made either way, so the generator moves on alike.
    const int32_t draw = Random(std::max(PeriodRange, 0));
    // A MinimumPeriod of 1000 and a draw of 200 give 1200. The result may be 0 or negative, which
    // Update handles.
    return WrappingAdd(MinimumPeriod, draw);
}

void TSplineAnim::AttachObject(TSplineObj* object) {
    Trace(TraceSplineAnim + 3);
    if (object == nullptr || object == Object) {
        return;
    }
    // The former object is released first, which makes it solid again and reshapes it without this
    // animation.
    DetachObject();
    Object = object;
    object->SplineAnim = this;
    // Moving shapes give no collision edges.
    object->Solid = false;
}

void TSplineAnim::DetachObject() {
    Trace(TraceSplineAnim + 4);
    if (Object == nullptr) {
        return;
    }
    TSplineObj* object = Object;
    // Another animation may have attached itself to the object since; its link must survive.
    if (object->SplineAnim == this) {
        object->SplineAnim = nullptr;
    }
    object->Solid = true;
    Object = nullptr;
    // Runs last, when the object no longer refers to this animation.
    object->Deform(true);
}

// Fills only the shape of the new frame. Paths and the stored copy are left as they are, so a
// caller that needs them current has to see to both.
void TSplineAnim::InsertFrame(int32_t index) {
    Trace(TraceSplineAnim + 5);
    const int32_t at = std::clamp(index, 0, FrameCount());
    Frames.insert(Frames.begin() + at, TSplineAnim_Frame());
    EditedFrame = at;
    // Taken after the insertion, which may have moved all frames to new storage.
    TSplineAnim_Frame& frame = Frames[static_cast<size_t>(at)];
    if (FrameCount() == 1 && Object != nullptr) {
        for (size_t j = 0; j < 4; ++j) {
            CopySplineValues(frame.Shape[j], Object->Splines[j]);
        }
        return;
    }
    // The frame before it, or the one after the new first frame.
    const int32_t from = at == 0 ? 1 : at - 1;
    // Fails only for a first frame without an object: at is 0, from is 1 and the count is 1, so
    // there is nothing to copy.
    if (from < FrameCount()) {
        const TSplineAnim_Frame& source = Frames[static_cast<size_t>(from)];
        for (size_t j = 0; j < 4; ++j) {
            CopySplineValues(frame.Shape[j], source.Shape[j]);
        }
    } else {
        CreateDefaultSplines(frame.Shape);
    }
}

void TSplineAnim::SetFrameCount(int32_t count, int32_t edited) {
    Trace(TraceSplineAnim + 6);
    Frames.resize(static_cast<size_t>(std::max(count, 0)));
    // A changed count gives the last frame a new neighbour, so the paths are rebuilt before the
    // result is stored.
    BuildPaths(-1, false);
    SelectFrame(edited);
    StoreFrames();
}

// Steps past either end wrap round: with four frames, -1 selects 3 and 4 selects 0. Larger
// overshoots land on the same two frames, as no remainder is taken.
void TSplineAnim::SelectFrame(int32_t index) {
    Trace(TraceSplineAnim + 7);
    if (Frames.empty()) {
        EditedFrame = -1;
    } else if (index < 0) {
        EditedFrame = FrameCount() - 1;
    } else if (index >= FrameCount()) {
        EditedFrame = 0;
    } else {
        EditedFrame = index;
    }
}

void TSplineAnim::BuildPaths(int32_t first, bool automatic) {
    Trace(TraceSplineAnim + 8);
    const int32_t count = FrameCount();
    if (count == 0) {
        return;
    }
    // A first of -1 clamps to 0 and so covers all frames. The path of the last frame leads back to
    // frame 0.
    for (int32_t i = std::clamp(first, 0, count - 1); i < count; ++i) {
        TSplineAnim_Frame& frame = Frames[static_cast<size_t>(i)];
        const TSplineAnim_Frame& next = Frames[static_cast<size_t>((i + 1) % count)];
        for (size_t j = 0; j < 4; ++j) {
            TSpline& path = frame.Paths[j];
            path.P0 = frame.Shape[j].P0;
            path.P1 = next.Shape[j].P0;
            if (automatic) {
                // Handles are offsets from their end points, so thirds give a straight path: from
                // (0,0) to (9,3), H0 is (3,1) and H1 is (-3,-1).
                const TMyPoint third{(path.P1.X - path.P0.X) / 3.0f, (path.P1.Y - path.P0.Y) / 3.0f};
                path.H0 = third;
                path.H1 = {-third.X, -third.Y};
            }
        }
    }
    // Automatic handles need no such step, since with two frames they already mirror each other:
    // (3,1) and (-3,-1) one way, (-3,-1) and (3,1) back.
    if (!automatic && count == 2) {
        // The way back retraces the way there.
        for (size_t j = 0; j < 4; ++j) {
            Frames[1].Paths[j].H0 = Frames[0].Paths[j].H1;
            Frames[1].Paths[j].H1 = Frames[0].Paths[j].H0;
        }
    }
}

void TSplineAnim::StoreFrames() {
    Trace(TraceSplineAnim + 9);
    LoadedFrames = Frames;
}

void TSplineAnim::RestoreFrames() {
    Trace(TraceSplineAnim + 10);
    // Only frames present in both lists are restored: with five frames and three stored, frames 3
    // and 4 keep their edits.
    const size_t count = std::min(Frames.size(), LoadedFrames.size());
    for (size_t i = 0; i < count; ++i) {
        Frames[i].CopyFrom(LoadedFrames[i]);
    }
}

void TSplineAnim::TranslateFrames(bool onlyEdited, bool temporary, float dx, float dy) {
    Trace(TraceSplineAnim + 11);
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    for (int32_t i = 0; i < FrameCount(); ++i) {
        if (!onlyEdited || i == EditedFrame) {
            const std::array<TSpline*, 4> ring = Frames[static_cast<size_t>(i)].ShapeRing();
            TranslateSplines(ring, dx, dy);
        }
    }
    // Path ends are copies of the corner points and have just gone stale. The handles are kept,
    // apart from those of the second of two frames.
    BuildPaths(-1, false);
    // A temporary move stays out of the stored copy, so the next Reset undoes it.
    if (!temporary) {
        StoreFrames();
    }
}

void TSplineAnim::RotateFrames(const TMyPoint& centre, bool onlyEdited, bool temporary, float angle) {
    Trace(TraceSplineAnim + 12);
    if (angle == 0.0f) {
        return;
    }
    for (int32_t i = 0; i < FrameCount(); ++i) {
        if (!onlyEdited || i == EditedFrame) {
            const std::array<TSpline*, 4> ring = Frames[static_cast<size_t>(i)].ShapeRing();
            RotateSplines(ring, angle, centre.X, centre.Y);
        }
    }
    BuildPaths(-1, false);
    if (!temporary) {
        StoreFrames();
    }
}

void TSplineAnim::Translate(bool temporary, float dx, float dy) {
    TranslateFrames(false, temporary, dx, dy);
}

void TSplineAnim::Rotate(const TMyPoint& centre, bool temporary, float angle) {
    RotateFrames(centre, false, temporary, angle);
}

void TSplineAnim::Update(int32_t milliseconds, uint8_t stepParity) {
    Trace(TraceSplineAnim + 13);
    // Without a positive period there is nothing to divide by. One new draw is tried per step, and
    // until it succeeds neither time nor shape moves on.
    if (Period <= 0) {
        Period = DrawPeriod();
        if (Period <= 0) {
            return;
        }
    }
    // Pausing stops only the clock; the object is still reshaped below, at the same point of the
    // blend.
    if (!Paused) {
        Time = WrappingAdd(Time, milliseconds);
    }
    if (Time > Period) {
        // The excess carries over so that no time is lost: at period 1000, a Time of 1010 becomes
        // 10. This must come before the new draw, because the old period is the divisor.
        Time %= Period;
        Period = DrawPeriod();
        // A new period of 0 or less waits for the next step to draw again.
        if (Period > 0 && Time > Period) {
            // A remainder of 900 with a new period of 400 becomes 100. The frame still advances
            // only once in a call.
            Time %= Period;
        }
        const int32_t count = FrameCount();
        // The frame count may have shrunk since the last period ended.
        CurrentFrame = std::clamp(CurrentFrame, 0, std::max(count - 1, 0));
        if (count > 1) {
            // With three frames the pairs run 0-1, 1-2, 2-0. An order that is neither sequence nor
            // random leaves the pair alone, so the same blend repeats.
            if (Order == SplineAnimOrderSequence) {
                CurrentFrame = NextFrame;
                NextFrame = NextFrame + 1 >= count ? 0 : NextFrame + 1;
            } else if (Order == SplineAnimOrderRandom) {
                CurrentFrame = NextFrame;
                const int32_t drawn = Random(count);
                NextFrame = drawn;
                // A frame never follows itself: drawing 2 while 2 is current gives 1, and drawing
                // 0 while 0 is current gives 1. The correction costs no second draw.
                if (NextFrame == CurrentFrame) {
                    NextFrame = NextFrame == 0 ? NextFrame + 1 : NextFrame - 1;
                }
            }
        } else {
            CurrentFrame = 0;
            NextFrame = 0;
        }
    }
    // Even and odd animations deform their objects on alternate steps.
    const uint8_t indexIsEven = Index % 2 == 0 ? 1 : 0;
    // Animation 0 acts when stepParity is 0 and animation 1 when it is 1. Index is set at creation
    // and DeleteAnim does not renumber, so an animation keeps its turn.
    if (Object != nullptr && indexIsEven != stepParity && ShouldDeform()) {
        Object->ApplyAnimShape();
    }
}

bool TSplineAnim::ShouldDeform() const {
    Trace(TraceSplineAnim + 14);
    // A boost switched off for the match would stop it; the object's boost does not tell that yet.
    return true;
}

bool TSplineAnim::Interpolate(std::array<TSpline*, 4>& shape) {
    Trace(TraceSplineAnim + 15);
    // The caller gets pointers into this animation's own ring, which the next call overwrites.
    // With no frames the ring is handed out unchanged.
    shape = RingOf(Shape);
    const int32_t count = FrameCount();
    if (count == 0) {
        return true;
    }
    // A Time of 250 in a period of 1000 gives 0.25.
    float t = Period > 0 ? static_cast<float>(Time) / static_cast<float>(Period) : 0.0f;
    if (Timing == SplineAnimTimingEased) {
        t = EaseInOut(t);
    }
    const TSplineAnim_Frame& a = Frames[static_cast<size_t>(std::clamp(CurrentFrame, 0, count - 1))];
    // The clamp is needed after a Reset with a single frame in sequence order, where NextFrame is
    // 1; the frame is then blended with itself.
    const TSplineAnim_Frame& b = Frames[static_cast<size_t>(std::clamp(NextFrame, 0, count - 1))];
    for (size_t j = 0; j < 4; ++j) {
        // Points move in a straight line between the two shapes; the frames' Paths are not
        // consulted, and widths are not blended.
        Shape[j].P0 = Blend(a.Shape[j].P0, b.Shape[j].P0, t);
        Shape[j].P1 = Blend(a.Shape[j].P1, b.Shape[j].P1, t);
        Shape[j].H0 = Blend(a.Shape[j].H0, b.Shape[j].H0, t);
        Shape[j].H1 = Blend(a.Shape[j].H1, b.Shape[j].H1, t);
    }
    return true;
}

void TSplineAnim::Reset() {
    Trace(TraceSplineAnim + 16);
    Paused = StartPaused;
    Time = 0;
    // No draw: every restart starts from the same period.
    Period = MinimumPeriod;
    CurrentFrame = 0;
    NextFrame = 1;
    if (Order != SplineAnimOrderSequence) {
        // One frame gives 0; no frames give -1, which is raised to 0.
        NextFrame = std::max(std::min(NextFrame, FrameCount() - 1), 0);
    }
    // Restored before the object is reshaped, so that temporary moves no longer show.
    RestoreFrames();
    if (Object != nullptr) {
        Object->ApplyAnimShape();
    }
}

bool TSplineAnim::LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects) {
    Trace(TraceSplineAnim + 17);
    if (stream.Failed()) {
        return false;
    }
    // Everything is read into locals first, so a record that fails part way leaves the animation
    // as it was.
    const int32_t objectIndex = stream.ReadIntegerValue();
    const int32_t minimumPeriod = stream.ReadIntegerValue();
    const int32_t periodRange = stream.ReadIntegerValue();
    const int32_t timing = stream.ReadIntegerValue();
    const int32_t order = stream.ReadIntegerValue();
    const uint8_t marker = stream.ReadByteValue();
    const bool ownPaths = stream.ReadBoolean();
    const bool startPaused = stream.ReadBoolean();
    std::string name;
    stream.ReadString(name);
    stream.Skip(SplineAnimRecordReserved);
    const int32_t count = stream.ReadIntegerValue();
    const int64_t ringsPerFrame = marker == SplineAnimPathsMarker ? 2 : 1;
    // Checked before the frames are allocated, so a damaged count cannot ask for more memory than
    // the remaining data justifies.
    if (stream.Failed() || count < 0 ||
        !Remains(stream, static_cast<int64_t>(count) * ringsPerFrame * FrameRingBytes)) {
        return false;
    }
    std::vector<TSplineAnim_Frame> frames(static_cast<size_t>(count));
    for (TSplineAnim_Frame& frame : frames) {
        for (TSpline& spline : frame.Shape) {
            spline.LoadFromStream(stream);
        }
    }
    // The path rings follow the shapes of all frames rather than alternating with them, hence the
    // second pass.
    if (marker == SplineAnimPathsMarker) {
        for (TSplineAnim_Frame& frame : frames) {
            for (TSpline& spline : frame.Paths) {
                spline.LoadFromStream(stream);
            }
        }
    }
    if (stream.Failed()) {
        return false;
    }

    ObjectIndex = objectIndex;
    MinimumPeriod = minimumPeriod;
    PeriodRange = periodRange;
    Timing = timing;
    Order = order;
    PathsMarker = marker;
    OwnPaths = ownPaths;
    StartPaused = startPaused;
    Name = std::move(name);
    // Moving the vector hands over its storage, so the frames keep their addresses and their ring
    // links stay valid.
    Frames = std::move(frames);
    EditedFrame = FrameCount() - 1;
    // Stored paths without OwnPaths still had to be read to reach the next record; here they are
    // replaced.
    if (marker != SplineAnimPathsMarker || !OwnPaths) {
        BuildPaths(-1, true);
    }
    StoreFrames();
    if (objectIndex >= 0 && objectIndex < static_cast<int64_t>(objects.size())) {
        TSplineObj* object = objects[static_cast<size_t>(objectIndex)].get();
        // When several records give the same object, the first one keeps it. The later ones load
        // normally but stay unattached.
        if (object != nullptr && object->SplineAnim == nullptr) {
            AttachObject(object);
        }
    }
    return true;
}

// ---- The manager ----

TSplineAnimMan::~TSplineAnimMan() {
    Trace(TraceSplineAnim + 18);
    Clear();
}

TSplineAnim* TSplineAnimMan::AddAnim(TSplineObj* object) {
    Trace(TraceSplineAnim + 19);
    // Count is read before the list grows, so the new animation's Index is its position in the
    // list.
    Anims.push_back(std::make_unique<TSplineAnim>(this, Count()));
    TSplineAnim* animation = Anims.back().get();
    // Comes before InsertFrame so that the first frame can copy the object's splines; with nullptr
    // it gets the default shape.
    animation->AttachObject(object);
    animation->InsertFrame(0);
    animation->SelectFrame(0);
    return animation;
}

bool TSplineAnimMan::DeleteAnim(TSplineAnim* animation) {
    Trace(TraceSplineAnim + 20);
    const int32_t index = IndexOf(animation);
    if (index < 0) {
        return false;
    }
    if (Current == animation) {
        Current = nullptr;
        CurrentIndex = -1;
    }
    // Out of the list before it goes, so that nothing finds it half-destroyed.
    std::unique_ptr<TSplineAnim> removed = std::move(Anims[static_cast<size_t>(index)]);
    Anims.erase(Anims.begin() + index);
    removed.reset();
    if (Current != nullptr) {
        // Removing an earlier entry shifts the selected one: after deleting 1, a selection at 3 is
        // at 2.
        CurrentIndex = IndexOf(Current);
    }
    return true;
}

void TSplineAnimMan::Clear() {
    Trace(TraceSplineAnim + 21);
    Current = nullptr;
    CurrentIndex = -1;
    while (!Anims.empty()) {
        // Each animation leaves the list before its destructor releases the object, as in
        // DeleteAnim.
        std::unique_ptr<TSplineAnim> last = std::move(Anims.back());
        Anims.pop_back();
        last.reset();
    }
}

int32_t TSplineAnimMan::IndexOf(const TSplineAnim* animation) const {
    Trace(TraceSplineAnim + 22);
    for (size_t i = 0; i < Anims.size(); ++i) {
        if (Anims[i].get() == animation) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// An index out of range clears the selection instead of being clamped.
void TSplineAnimMan::Select(int32_t index) {
    Trace(TraceSplineAnim + 23);
    if (index >= 0 && index < Count()) {
        Current = Anims[static_cast<size_t>(index)].get();
        CurrentIndex = index;
    } else {
        Current = nullptr;
        CurrentIndex = -1;
    }
}

bool TSplineAnimMan::LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects) {
    Trace(TraceSplineAnim + 24);
    Clear();
    const int32_t count = stream.ReadIntegerValue();
    stream.Skip(SplineAnimHeaderReserved);
    // A negative count passes as 0, and the load then succeeds with an empty list.
    if (stream.Failed() || stream.Position() > stream.Size() ||
        !Remains(stream, static_cast<int64_t>(std::max(count, 0)) * SplineAnimMinimumRecordBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // The default frame made here is replaced once the record has loaded.
        TSplineAnim* animation = AddAnim(nullptr);
        if (!animation->LoadFromStream(stream, objects)) {
            // Only the failed record is dropped: if the third of five fails, the first two remain
            // in the list.
            DeleteAnim(animation);
            return false;
        }
    }
    return true;
}

void TSplineAnimMan::Update(int32_t milliseconds, uint8_t stepParity) {
    Trace(TraceSplineAnim + 25);
    const size_t count = Anims.size();
    // Animations added during the loop wait for the next step, and the second test guards against
    // a list that has shrunk.
    for (size_t i = 0; i < count && i < Anims.size(); ++i) {
        Anims[i]->Update(milliseconds, stepParity);
    }
}

void TSplineAnimMan::ResetAll() {
    Trace(TraceSplineAnim + 26);
    for (const auto& animation : Anims) {
        animation->Reset();
    }
}

void TSplineAnimMan::ForgetObjects() {
    Trace(TraceSplineAnim + 27);
    for (const auto& animation : Anims) {
        animation->ForgetObject();
    }
}

void TSplineAnimMan::StartQuestAnims(const std::string& questName) {
    Trace(TraceSplineAnim + 28);
    for (const auto& animation : Anims) {
        // The match is exact, case included, and several animations may share a name. A later
        // Reset pauses those marked StartPaused again.
        if (animation->Name == questName) {
            animation->Unpause();
        }
    }
}

} // namespace wx
