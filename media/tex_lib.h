#pragma once
// The game's textures and their registry.
//
// A texture is a picture below the "Textures\" folder of the data root. Its pixels are read once and kept,
// so that a device reset can make the device texture again without reading a file. The device texture has
// power-of-two sides; the picture fills its upper-left part (the used size), and drawing code maps
// texture coordinates through the frame computed at every load.
//
// The registry knows every texture by its name and its registration index. Level files refer to textures
// by index and by name, and fall back to entry 0 for anything they cannot resolve, so entry 0 always
// exists: when the library file yields no entries, a built-in opaque white 1 x 1 texture takes its place.

#include "core/my_geometry.h"
#include "media/mdx.h"
#include "media/picture.h"
#include "platform/gfx.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TAll_Meshes;
class TLevelMedia;
class TTexLib;

// Inclusive pixel coordinates in the uncropped picture; Right = 0 means not set.
struct TCropRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TCropRect&) const = default;
};

// Texture coordinates of the used part of a texture, with Umax = used width / texture width and Vmax the
// same for the heights.
struct TTexFrame {
    TMyPoint Origin{0.0f, 0.0f};
    TMyPoint Extent{0.0f, 0.0f};
    TMyPoint HalfSize{0.0f, 0.0f};
    TMyPoint Centre{0.0f, 0.0f};
    TMyPoint Size{0.0f, 0.0f};
    // 0 where the size is 0.
    TMyPoint InverseSize{0.0f, 0.0f};
    // (0, 0), (Umax, 0), (Umax, Vmax), (0, Vmax).
    std::array<TMyPoint, 4> Corners{};
    // 2 x atan2(used width, used height), in radians.
    float Angle = 0.0f;
    float SinAngle = 0.0f;
    float CosAngle = 0.0f;
    float SinHalfBack = 0.0f;
    float CosHalfBack = 0.0f;
};

// Which triangles of a grid over a texture's picture are fully transparent: two entries per cell, cell
// (c, r) at 2 × (r × Columns + c), the first for its upper-left triangle, the second for its lower-right
// one (the cell's diagonal runs from its upper-right to its lower-left corner).
struct TClear_Tex_Fragments {
    int32_t Columns = 0;
    int32_t Rows = 0;
    std::vector<bool> Clear;
};

class TMyTexture final : public TDrawTexture {
public:
    TMyTexture(const std::string& name, TTexLib* lib, int32_t index);
    TMyTexture(const TMyTexture&) = delete;
    TMyTexture& operator=(const TMyTexture&) = delete;
    ~TMyTexture();

    void SetName(const std::string& name);
    // Makes sure the device texture exists; false when the picture cannot be read, a side is above 1024,
    // or the device refuses the texture (or does not exist yet: the picture is read all the same).
    bool Load();
    // Makes sure the picture is in memory (for a copy: its base's).
    bool LoadPicture();
    // A device texture that a released or reset device cut off counts as not loaded: Load makes it again.
    bool IsLoaded() const { return D3DTexture != nullptr && !D3DTexture->Lost(); }
    // The device texture goes, with those of every copy; the picture stays.
    void Release();
    // Level 8 (and above) is the texture itself; 0..7 the copy at Level / 8 of the size (0: 1/16).
    TMyTexture* GetLOD(int32_t level);
    // Factor 0..1 (NaN as 0) in eighths, rounded.
    TMyTexture* GetLODByFactor(float factor);
    // The registry entry of a copy, the texture itself for a base.
    TMyTexture* GetBase();
    void SetInUse(bool inUse);
    bool IsWrapping() const;
    // Traces the outline of the pixels whose alpha is above threshold along pixel edges, and hands every
    // step-th corner to points (count receives how many; never more than maxCount or points holds).
    bool TraceOutline(std::span<TMyPoint> points, int32_t& count, int32_t maxCount, int32_t step, int32_t threshold);
    // The clear triangles of a grid of columns × rows cells, computed on first use and kept; nothing when
    // the picture cannot be read, has no alpha, or the grid is not 1..1024 cells each way.
    const TClear_Tex_Fragments* GetClearCells(int32_t columns, int32_t rows);
    // Entry index of that grid; false when there is no grid or the index is outside it.
    bool IsClearTriangle(int32_t columns, int32_t rows, int32_t index);

    // The smallest power of two from 1 to 1024 that is not below size; 0 above 1024.
    static int32_t NextPowerOfTwo(int32_t size);

    // nullptr while not loaded, so that a flush never binds a texture the device has cut off.
    const GfxTexture* DeviceTexture() const override { return IsLoaded() ? D3DTexture.get() : nullptr; }
    bool Wraps() const override { return IsWrapping(); }

    TTexLib* Lib = nullptr;
    int32_t Index = 0;
    std::string Name;
    std::string Folder;
    std::string UpperName;
    std::string UpperFileName;
    bool FileExists = false;

    bool Permanent = false;
    bool InUse = false;
    bool Performance = true;
    bool NoCompression = false;

    std::unique_ptr<TPicture> Picture;
    bool PictureLoaded = false;
    std::unique_ptr<GfxTexture> D3DTexture;

    int32_t TexWidth = 0;
    int32_t TexHeight = 0;
    int32_t UsedWidth = 0;
    int32_t UsedHeight = 0;
    int32_t SourceWidth = 0;
    int32_t SourceHeight = 0;

    float Scale = 1.0f;
    TMyTexture* Base = nullptr;
    std::array<std::unique_ptr<TMyTexture>, 8> Copies;

    bool CropGroup = false;
    TCropRect CropRect;
    int32_t CropOffsetX = 0;
    int32_t CropOffsetY = 0;

    TTexFrame Frame;

    std::vector<TMyPoint> Outline;
    // Each grid stays where it is: callers keep the pointer GetClearCells gives.
    std::vector<std::unique_ptr<TClear_Tex_Fragments>> ClearCells;
    // -1 after a trace that found nothing usable.
    int32_t OutlineCount = 0;
    int32_t OutlineThreshold = 0;

private:
    // The picture a copy shares with its base.
    TPicture* SharedPicture() const;
    void InitCopy(TMyTexture* base, float scale);
    bool LoadScaled();
    void ComputeFrame();
    bool CreateD3DTexture(const std::vector<uint8_t>& pixels, int32_t bytesPerPixel);
    void TraceInto(const TPicture& picture, int32_t maxCount, int32_t threshold);
};

class TTexLib {
public:
    // Reads the texture library file of the data root's Textures folder through the archive set and fills
    // the fixed tables; the textures are made on the renderer's device.
    TTexLib(TMDX& mdx, const std::string& dataRoot);
    TTexLib(const TTexLib&) = delete;
    TTexLib& operator=(const TTexLib&) = delete;

    // The index of the texture of exactly that name, or of a new one appended under it.
    int32_t Register(const std::string& name);
    // Any letter case; a name not registered is registered when its file exists. nullptr otherwise.
    TMyTexture* GetTexture(const std::string& name);
    // Never nullptr: falls back on the same file name in another folder, then on entry 0.
    TMyTexture* FindTexture(const std::string& name);
    TMyTexture* FindByFileName(const std::string& name, bool existingOnly);
    // Entry 0 for an index out of range.
    TMyTexture* GetItem(int32_t index);
    // Kept loaded whatever the levels use.
    TMyTexture* LoadPermanent(const std::string& name);
    // Gives the pictures of the folder's textures one common frame: the union of their crop boxes.
    bool PrepareCropGroup(const std::string& folder);

    void ClearUsage();
    // Marks what the on-screen display always needs: the font glyphs, the boost icons and bars, the water.
    void MarkScreenTexturesInUse();
    // The texture of the name (GetTexture), when there is one, is in use.
    void MarkByName(const std::string& name);
    // The usage pass before each level: only what the screens and the given levels (nullptr entries
    // skipped) draw with stays on the device, with the permanent textures; the rest is released.
    void PrepareLevels(std::span<TLevelMedia* const> levels);
    // Fills the level-preview slot with the pictures of the names, in their order (nullptr where a file is
    // missing). They are loaded by the screens that show them.
    void SetLevelPreviews(std::span<const std::string> names);
    // Loads what is permanent or in use and releases the rest.
    void ApplyUsage();
    // Before a device reset, so that ApplyUsage brings back the same set afterwards.
    void MarkLoadedInUse();
    void ReleaseAll();

    int32_t Count() const { return static_cast<int32_t>(Textures.size()); }
    TMDX& Renderer() const { return Mdx; }
    const std::string& TexturesFolder() const { return Folder; }

    static constexpr const char* LibraryFileName = "Wobbix.TexLib";
    static constexpr int32_t SetupSlots = 42;
    static constexpr int32_t LevelPreviewSlot = 37;
    static constexpr int32_t UISlots = 185;

    std::array<TMyTexture*, SetupSlots> SetupTextures{};
    // Slot 37 of the setup screens: the previews of the built-in levels.
    std::vector<TMyTexture*> LevelPreviewTextures;
    std::array<std::array<TMyTexture*, 7>, 9> SkinTextures{};
    std::array<TMyTexture*, UISlots> UITextures{};

private:
    void LoadLibraryFile();
    void AddBuiltInWhite();
    void LoadFixedTextures();
    // The bean figures' pictures, when the first of their textures in use asks for them.
    void MarkBeanFigures();

    TMDX& Mdx;
    std::string Folder;
    std::vector<std::unique_ptr<TMyTexture>> Textures;
    // A level's marking may load object files, and deleting a damaged one's objects asks for a new pass.
    bool PreparingLevels = false;
};

// The registry of the program, created by the start-up with the other forms.
inline TTexLib* TexLib = nullptr;

// The registry's textures and the live meshes as a device reset releases and rebuilds them: the renderer
// holds it (TMDX::SetResourceUsers) for as long as both exist.
class TMediaResourceUsers final : public TDeviceResourceUsers {
public:
    TMediaResourceUsers(TTexLib& textures, TAll_Meshes& meshes);

    void MarkLoadedTexturesInUse() override;
    void ReleaseTextures() override;
    void ApplyTextureUsage() override;
    void RebuildMeshes() override;

private:
    TTexLib& Textures;
    TAll_Meshes& Meshes;
};

// One entry of the texture library file.
struct TTexLibEntry {
    std::string Name;
    bool Performance = true;
    bool NoCompression = false;
};

// The entries of a texture library file; false (with no entries) when it is cut short or holds a count
// its bytes cannot hold.
bool ReadTexLibFile(TMassFileStream& stream, std::vector<TTexLibEntry>& entries);

} // namespace wx
