/*
 * Turns frame-animation records into textures that change over time, and keeps the animations in a
 * list with unique ownership. LoadLibrary runs each animation file through the level's loader,
 * copies the instance this produces into Library and removes it again. GetAnim and GetAnimForSound
 * search the live instances first and clone a library entry when none fits. Play rewinds a clone
 * and creates its sound, Update moves it on through Advance, and Stop hands over to the finish
 * callback. Since that callback may add or remove instances, Update publishes its position through
 * Walk, which AddAnim and RemoveAnim correct.
 */
#include "media/frm_anim.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/sounds.h"
#include "media/tex_lib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

namespace wx {

namespace {

constexpr const char* AnimationFolder = "Objects\\Animations\\";
constexpr const char* AnimationFileExtension = ".gms";
// The name an animation file is known by: below the objects folder.
constexpr const char* AnimationNamePrefix = "Animations\\";

// Each frame of the record is at least its string length field and its reserved bytes.
constexpr int32_t MinFrameRecordBytes = 4 + FrmAnimReservedAfterFrame;

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char above 127 can be.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Null without a texture library, so a frame list can have entries and still hold null pointers.
TMyTexture* PlaceholderTexture() {
    return TexLib != nullptr ? TexLib->UITextures[FrmAnimPlaceholderSlot] : nullptr;
}

// A rate read as a Single and truncated; anything below 1 (NaN included) is 0, and a rate beyond Int32 is
// held to it rather than overflowing the conversion.
int32_t TruncatedRate(float rate) {
    // Written as a negated comparison because comparing NaN gives false; a plain rate < 1 would
    // let NaN through to the cast.
    if (!(rate >= 1.0f)) {
        return 0;
    }
    // 2147483520 is the largest float below 2^31. The next float up is 2^31 itself, which an
    // int32_t cannot hold.
    if (rate >= 2147483520.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(rate);
}

} // namespace

// ---- TFrmAnim ----

TFrmAnim::TFrmAnim(TFrmAnimMan* owner) : Owner(owner) {
    Trace(TraceFrmAnim + 0);
    Frames.assign(FrmAnimPlaceholderFrames, PlaceholderTexture());
    // Needs the frames set just before: three frames at the default 10 per second give a duration
    // of 3 * 1000 / 10 = 300 ms.
    Reset();
}

// Parses into locals and assigns the members only once the whole record has proved readable, which
// is what leaves the animation untouched on failure; the stream position has moved on either way.
// Duration and CurrentTexture still belong to the old frames afterwards, until Reset is called.
bool TFrmAnim::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceFrmAnim + 1);
    int32_t count = stream.ReadIntegerValue();
    float rate = 0.0f;
    stream.ReadSingle(rate);
    uint32_t looping = 0;
    stream.ReadCardinal(looping);
    stream.Skip(FrmAnimReservedAfterRate);
    // Bounds the count before anything is allocated for it. A frame takes at least 8 bytes, so a
    // count of 3 needs 24 bytes left; the 64-bit product keeps a huge count from wrapping past the
    // test.
    const int64_t left = static_cast<int64_t>(stream.Size()) - stream.Position();
    if (stream.Failed() || count < 0 || static_cast<int64_t>(count) * MinFrameRecordBytes > left) {
        return false;
    }
    std::vector<std::string> paths(static_cast<size_t>(count));
    for (std::string& path : paths) {
        stream.ReadString(path);
        stream.Skip(FrmAnimReservedAfterFrame);
    }
    std::string soundName;
    // The four marker bytes are consumed whether or not they match; only a match is followed by a
    // name.
    if (stream.ReadIntegerValue() == FrmAnimSoundMarker) {
        stream.ReadString(soundName);
    }
    const uint8_t keyMarker = stream.ReadByteValue();
    const int32_t key = stream.ReadIntegerValue();
    // Starts from the present label, so a record without one leaves it unchanged.
    std::string label = Label;
    if (stream.ReadByteValue() == FrmAnimLabelMarker) {
        stream.ReadString(label);
    } else {
        // Without the label marker four bytes stand in the label's place and must be consumed to
        // keep the reserved bytes aligned.
        static_cast<void>(stream.ReadIntegerValue());
    }
    stream.Skip(FrmAnimReservedAtEnd);
    // Skipping does not fail the stream: a record cut inside its reserved bytes is caught here.
    if (stream.Failed() || stream.Position() > stream.Size()) {
        return false;
    }

    Frames.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        Frames[i] = TexLib != nullptr ? TexLib->FindTexture(paths[i]) : nullptr;
    }
    FramesPerSecond = TruncatedRate(rate);
    Looping = static_cast<int32_t>(looping);
    SoundName = std::move(soundName);
    // The key field is present in the record even when the marker says there is none, so it is
    // read above and discarded here.
    Key = keyMarker == FrmAnimNoKeyMarker ? FrmAnimKeyNone : key;
    Label = std::move(label);
    return true;
}

// Must run again whenever Frames or FramesPerSecond change, because Advance relies on Duration.
// Twelve frames at 10 per second give 1200 ms; a rate of 0 gives 0, which Advance shows as a still
// first frame. A pending finish callback is dropped without being called.
void TFrmAnim::Reset() {
    Trace(TraceFrmAnim + 2);
    // 64-bit: a long frame list times 1000 does not fit an Int32.
    const int64_t duration = FramesPerSecond > 0 ? static_cast<int64_t>(Frames.size()) * 1000 / FramesPerSecond : 0;
    Duration = static_cast<int32_t>(std::min<int64_t>(duration, std::numeric_limits<int32_t>::max()));
    Time = 0;
    Frame = 0;
    Playing = false;
    Held = false;
    CurrentTexture = Frames.empty() ? nullptr : Frames.front();
    OnFinish = nullptr;
}

void TFrmAnim::Play(uint8_t flag1, uint8_t flag2, const TMyPoint* point) {
    Trace(TraceFrmAnim + 3);
    Held = false;
    Playing = true;
    Frame = 0;
    Time = 0;
    PlayFlag1 = flag1;
    PlayFlag2 = flag2;
    CurrentTexture = Frames.empty() ? nullptr : Frames.front();
    if (SplineObject != nullptr && FrmAnimObjectHooks.RestartEmitters != nullptr) {
        FrmAnimObjectHooks.RestartEmitters(SplineObject);
    }
    if (SoundMan == nullptr) {
        SoundId = 0;
        return;
    }
    // The sound of the previous Play is released first, so an animation holds at most one sound
    // id.
    if (SoundId != 0) {
        SoundMan->FreeSound(SoundId);
    }
    SoundId = 0;
    if (SoundName.empty()) {
        return;
    }
    // The sample is looked up before a sound is made because its outer radius decides below
    // whether a placed sound is audible.
    TMySample* sample = SoundMan->FindSample(SoundName);
    if (sample == nullptr) {
        return;
    }
    if (point == nullptr && SplineObject == nullptr) {
        SoundId = SoundMan->NewSoundIdByName(SoundName);
    } else {
        // An explicit point wins over the linked object's origin; with neither the point nor the
        // Origin hook the sound is placed at 0,0.
        TMyPoint position{0.0f, 0.0f};
        if (point != nullptr) {
            position = *point;
        } else if (FrmAnimObjectHooks.Origin != nullptr) {
            position = FrmAnimObjectHooks.Origin(SplineObject);
        }
        SoundId = SoundMan->NewSoundIdIfAudible(SoundName, position, sample->Params.OuterRadius);
    }
    if (TMySound* sound = SoundMan->FindSound(SoundId)) {
        sound->TrackedPosition = point != nullptr ? point : &SoundMan->MainListener;
    }
}

// CurrentTexture is left alone, so an animation stopped from outside keeps showing its last
// picture until something sets it; Advance sets the first frame itself before it stops.
void TFrmAnim::Stop(bool stopSound) {
    Trace(TraceFrmAnim + 4);
    Playing = false;
    Held = false;
    Frame = 0;
    Time = 0;
    if (stopSound && SoundMan != nullptr) {
        if (TMySound* sound = SoundMan->FindSound(SoundId)) {
            sound->Stop();
        }
    }
    if (OnFinish) {
        // Taken out before the call: the callback may free this animation.
        std::function<void(TFrmAnim&)> finish = std::move(OnFinish);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. Doing
        // this before the call also lets the callback install a new OnFinish that survives.
        OnFinish = nullptr;
        finish(*this);
    }
}

void TFrmAnim::Advance(int32_t ms) {
    Trace(TraceFrmAnim + 5);
    if (!Playing) {
        return;
    }
    const int32_t count = static_cast<int32_t>(Frames.size());
    // Without a duration there is no end to reach: the animation stays on frame 0 and keeps
    // playing until it is stopped.
    if (Duration <= 0) {
        Frame = 0;
    } else {
        // Holding freezes the time only; the frame and texture are still worked out below.
        if (!Held) {
            Time = static_cast<int32_t>(
                std::clamp<int64_t>(static_cast<int64_t>(Time) + ms, 0, std::numeric_limits<int32_t>::max()));
        }
        if (Time >= Duration) {
            if (Looping != 0) {
                // The remainder carries over, so a loop does not lose time: with a duration of
                // 1200, a time of 1250 goes on at 50.
                Time %= Duration;
            } else {
                // Shown as it is after the stop before the callback runs: nothing may touch the animation
                // once the callback has had its turn.
                CurrentTexture = count > 0 ? Frames.front() : nullptr;
                Stop(false);
                return;
            }
        }
        // Spreads the frames evenly over the duration. With 12 frames in 1200 ms, time 250 gives
        // 250 * 12 / 1200 = 2, the third frame. The product is 64-bit because a long time
        // multiplied by the count can exceed an int32_t.
        Frame = static_cast<int32_t>(static_cast<int64_t>(Time) * count / Duration);
    }
    Frame = count > 0 ? std::clamp(Frame, 0, count - 1) : 0;
    CurrentTexture = count > 0 ? Frames[static_cast<size_t>(Frame)] : nullptr;
}

// Does nothing when the link already stands on both sides. The member is set before the hook runs,
// so the hook sees the new link. Passing null only forgets the object; UnlinkObject is the call
// that also tells it.
void TFrmAnim::LinkObject(TSplineObj* object) {
    Trace(TraceFrmAnim + 6);
    if (object != nullptr && object == SplineObject && FrmAnimObjectHooks.Shows != nullptr &&
        FrmAnimObjectHooks.Shows(object, this)) {
        return;
    }
    SplineObject = object;
    if (object != nullptr && FrmAnimObjectHooks.Link != nullptr) {
        FrmAnimObjectHooks.Link(object, this);
    }
}

void TFrmAnim::UnlinkObject() {
    Trace(TraceFrmAnim + 7);
    TSplineObj* object = SplineObject;
    // Cleared before the hook, so that a hook which calls back here finds no object and the chain
    // ends.
    SplineObject = nullptr;
    if (object != nullptr && FrmAnimObjectHooks.Unlink != nullptr) {
        FrmAnimObjectHooks.Unlink(object, this);
    }
}

// "Animations\0045.gms" gives 45, while a base name such as "45a" gives 0. A result of 0 can
// therefore mean either the number 0 or no number.
int32_t TFrmAnim::Number() const {
    Trace(TraceFrmAnim + 8);
    const std::string base = ExtractFileBaseName(Name);
    if (base.empty()) {
        return 0;
    }
    int64_t value = 0;
    for (char c : base) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value itself cannot overflow however long the
        // name is.
        if (value > std::numeric_limits<int32_t>::max()) {
            return 0;
        }
    }
    return static_cast<int32_t>(value);
}

// Key, play state, sound id, object link and finish callback are not copied: they belong to the
// single user of an instance.
void TFrmAnim::CopyFrom(const TFrmAnim& source) {
    Trace(TraceFrmAnim + 9);
    Frames = source.Frames;
    CurrentTexture = source.CurrentTexture;
    FramesPerSecond = source.FramesPerSecond;
    Looping = source.Looping;
    Time = source.Time;
    Frame = source.Frame;
    Duration = source.Duration;
    Label = source.Label;
    SoundName = source.SoundName;
    Name = source.Name;
    SecondLabel = source.SecondLabel;
}

// ---- TFrmAnimMan ----

TFrmAnimMan::TFrmAnimMan(TLevelMedia* level) : Level(level), Placeholder(std::make_unique<TFrmAnim>(this)) {
    Trace(TraceFrmAnim + 10);
}

TFrmAnimMan::~TFrmAnimMan() {
    Trace(TraceFrmAnim + 11);
}

// An equal name does not stop the search, so the new instance goes behind existing ones of the
// same name.
TFrmAnim* TFrmAnimMan::AddAnim(const std::string& name) {
    Trace(TraceFrmAnim + 12);
    auto place = std::find_if(Instances.begin(), Instances.end(),
                              [&name](const std::unique_ptr<TFrmAnim>& instance) { return instance->Name > name; });
    const int32_t index = static_cast<int32_t>(place - Instances.begin());
    auto animation = std::make_unique<TFrmAnim>(this);
    animation->Name = name;
    TFrmAnim* result = animation.get();
    Instances.insert(place, std::move(animation));
    // Inserting at or before the walk's position pushes the instance being advanced one place up.
    // With the walk at 4 and an insertion at 2, that instance is now at 5; without the correction
    // it would advance twice.
    if (Walk != nullptr && index <= Walk->Index) {
        Walk->Index += 1;
    }
    SelectedIndex = index;
    Selected = result;
    return result;
}

// Reset has to follow CopyFrom, which brings over the source's time and frame; the key is set
// separately because CopyFrom leaves it out.
TFrmAnim* TFrmAnimMan::Instantiate(const TFrmAnim& source, const std::string& name, int32_t key) {
    Trace(TraceFrmAnim + 13);
    TFrmAnim* instance = AddAnim(name);
    instance->CopyFrom(source);
    instance->Reset();
    instance->Key = key;
    return instance;
}

// An existing instance is returned as it stands, possibly in the middle of playing; only a newly
// made one is rewound. The library is loaded on first use, and tried again on later calls for as
// long as it stays empty.
TFrmAnim* TFrmAnimMan::GetAnim(const std::string& name, int32_t key) {
    Trace(TraceFrmAnim + 14);
    if (Library.empty()) {
        LoadLibrary();
    }
    const std::string wanted = UpperCase(name);
    for (const auto& instance : Instances) {
        if (instance->Key == key && UpperCase(instance->Name) == wanted) {
            return instance.get();
        }
    }
    TFrmAnim* made = nullptr;
    for (size_t i = 0; i < Library.size(); ++i) {
        if (UpperCase(Library[i]->Name) == wanted) {
            made = Instantiate(*Library[i], wanted, key);
        }
    }
    return made;
}

TFrmAnim* TFrmAnimMan::GetAnimForSound(int32_t key, const std::string& soundName) {
    Trace(TraceFrmAnim + 15);
    if (Library.empty()) {
        LoadLibrary();
    }
    for (const auto& instance : Instances) {
        if (instance->Key == key && instance->SoundName == soundName) {
            return instance.get();
        }
    }
    TFrmAnim* made = nullptr;
    for (size_t i = 0; i < Library.size(); ++i) {
        if (Library[i]->SoundName == soundName) {
            const std::string name = Library[i]->Name;
            made = Instantiate(*Library[i], name, key);
        }
    }
    return made;
}

bool TFrmAnimMan::RemoveAnim(TFrmAnim*& animation) {
    Trace(TraceFrmAnim + 16);
    auto found =
        std::find_if(Instances.begin(), Instances.end(),
                     [animation](const std::unique_ptr<TFrmAnim>& instance) { return instance.get() == animation; });
    if (animation == nullptr || found == Instances.end()) {
        return false;
    }
    const int32_t index = static_cast<int32_t>(found - Instances.begin());
    if (Walk != nullptr) {
        // Removing an earlier instance moves the current one down. With the walk at 3 and instance
        // 1 removed, the walk drops to 2, and its next step reaches 3, where the former fourth
        // index now stands.
        if (index < Walk->Index) {
            Walk->Index -= 1;
        } else if (index == Walk->Index) {
            Walk->CurrentRemoved = true;
        }
    }
    // Out of the list before it is freed, so that nothing the destructor reaches finds it there.
    std::unique_ptr<TFrmAnim> removed = std::move(*found);
    Instances.erase(found);
    // A linked object shows this animation; it must not keep pointing at it.
    removed->UnlinkObject();
    removed.reset();
    animation = nullptr;
    // Selected may point at the instance just freed, so it is fetched again by index. Removing the
    // last of three while it is selected selects index 1.
    Select(SelectedIndex);
    return true;
}

// Counts up from 10000000, above the fixed keys callers use, so the two do not collide.
int32_t TFrmAnimMan::NewKey() {
    Trace(TraceFrmAnim + 17);
    return NextKey++;
}

void TFrmAnimMan::Update(int32_t ms) {
    Trace(TraceFrmAnim + 18);
    // A finish callback may insert or remove instances: the walk's position is moved with them. When the
    // advanced instance itself went, its successor now holds its position and is advanced next.
    TWalk walk;
    // A callback may itself call Update. The outer walk is kept here and put back at the end,
    // since Walk points to a local variable of this call.
    TWalk* outer = Walk;
    Walk = &walk;
    while (walk.Index >= 0 && walk.Index < static_cast<int32_t>(Instances.size())) {
        walk.CurrentRemoved = false;
        Instances[static_cast<size_t>(walk.Index)]->Advance(ms);
        if (!walk.CurrentRemoved) {
            walk.Index += 1;
        }
    }
    Walk = outer;
}

void TFrmAnimMan::ResetAll() {
    Trace(TraceFrmAnim + 19);
    for (const auto& instance : Instances) {
        instance->Reset();
    }
}

void TFrmAnimMan::ForgetObjectLinks() {
    Trace(TraceFrmAnim + 20);
    for (const auto& instance : Instances) {
        instance->SplineObject = nullptr;
    }
}

void TFrmAnimMan::LoadLibrary() {
    Trace(TraceFrmAnim + 21);
    Library.clear();
    if (MassFile == nullptr || Level == nullptr) {
        return;
    }
    MassFile->ListFiles(AnimationFolder, AnimationFileExtension);
    // A copy: the loader may list files itself.
    const std::vector<std::string> files = MassFile->ListResult();
    const size_t folderLength = std::char_traits<char>::length(AnimationFolder);
    for (const std::string& file : files) {
        // Turns "Objects\Animations\0045.gms" into "Animations\0045.gms". The min keeps substr
        // from throwing on a path shorter than the folder name.
        const std::string name = AnimationNamePrefix + file.substr(std::min(folderLength, file.size()));
        // The loader reports its animation only by adding and selecting an instance, so a list
        // that has not grown means the file gave none.
        const size_t before = Instances.size();
        int32_t kind = 0;
        if (!Level->LoadObjectFile(name, kind, 0.0f, 0.0f) || Instances.size() <= before || Selected == nullptr) {
            continue;
        }
        auto copy = std::make_unique<TFrmAnim>(this);
        copy->CopyFrom(*Selected);
        copy->Key = Selected->Key;
        Library.push_back(std::move(copy));
        // A local variable is passed because RemoveAnim clears the pointer it is given and then
        // sets Selected anew.
        TFrmAnim* instance = Selected;
        RemoveAnim(instance);
    }
}

void TFrmAnimMan::Select(int32_t index) {
    Trace(TraceFrmAnim + 22);
    if (Instances.empty()) {
        SelectedIndex = -1;
        Selected = nullptr;
        return;
    }
    SelectedIndex = std::clamp(index, 0, static_cast<int32_t>(Instances.size()) - 1);
    Selected = Instances[static_cast<size_t>(SelectedIndex)].get();
}

TFrmAnim* TFrmAnimMan::Item(int32_t index) const {
    Trace(TraceFrmAnim + 23);
    if (index < 0 || index >= static_cast<int32_t>(Instances.size())) {
        return nullptr;
    }
    return Instances[static_cast<size_t>(index)].get();
}

} // namespace wx
