#pragma once
// What the media engine's objects need of the level that owns them.
//
// Meshes take their materials from the level's material manager and their lights from its light list,
// frame animations come from its animation manager, sounds remember the level they were made in, and GPU
// buffers are registered under the level as owner. The level itself lives above the media engine, so it
// hands these services down through this base: TLevel derives from TLevelMedia and fills the pointers
// when it creates the objects it owns.

#include <cstdint>
#include <string>

namespace wx {

class TMaterialMan;
class TLights;
class TFrmAnimMan;
class TTexLib;

class TLevelMedia {
public:
    TLevelMedia() = default;
    TLevelMedia(const TLevelMedia&) = delete;
    TLevelMedia& operator=(const TLevelMedia&) = delete;

    // Reads an object-group file (a name below the object folder, such as "Animations\0045.gms") into the
    // level, centring what it loads on (x, y). kind receives the result kind of the reader. False when the
    // file does not exist or the level cannot read object files.
    virtual bool LoadObjectFile(const std::string& name, int32_t& kind, float x, float y) {
        static_cast<void>(name);
        static_cast<void>(x);
        static_cast<void>(y);
        kind = 0;
        return false;
    }

    // Marks in the registry every texture the level's objects draw with, for its usage pass
    // (TTexLib::PrepareLevels). A level without objects of the media engine marks nothing.
    virtual void MarkTexturesInUse(TTexLib& textures) { static_cast<void>(textures); }

    // Owned by the level; nullptr until the level has made them.
    TMaterialMan* Materials = nullptr;
    TLights* Lights = nullptr;
    TFrmAnimMan* FrameAnims = nullptr;

protected:
    ~TLevelMedia() = default;
};

// The level being played, as the media engine sees it. The level keeps it equal to CurrentLevel.
inline TLevelMedia* CurrentLevelMedia = nullptr;

} // namespace wx
