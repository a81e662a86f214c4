// Textures and their registry.
//
// The outline trace walks the boundary of the opaque pixels along pixel edges, corner to corner, with the
// solid pixel always on the same side. Every edge may be taken once in either direction; the used edges
// are kept in two bit sets (horizontal and vertical edges), so a step costs the same however long the
// outline already is. The walk ends when it comes back to its first corner.

#include "media/tex_lib.h"

#include "core/det_math.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/mesh.h"

#include <algorithm>
#include <cstdio>

namespace wx {

namespace {

// Changes ASCII letters only and keeps the length, so an offset found in the given name also fits
// the upper-case one. SetName relies on this when it cuts UpperFileName out of UpperName.
std::string UpperCase(std::string text) {
    Trace(TraceTexLib + 0);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The length of the folder part, separator included.
size_t FolderLength(const std::string& name) {
    Trace(TraceTexLib + 1);
    const size_t at = name.find_last_of("\\/");
    // The + 1 keeps the separator in the folder part: in "Menu\BoostBar1.png" the backslash is at
    // 4 and the length is 5. A name with no separator has a folder part of length 0.
    return at == std::string::npos ? 0 : at + 1;
}

// Cuts at the last dot, so "A.B.PNG" becomes "A.B". The callers pass a bare file name; with a
// path, a dot in a folder name could be taken for the extension.
std::string WithoutExtension(const std::string& fileName) {
    Trace(TraceTexLib + 2);
    const size_t dot = fileName.find_last_of('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool IsPowerOfTwoSide(int32_t side) {
    Trace(TraceTexLib + 3);
    // NextPowerOfTwo gives 0 for a side above GfxMaxTextureSize, so such a side is refused even
    // when it is a power of two. The test for a positive side comes first because a side of 0 or
    // less is no valid size.
    return side > 0 && TMyTexture::NextPowerOfTwo(side) == side;
}

// A format with a single placeholder uses a alone; snprintf ignores the surplus argument. The
// result is cut at 255 characters, as the buffer also holds the terminating zero.
std::string Numbered(const char* format, int32_t a, int32_t b = 0) {
    Trace(TraceTexLib + 4);
    std::array<char, 256> text{};
    std::snprintf(text.data(), text.size(), format, a, b);
    return text.data();
}

} // namespace

// ---- TMyTexture ----

TMyTexture::TMyTexture(const std::string& name, TTexLib* lib, int32_t index) : Lib(lib), Index(index) {
    Trace(TraceTexLib + 5);
    SetName(name);
}

TMyTexture::~TMyTexture() = default;

// Derives every name-dependent field in one go, so the name must be changed through here for
// lookups to stay consistent. Lib has to be set beforehand, because without it FileExists comes
// out false. A '@' anywhere in the name, folder included, puts the texture in a crop group.
void TMyTexture::SetName(const std::string& name) {
    Trace(TraceTexLib + 6);
    Name = name;
    const size_t folderLength = FolderLength(name);
    Folder = name.substr(0, folderLength);
    CropGroup = name.find('@') != std::string::npos;
    UpperName = UpperCase(name);
    UpperFileName = UpperName.substr(folderLength);
    FileExists = Lib != nullptr && !name.empty() && DataFileExists(Lib->TexturesFolder() + name);
}

// Returns the smallest power of two that holds size: 100 gives 128, 128 stays 128, and 0 or a
// negative size gives 1. A result of 0 means the size exceeds GfxMaxTextureSize, and callers must
// treat it as a failure.
int32_t TMyTexture::NextPowerOfTwo(int32_t size) {
    Trace(TraceTexLib + 7);
    for (int32_t side = 1; side <= static_cast<int32_t>(GfxMaxTextureSize); side *= 2) {
        if (side >= size) {
            return side;
        }
    }
    return 0;
}

// A scaled copy holds no picture of its own and reads the one of its base. The result is null
// until LoadPicture has succeeded, and it stays owned by the base.
TPicture* TMyTexture::SharedPicture() const {
    Trace(TraceTexLib + 8);
    const TMyTexture* owner = Base != nullptr ? Base : this;
    return owner->PictureLoaded ? owner->Picture.get() : nullptr;
}

// Decodes the file at most once per base texture; copies pass the request on to their base.
// PictureLoaded is set only after pixels have arrived, so a failed attempt leaves no trace and the
// next call tries the file again.
bool TMyTexture::LoadPicture() {
    Trace(TraceTexLib + 9);
    if (Base != nullptr) {
        return Base->LoadPicture();
    }
    if (PictureLoaded) {
        return true;
    }
    if (Lib == nullptr) {
        return false;
    }
    Picture = std::make_unique<TPicture>(Lib->TexturesFolder() + Name);
    if (Picture->Pixels.empty()) {
        Picture.reset();
        return false;
    }
    PictureLoaded = true;
    return true;
}

// Builds the device texture of a full-size texture, or hands over to LoadScaled for a copy. The
// picture must come first, then the crop rectangle, then the sizes, since each step works on the
// result of the one before. On false, no device texture is held.
bool TMyTexture::Load() {
    Trace(TraceTexLib + 10);
    if (IsLoaded()) {
        return true;
    }
    D3DTexture.reset();
    if (Base != nullptr) {
        return LoadScaled();
    }
    if (!LoadPicture()) {
        return false;
    }
    // A right edge of 0 stands for a crop rectangle not worked out yet. The first member of the
    // group to load settles it for the whole folder, so later members skip this step.
    if (CropGroup && CropRect.Right == 0 && Lib != nullptr) {
        Lib->PrepareCropGroup(Folder);
    }
    if (CropRect.Right != 0) {
        // The crop edges are inclusive, hence the + 1: Left 10 and Right 109 make 100 used pixels,
        // which then go into a texture 128 wide.
        UsedWidth = CropRect.Right - CropRect.Left + 1;
        UsedHeight = CropRect.Bottom - CropRect.Top + 1;
    } else {
        UsedWidth = Picture->Width;
        UsedHeight = Picture->Height;
    }
    SourceWidth = UsedWidth;
    SourceHeight = UsedHeight;
    TexWidth = NextPowerOfTwo(UsedWidth);
    TexHeight = NextPowerOfTwo(UsedHeight);
    if (TexWidth == 0 || TexHeight == 0) {
        return false;
    }
    ComputeFrame();
    return CreateD3DTexture(Picture->GetPixels(TexWidth, TexHeight, CropOffsetX, CropOffsetY, false),
                            Picture->BytesPerPixel);
}

// Turns a freshly constructed texture into a reduced version of base. Outline, crop values and
// flags are taken as they stand at this call. Base is a plain pointer and must outlive the copy,
// which holds because the base owns its copies.
void TMyTexture::InitCopy(TMyTexture* base, float scale) {
    Trace(TraceTexLib + 11);
    Base = base;
    // Level 0 arrives here as scale 0, which would leave no pixels, so it becomes one sixteenth: a
    // side of 256 turns into 16.
    Scale = scale == 0.0f ? 1.0f / 16.0f : scale;
    Outline = base->Outline;
    OutlineCount = base->OutlineCount;
    OutlineThreshold = base->OutlineThreshold;
    CropGroup = base->CropGroup;
    CropRect = base->CropRect;
    Performance = base->Performance;
    NoCompression = base->NoCompression;
    SourceWidth = base->UsedWidth;
    SourceHeight = base->UsedHeight;
    UsedWidth = RoundInt(static_cast<double>(static_cast<float>(base->UsedWidth) * Scale));
    UsedHeight = RoundInt(static_cast<double>(static_cast<float>(base->UsedHeight) * Scale));
    CropOffsetX = RoundInt(static_cast<double>(static_cast<float>(base->CropOffsetX) * Scale));
    CropOffsetY = RoundInt(static_cast<double>(static_cast<float>(base->CropOffsetY) * Scale));
}

// Resamples the base's picture to the reduced size, so the base needs its picture but no device
// texture. With a frame 100 wide and Scale 0.5, UsedWidth is 50 and TexWidth 64.
bool TMyTexture::LoadScaled() {
    Trace(TraceTexLib + 12);
    if (!LoadPicture()) {
        return false;
    }
    const TPicture& picture = *SharedPicture();
    SourceWidth = picture.Width;
    SourceHeight = picture.Height;
    const bool cropped = CropRect.Right != 0;
    const int32_t frameWidth = cropped ? CropRect.Right - CropRect.Left + 1 : picture.Width;
    const int32_t frameHeight = cropped ? CropRect.Bottom - CropRect.Top + 1 : picture.Height;
    auto scaled = [this](int32_t side) {
        // Very small pictures would round to 0 at a low scale; the lower bound of 1 keeps at least
        // one pixel per side.
        return std::max(1, RoundInt(static_cast<double>(static_cast<float>(side) * Scale)));
    };
    UsedWidth = scaled(frameWidth);
    UsedHeight = scaled(frameHeight);
    TexWidth = NextPowerOfTwo(UsedWidth);
    TexHeight = NextPowerOfTwo(UsedHeight);
    if (TexWidth == 0 || TexHeight == 0) {
        return false;
    }
    ComputeFrame();
    // The picture of a crop group is smaller than the frame and sits at the crop offset inside it, so it is
    // scaled by its own size; stretching it over the whole frame would move its pixels.
    return CreateD3DTexture(picture.GetResampled(TexWidth, TexHeight, CropOffsetX, CropOffsetY, scaled(picture.Width),
                                                 scaled(picture.Height), false),
                            picture.BytesPerPixel);
}

// Computes the texture coordinates of the used part, which lies in the top left corner of the
// power-of-two texture. 100 used pixels of 128 give umax 0.78125. It needs the final used and
// texture sizes, so both loaders call it after setting them and before the device texture is made.
void TMyTexture::ComputeFrame() {
    Trace(TraceTexLib + 13);
    const float umax = TexWidth > 0 ? static_cast<float>(UsedWidth) / static_cast<float>(TexWidth) : 0.0f;
    const float vmax = TexHeight > 0 ? static_cast<float>(UsedHeight) / static_cast<float>(TexHeight) : 0.0f;
    Frame.Origin = {0.0f, 0.0f};
    Frame.Extent = {umax, vmax};
    Frame.HalfSize = {umax / 2.0f, vmax / 2.0f};
    Frame.Centre = Frame.HalfSize;
    Frame.Size = {umax, vmax};
    // An extent of 0 gets an inverse of 0 instead of a division by zero.
    Frame.InverseSize = {umax != 0.0f ? 1.0f / umax : 0.0f, vmax != 0.0f ? 1.0f / vmax : 0.0f};
    Frame.Corners = {TMyPoint{0.0f, 0.0f}, TMyPoint{umax, 0.0f}, TMyPoint{umax, vmax}, TMyPoint{0.0f, vmax}};
    // The angle is twice that between the diagonal and a side of the used rectangle; a square
    // gives a quarter turn. The last two fields hold the sine and cosine of half of it, turned the
    // other way.
    const double angle = 2.0 * DetAtan2(static_cast<double>(UsedWidth), static_cast<double>(UsedHeight));
    Frame.Angle = static_cast<float>(angle);
    Frame.SinAngle = static_cast<float>(DetSin(angle));
    Frame.CosAngle = static_cast<float>(DetCos(angle));
    Frame.SinHalfBack = static_cast<float>(DetSin(-angle / 2.0));
    Frame.CosHalfBack = static_cast<float>(DetCos(-angle / 2.0));
}

// Copies tightly packed pixels into a new device texture of TexWidth by TexHeight. D3DTexture is
// assigned as the very last step, so every failure on the way leaves the member as it was and the
// new texture is freed on return.
bool TMyTexture::CreateD3DTexture(const std::vector<uint8_t>& pixels, int32_t bytesPerPixel) {
    Trace(TraceTexLib + 14);
    if (pixels.empty() || Lib == nullptr || (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        return false;
    }
    const size_t width = static_cast<size_t>(TexWidth);
    const size_t height = static_cast<size_t>(TexHeight);
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    if (pixels.size() < width * height * bpp) {
        return false;
    }
    TMDX& mdx = Lib->Renderer();
    GfxDevice* device = mdx.Device();
    if (device == nullptr || !mdx.IsCreated()) {
        return false;
    }
    std::unique_ptr<GfxTexture> texture =
        device->CreateTexture(static_cast<uint32_t>(TexWidth), static_cast<uint32_t>(TexHeight));
    if (texture == nullptr) {
        return false;
    }
    uint32_t pitch = 0;
    uint8_t* target = texture->Lock(pitch);
    // The loop below writes 4 bytes for each pixel, so a row must be at least that long. A texture
    // that was locked has to be unlocked before it is given up.
    if (target == nullptr || pitch < width * 4) {
        if (target != nullptr) {
            texture->Unlock();
        }
        return false;
    }
    // The picture holds blue, green, red (and alpha) as the device wants them; 3-byte pixels are opaque.
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* source = pixels.data() + y * width * bpp;
        // Source rows follow each other without gaps, while the device's rows are pitch bytes
        // apart and may be padded, so the two offsets are computed separately.
        uint8_t* row = target + y * pitch;
        for (size_t x = 0; x < width; ++x) {
            row[x * 4 + 0] = source[x * bpp + 0];
            row[x * 4 + 1] = source[x * bpp + 1];
            row[x * 4 + 2] = source[x * bpp + 2];
            row[x * 4 + 3] = bpp == 4 ? source[x * bpp + 3] : 255;
        }
    }
    if (!texture->Unlock()) {
        return false;
    }
    // Binding the texture and setting its stage states changes the renderer's current state:
    // whatever texture was bound before is replaced by this one. The raw pointer stays valid after
    // the move below, since only the ownership changes hands.
    mdx.SetTextureInterface(texture.get());
    device->SetSamplerFilter(0, GfxFilter::Linear, GfxFilter::Linear);
    mdx.SetTextureWrap(IsWrapping());
    mdx.SetColorOp(GfxTextureOp::Modulate);
    device->SetColorArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
    device->SetAlphaOp(0, GfxTextureOp::Modulate);
    device->SetAlphaArgs(0, GfxTextureArg::Texture, GfxTextureArg::Diffuse);
    D3DTexture = std::move(texture);
    return true;
}

// Frees the device textures of this texture and its copies. Pictures and copy objects remain, so
// pointers handed out by GetLOD stay valid and a later Load need not decode the file again.
void TMyTexture::Release() {
    Trace(TraceTexLib + 15);
    D3DTexture.reset();
    for (std::unique_ptr<TMyTexture>& copy : Copies) {
        if (copy != nullptr) {
            copy->Release();
        }
    }
}

// Levels 0 to 7 select a copy scaled to level / 8, so level 4 is half size. Copies are made on
// first request and kept in the base, whichever member of the family was asked. The result is not
// owned by the caller.
TMyTexture* TMyTexture::GetLOD(int32_t level) {
    Trace(TraceTexLib + 16);
    TMyTexture* base = GetBase();
    // The clamp also keeps the level a valid index into Copies. Level 8 means no reduction and
    // yields the very object the call was made on.
    level = std::clamp(level, 0, 8);
    if (level == 8) {
        return this;
    }
    std::unique_ptr<TMyTexture>& copy = base->Copies[static_cast<size_t>(level)];
    if (copy == nullptr) {
        copy = std::make_unique<TMyTexture>(base->Name, base->Lib, base->Index);
        copy->InitCopy(base, static_cast<float>(level) / 8.0f);
        // Load runs only when the copy is created, and its result is not checked here: the copy is
        // returned even if it has no device texture. After a Release it is up to ApplyUsage or the
        // caller to load it again.
        copy->Load();
    }
    return copy.get();
}

TMyTexture* TMyTexture::GetLODByFactor(float factor) {
    Trace(TraceTexLib + 17);
    // Written as a negation so that NaN, for which every comparison is false, also ends up as 0.
    // Then 0.5 picks level 4, and 1 or more picks level 8.
    if (!(factor >= 0.0f)) {
        factor = 0.0f;
    }
    factor = std::min(factor, 1.0f);
    return GetLOD(RoundInt(static_cast<double>(factor * 8.0f)));
}

// A scale of exactly 1 marks a full-size texture; InitCopy gets at most 7 / 8 from GetLOD. A copy
// finds its base through Index, so that index must remain the base's position in the library.
TMyTexture* TMyTexture::GetBase() {
    Trace(TraceTexLib + 18);
    if (Scale == 1.0f || Lib == nullptr) {
        return this;
    }
    return Lib->GetItem(Index);
}

// Marks the whole family together: a copy passes the mark to its base, and the base sets it on
// every existing copy. Marking one reduced level therefore keeps the full-size texture and the
// other levels in use as well.
void TMyTexture::SetInUse(bool inUse) {
    Trace(TraceTexLib + 19);
    if (Base != nullptr) {
        Base->SetInUse(inUse);
        InUse = inUse;
        return;
    }
    InUse = inUse;
    for (std::unique_ptr<TMyTexture>& copy : Copies) {
        if (copy != nullptr) {
            copy->InUse = inUse;
        }
    }
}

// Pictures without alpha wrap, as does a texture whose picture is not loaded. With alpha, one side
// of the uncropped picture must be a power of two. The uncropped size counts because cropping
// would change the sides.
bool TMyTexture::IsWrapping() const {
    Trace(TraceTexLib + 20);
    const TPicture* picture = SharedPicture();
    if (picture == nullptr || picture->BytesPerPixel != 4) {
        return true;
    }
    return IsPowerOfTwoSide(picture->UncroppedWidth) || IsPowerOfTwoSide(picture->UncroppedHeight);
}

// Stores the outline in picture pixels, or leaves OutlineCount at -1 for a trace that was tried
// without success. TraceOutline tells this apart from 0, which means not traced yet. The picture
// must have 4 bytes per pixel, as the alpha byte is read at offset 3.
void TMyTexture::TraceInto(const TPicture& picture, int32_t maxCount, int32_t threshold) {
    Trace(TraceTexLib + 21);
    Outline.clear();
    OutlineCount = -1;
    OutlineThreshold = threshold;
    const int32_t width = picture.Width;
    const int32_t height = picture.Height;
    if (width <= 0 || height <= 0 || picture.Pixels.size() < static_cast<size_t>(width) * height * 4) {
        return;
    }
    // Pixels outside the picture count as empty, so an outline can run along the picture's border
    // and still close. Alpha must be greater than the threshold; an equal value is empty.
    auto solid = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               picture.Pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] > threshold;
    };
    int32_t startX = -1;
    int32_t startY = -1;
    // The first solid pixel in reading order has nothing solid above it, so its upper left corner
    // is on the boundary and the first step to the right is possible.
    for (int32_t y = 0; y < height && startX < 0; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (solid(x, y)) {
                startX = x;
                startY = y;
                break;
            }
        }
    }
    if (startX < 0) {
        return;
    }
    // Edge (x, y)-(x + 1, y) at y * width + x; edge (x, y)-(x, y + 1) at y * (width + 1) + x.
    std::vector<bool> horizontalUsed(static_cast<size_t>(width) * (height + 1), false);
    // There is one more row of horizontal edges than of pixels, and one more column of vertical
    // edges, because the far border has edges too.
    std::vector<bool> verticalUsed(static_cast<size_t>(width + 1) * height, false);
    auto horizontal = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * width + x; };
    auto vertical = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * (width + 1) + x; };

    std::vector<TMyPoint> points;
    points.reserve(500);
    points.push_back({static_cast<float>(startX), static_cast<float>(startY)});
    int32_t x = startX;
    int32_t y = startY;
    bool closed = false;
    // Goes right along upper edges, left along lower ones, down along right ones and up along left
    // ones. A single solid pixel at (2, 3) gives the corners (2, 3), (3, 3), (3, 4) and (2, 4).
    // Where two solid pixels touch only at a corner, two directions can fit, and the order of the
    // tests decides. The step limit bounds the walk.
    for (int32_t step = 0; step < 100001; ++step) {
        if (x + 1 <= width && solid(x, y) && !solid(x, y - 1) && !horizontalUsed[horizontal(x, y)]) {
            horizontalUsed[horizontal(x, y)] = true;
            ++x;
        } else if (x - 1 >= 0 && !solid(x - 1, y) && solid(x - 1, y - 1) && !horizontalUsed[horizontal(x - 1, y)]) {
            horizontalUsed[horizontal(x - 1, y)] = true;
            --x;
        } else if (y + 1 <= height && solid(x - 1, y) && !solid(x, y) && !verticalUsed[vertical(x, y)]) {
            verticalUsed[vertical(x, y)] = true;
            ++y;
        } else if (y - 1 >= 0 && solid(x, y - 1) && !solid(x - 1, y - 1) && !verticalUsed[vertical(x, y - 1)]) {
            verticalUsed[vertical(x, y - 1)] = true;
            --y;
        } else {
            return;
        }
        // The start is tested before the point is stored, so the first corner does not appear a
        // second time at the end of the outline.
        if (x == startX && y == startY) {
            closed = true;
            break;
        }
        // An outline that gets too long is dropped as a whole, not cut. It may have at most
        // maxCount - 1 points, so the four corners of a single pixel need a maxCount of 5.
        if (static_cast<int32_t>(points.size()) + 1 >= maxCount) {
            return;
        }
        points.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    // A walk that never came back is no outline.
    if (!closed) {
        return;
    }
    Outline = std::move(points);
    OutlineCount = static_cast<int32_t>(Outline.size());
}

// Fills points with every step-th corner of the outline and sets count to the number written. The
// corners are in pixels of the shared picture, for a scaled copy too.
bool TMyTexture::TraceOutline(std::span<TMyPoint> points, int32_t& count, int32_t maxCount, int32_t step,
                              int32_t threshold) {
    Trace(TraceTexLib + 22);
    count = 0;
    const TPicture* picture = LoadPicture() ? SharedPicture() : nullptr;
    if (picture == nullptr || picture->BytesPerPixel != 4) {
        // Without a picture that has alpha, the count goes back to 0 rather than -1, so a later
        // call looks at the picture again.
        Outline.clear();
        OutlineCount = 0;
        return false;
    }
    // The trace is kept for as long as the threshold stays the same. A failed trace has the count
    // -1 and is not repeated for the same threshold either.
    if (OutlineCount == 0 || OutlineThreshold != threshold) {
        TraceInto(*picture, maxCount, threshold);
    }
    if (OutlineCount < 1 || step < 1) {
        return false;
    }
    const int32_t room = static_cast<int32_t>(std::min<size_t>(points.size(), static_cast<size_t>(INT32_MAX)));
    // The integer division keeps the last index inside the outline: 103 corners with step 10 give
    // 10 points, at 0, 10 and so on up to 90. A step above the corner count yields true with a
    // count of 0.
    count = std::min({OutlineCount / step, maxCount, room});
    for (int32_t i = 0; i < count; ++i) {
        points[static_cast<size_t>(i)] = Outline[static_cast<size_t>(i) * static_cast<size_t>(step)];
    }
    return true;
}

namespace {

// Whether every pixel of columns first..last (inclusive) of row y has alpha 0.
bool RowClear(const TPicture& picture, int32_t y, int32_t first, int32_t last) {
    Trace(TraceTexLib + 23);
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
    for (int32_t x = first; x <= last; ++x) {
        if (picture.Pixels[(rowStart + static_cast<size_t>(x)) * 4 + 3] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// Splits the picture into columns by rows cells, each cut into two triangles, and notes for each
// triangle whether all its pixels have alpha 0. Each grid size is computed once and kept. Grids
// are held by pointer, so the returned address stays valid when ClearCells grows. Null means that
// there is no usable picture or that the size is out of range.
const TClear_Tex_Fragments* TMyTexture::GetClearCells(int32_t columns, int32_t rows) {
    Trace(TraceTexLib + 24);
    // A grid finer than the largest texture says nothing more and would only cost memory.
    constexpr int32_t MaxCells = 1024;
    if (columns < 1 || rows < 1 || columns > MaxCells || rows > MaxCells) {
        return nullptr;
    }
    for (const auto& grid : ClearCells) {
        if (grid->Columns == columns && grid->Rows == rows) {
            return grid.get();
        }
    }
    const TPicture* picture = LoadPicture() ? SharedPicture() : nullptr;
    if (picture == nullptr || picture->BytesPerPixel != 4 || picture->Width < 1 || picture->Height < 1) {
        return nullptr;
    }
    auto grid = std::make_unique<TClear_Tex_Fragments>();
    grid->Columns = columns;
    grid->Rows = rows;
    grid->Clear.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 2, false);
    const double fx = static_cast<double>(picture->Width) / columns;
    const double fy = static_cast<double>(picture->Height) / rows;
    const int32_t lastX = picture->Width - 1;
    const int32_t lastY = picture->Height - 1;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y0 = std::clamp(TruncInt(r * fy), 0, lastY);
        // The far edge reaches one pixel into the next cell, so pixels on a shared border are
        // tested for both. With 64 pixels in 4 columns, column 1 covers 16 to 33. The clamp holds
        // the last cell inside the picture.
        const int32_t y1 = std::clamp(TruncInt((r + 1) * fy) + 1, 0, lastY);
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t x0 = std::clamp(TruncInt(c * fx), 0, lastX);
            const int32_t x1 = std::clamp(TruncInt((c + 1) * fx) + 1, 0, lastX);
            bool upperLeft = true;
            bool lowerRight = true;
            for (int32_t y = y0; y <= y1; ++y) {
                // d is the column where the diagonal crosses row y, running from the upper right
                // to the lower left corner. In a cell spanning 0 to 17 both ways, d is 17 in row 0
                // and 0 in row 17. The pixel at d counts for both triangles. A cell of a single
                // row has no slope, so both triangles test all of it.
                const int32_t d = y1 == y0 ? x1 : x1 - RoundInt(static_cast<double>(y - y0) / (y1 - y0) * (x1 - x0));
                const int32_t lowerStart = y1 == y0 ? x0 : d;
                upperLeft = upperLeft && RowClear(*picture, y, x0, d);
                lowerRight = lowerRight && RowClear(*picture, y, lowerStart, x1);
            }
            // Each cell has two neighbouring entries, the upper left triangle first. In a grid of
            // 4 columns, the cell in row 1, column 2 has the entries 12 and 13. IsClearTriangle
            // takes this same index.
            const size_t at = 2 * (static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c));
            grid->Clear[at] = upperLeft;
            grid->Clear[at + 1] = lowerRight;
        }
    }
    ClearCells.push_back(std::move(grid));
    return ClearCells.back().get();
}

// False covers both a triangle with visible pixels and one that could not be examined, so only
// true permits a caller to leave the triangle out.
bool TMyTexture::IsClearTriangle(int32_t columns, int32_t rows, int32_t index) {
    Trace(TraceTexLib + 25);
    const TClear_Tex_Fragments* grid = GetClearCells(columns, rows);
    if (grid == nullptr || index < 0 || static_cast<size_t>(index) >= grid->Clear.size()) {
        return false;
    }
    return grid->Clear[static_cast<size_t>(index)];
}

// ---- The library file ----

bool ReadTexLibFile(TMassFileStream& stream, std::vector<TTexLibEntry>& entries) {
    Trace(TraceTexLib + 26);
    // The output is emptied at once and filled only after the last entry has been read, so a
    // failure halfway returns no partial list.
    entries.clear();
    // Name length, 8 reserved bytes, two flags and 22 reserved bytes.
    constexpr int64_t FixedEntryBytes = 34;
    uint32_t count = 0;
    stream.ReadCardinal(count);
    // The count comes from the file and is checked against the bytes left before memory is
    // reserved for it. With 340 bytes left, at most 10 entries are possible, since even an entry
    // with an empty name takes 34.
    if (stream.Failed() || count > (stream.Size() - stream.Position()) / FixedEntryBytes) {
        return false;
    }
    std::vector<TTexLibEntry> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t length = 0;
        stream.ReadWord(length);
        // Checked before the resize, so that the name is not read beyond the end of the stream.
        if (stream.Failed() || length > stream.Size() - stream.Position()) {
            return false;
        }
        TTexLibEntry entry;
        entry.Name.resize(length);
        stream.Read(entry.Name.data(), length);
        stream.Skip(8);
        entry.Performance = stream.ReadBoolean();
        entry.NoCompression = stream.ReadBoolean();
        stream.Skip(22);
        // Comparing the position as well as the failure state rejects an entry whose skipped bytes
        // reach past the end.
        if (stream.Failed() || stream.Position() > stream.Size()) {
            return false;
        }
        read.push_back(std::move(entry));
    }
    entries = std::move(read);
    return true;
}

// ---- TTexLib ----

TTexLib::TTexLib(TMDX& mdx, const std::string& dataRoot) : Mdx(mdx) {
    Trace(TraceTexLib + 27);
    // The folder is completed before the library file is read, because both its path and the
    // texture checks start from it. A root of "data" becomes "data/Textures\".
    Folder = dataRoot;
    if (!Folder.empty() && Folder.back() != '/' && Folder.back() != '\\') {
        Folder += '/';
    }
    Folder += "Textures\\";
    LoadLibraryFile();
}

// Registers the listed textures in file order, which fixes their indices, and then loads the fixed
// set. Either branch at the end leaves at least one texture in the library, which GetItem depends
// on.
void TTexLib::LoadLibraryFile() {
    Trace(TraceTexLib + 28);
    const std::string path = Folder + LibraryFileName;
    std::vector<TTexLibEntry> entries;
    if (DataFileExists(path)) {
        TMassFileStream stream(path);
        // A damaged file is treated as a missing one: the textures then register on demand.
        ReadTexLibFile(stream, entries);
    }
    for (const TTexLibEntry& entry : entries) {
        // Register returns the existing index for a repeated name, so the flags of the later entry
        // replace those of the earlier one.
        TMyTexture& texture = *Textures[static_cast<size_t>(Register(entry.Name))];
        texture.Performance = entry.Performance;
        texture.NoCompression = entry.NoCompression;
    }
    if (Textures.empty()) {
        AddBuiltInWhite();
    } else {
        LoadFixedTextures();
    }
}

// Provides item 0 when no library entries were read: one opaque white pixel. Setting PictureLoaded
// by hand keeps LoadPicture from looking for a file, as the name is empty. Being permanent, it is
// loaded by ApplyUsage.
void TTexLib::AddBuiltInWhite() {
    Trace(TraceTexLib + 29);
    auto white = std::make_unique<TMyTexture>("", this, 0);
    white->Picture = std::make_unique<TPicture>();
    white->Picture->Width = 1;
    white->Picture->Height = 1;
    white->Picture->BytesPerPixel = 4;
    white->Picture->Pixels = {255, 255, 255, 255};
    white->Picture->UncroppedWidth = 1;
    white->Picture->UncroppedHeight = 1;
    white->PictureLoaded = true;
    white->Permanent = true;
    Textures.push_back(std::move(white));
}

// Compares names exactly, case included; ignoring case is left to GetTexture. The index is the
// position in Textures and is stored in the texture, so entries must not be removed or reordered.
int32_t TTexLib::Register(const std::string& name) {
    Trace(TraceTexLib + 30);
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        if (texture->Name == name) {
            return texture->Index;
        }
    }
    const int32_t index = Count();
    Textures.push_back(std::make_unique<TMyTexture>(name, this, index));
    return index;
}

// Finds a texture regardless of case, and registers it if only its file exists. A name that is
// already registered is returned even when its file is missing. Nothing is decoded or loaded here,
// and the call can make Textures grow.
TMyTexture* TTexLib::GetTexture(const std::string& name) {
    Trace(TraceTexLib + 31);
    if (name.empty()) {
        return nullptr;
    }
    const std::string upper = UpperCase(name);
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        if (texture->UpperName == upper) {
            return texture.get();
        }
    }
    if (!DataFileExists(Folder + name)) {
        return nullptr;
    }
    return Textures[static_cast<size_t>(Register(upper))].get();
}

// Tries ever looser matches: the exact path with an existing file, then a similar file name among
// textures whose file exists, then among all registered ones. Item 0 is the last resort, so the
// result is not null.
TMyTexture* TTexLib::FindTexture(const std::string& name) {
    Trace(TraceTexLib + 32);
    if (!name.empty() && DataFileExists(Folder + name)) {
        if (TMyTexture* texture = GetTexture(name)) {
            return texture;
        }
    }
    if (TMyTexture* texture = FindByFileName(name, true)) {
        return texture;
    }
    if (TMyTexture* texture = FindByFileName(name, false)) {
        return texture;
    }
    return GetItem(0);
}

// Looks for the same file name in another folder first, then for the same name with any extension:
// "LEVELS\ROCK.JPG" can end at "OTHER\ROCK.PNG". Both passes run backwards, so the texture
// registered last wins.
TMyTexture* TTexLib::FindByFileName(const std::string& name, bool existingOnly) {
    Trace(TraceTexLib + 33);
    const std::string upper = UpperCase(name);
    const std::string fileName = upper.substr(FolderLength(upper));
    if (fileName.empty()) {
        return nullptr;
    }
    for (size_t i = Textures.size(); i-- > 0;) {
        const TMyTexture& texture = *Textures[i];
        if ((!existingOnly || texture.FileExists) && texture.UpperName != upper && texture.UpperFileName == fileName) {
            return Textures[i].get();
        }
    }
    const std::string stem = WithoutExtension(fileName);
    for (size_t i = Textures.size(); i-- > 0;) {
        const TMyTexture& texture = *Textures[i];
        if ((!existingOnly || texture.FileExists) && !texture.UpperFileName.empty() &&
            WithoutExtension(texture.UpperFileName) == stem) {
            return Textures[i].get();
        }
    }
    return nullptr;
}

// An index out of range gives item 0 instead of null.
TMyTexture* TTexLib::GetItem(int32_t index) {
    Trace(TraceTexLib + 34);
    if (index < 0 || index >= Count()) {
        index = 0;
    }
    return Textures[static_cast<size_t>(index)].get();
}

// Null means the name is unknown and has no file. A texture that fails to load is still returned
// and stays permanent, so each ApplyUsage tries it again.
TMyTexture* TTexLib::LoadPermanent(const std::string& name) {
    Trace(TraceTexLib + 35);
    TMyTexture* texture = GetTexture(name);
    if (texture != nullptr) {
        texture->Permanent = true;
        texture->Load();
    }
    return texture;
}

// Gives all textures of a folder one common frame, so that differently cropped pictures keep their
// positions relative to each other. Every loadable picture in the folder is decoded and joins in,
// with or without '@' in its name.
bool TTexLib::PrepareCropGroup(const std::string& folder) {
    Trace(TraceTexLib + 36);
    std::vector<TMyTexture*> members;
    TCropRect united;
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        if (texture->Folder != folder || !texture->LoadPicture()) {
            continue;
        }
        const TCropBox& box = texture->Picture->Crop;
        if (members.empty()) {
            united = {box.Left, box.Top, box.Right, box.Bottom};
        } else {
            united.Left = std::min(united.Left, box.Left);
            united.Top = std::min(united.Top, box.Top);
            united.Right = std::max(united.Right, box.Right);
            united.Bottom = std::max(united.Bottom, box.Bottom);
        }
        members.push_back(texture.get());
    }
    // A second pass is needed because the united box is known only after all members were seen.
    // Boxes from 10 to 50 and from 20 to 80 unite to 10 to 80, and the left offsets become 0 and
    // 10.
    for (TMyTexture* texture : members) {
        texture->CropRect = united;
        texture->CropGroup = true;
        texture->CropOffsetX = texture->Picture->Crop.Left - united.Left;
        texture->CropOffsetY = texture->Picture->Crop.Top - united.Top;
    }
    return !members.empty();
}

void TTexLib::ClearUsage() {
    Trace(TraceTexLib + 37);
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        texture->SetInUse(false);
    }
}

void TTexLib::MarkByName(const std::string& name) {
    Trace(TraceTexLib + 38);
    if (TMyTexture* texture = GetTexture(name)) {
        texture->SetInUse(true);
    }
}

// These marks hold only if set after ClearUsage. Numbers without a file are passed over, since
// GetTexture returns null for them, so the ranges may be wider than the set of files. %02d pads 7
// to "07" and prints 100 in full.
void TTexLib::MarkScreenTexturesInUse() {
    Trace(TraceTexLib + 39);
    for (int32_t n = 1; n <= 252; ++n) {
        MarkByName(Numbered("Font\\fnt%03d.png", n));
    }
    for (int32_t n = 0; n <= 100; ++n) {
        MarkByName(Numbered("BoostIcons\\BoostIcon%02d.png", n));
    }
    MarkByName("Menu\\BoostBar1.png");
    MarkByName("Menu\\BoostBar2.png");
    MarkByName("Levels\\water.png");
}

void TTexLib::MarkBeanFigures() {
    Trace(TraceTexLib + 40);
    // The first of the three beans in use decides; a bean that is missing ends the search.
    TMyTexture* bean = GetTexture("Wobbixs\\Fazulky\\skritek_fazole1.png");
    if (bean != nullptr && !bean->InUse) {
        bean = GetTexture("Wobbixs\\Fazulky\\skritek_fazole2.png");
        if (bean != nullptr && !bean->InUse) {
            bean = GetTexture("Wobbixs\\Fazulky\\skritek_fazole3.png");
        }
    }
    if (bean == nullptr || !bean->InUse) {
        return;
    }
    for (int32_t i = 1; i <= 3; ++i) {
        for (int32_t j = 1; j <= 5; ++j) {
            MarkByName(Numbered("Wobbixs\\Fazulky\\skritek_fazole_%d_%d.png", i, j));
        }
    }
}

// The order matters: old marks are cleared first, the screen and level textures are marked next,
// and the bean figures follow because they depend on marks the levels have set. Loading and
// releasing come last, so textures used before and after the change are not reloaded.
void TTexLib::PrepareLevels(std::span<TLevelMedia* const> levels) {
    Trace(TraceTexLib + 41);
    // The pass running now marks what the levels hold once it is done with them.
    if (PreparingLevels) {
        return;
    }
    PreparingLevels = true;
    ClearUsage();
    MarkScreenTexturesInUse();
    for (TLevelMedia* level : levels) {
        if (level != nullptr) {
            level->MarkTexturesInUse(*this);
        }
    }
    MarkBeanFigures();
    ApplyUsage();
    PreparingLevels = false;
}

// A name that is not found still adds a null entry, so each preview keeps the position of its
// name. The textures are looked up but not loaded.
void TTexLib::SetLevelPreviews(std::span<const std::string> names) {
    Trace(TraceTexLib + 42);
    LevelPreviewTextures.clear();
    for (const std::string& name : names) {
        LevelPreviewTextures.push_back(GetTexture(name));
    }
}

// Brings the loaded state in line with the marks: unmarked textures are released, and permanent or
// marked ones are loaded if they are not already. Nothing called in the loop may register a
// texture, as growing Textures would invalidate the iteration.
void TTexLib::ApplyUsage() {
    Trace(TraceTexLib + 43);
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        const bool kept = texture->Permanent || texture->InUse;
        const bool copyInUse =
            std::any_of(texture->Copies.begin(), texture->Copies.end(),
                        [](const std::unique_ptr<TMyTexture>& copy) { return copy != nullptr && copy->InUse; });
        if (!kept && !copyInUse) {
            texture->Release();
            continue;
        }
        // Marking a copy marks its base, so in a usage pass both go together. Before a device reset
        // only what was loaded is marked, and a copy may have been loaded without its base: it comes
        // back on its own (a copy needs only the base's picture) while the base stays released.
        if (kept) {
            texture->Load();
        } else {
            // Resets only the base's own device texture; Release would take the copies along,
            // including the one in use.
            texture->D3DTexture.reset();
        }
        for (std::unique_ptr<TMyTexture>& copy : texture->Copies) {
            if (copy == nullptr) {
                continue;
            }
            if (copy->InUse) {
                copy->Load();
            } else if (!kept) {
                copy->Release();
            }
        }
    }
}

// Records what is loaded so that ApplyUsage can restore exactly that, and so must run before
// ReleaseAll. InUse is written directly because SetInUse would spread the mark across the whole
// family and load levels that were not loaded before.
void TTexLib::MarkLoadedInUse() {
    Trace(TraceTexLib + 44);
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        texture->InUse = texture->IsLoaded();
        for (std::unique_ptr<TMyTexture>& copy : texture->Copies) {
            if (copy != nullptr) {
                copy->InUse = copy->IsLoaded();
            }
        }
    }
}

// Permanent textures are released too; ApplyUsage brings them back whatever their mark.
void TTexLib::ReleaseAll() {
    Trace(TraceTexLib + 45);
    for (const std::unique_ptr<TMyTexture>& texture : Textures) {
        texture->Release();
    }
}

// Fills the tables that other code reads by position. A texture that is not found leaves null in
// its slot and does not move the others.
void TTexLib::LoadFixedTextures() {
    Trace(TraceTexLib + 46);
    for (int32_t c = 0; c < 9; ++c) {
        for (int32_t v = 0; v < 7; ++v) {
            const size_t cs = static_cast<size_t>(c);
            const size_t vs = static_cast<size_t>(v);
            SkinTextures[cs][vs] = LoadPermanent(Numbered("Wobbixs\\TourWobbixs\\wz_%d_%d.png", c, v));
            // The first 63 entries are 9 groups of 7, so c = 2 and v = 3 go to slot 17.
            UITextures[cs * 7 + vs] = LoadPermanent(Numbered("Wobbixs\\TourWobbixs desatured\\wz_%d_%d.png", c, v));
        }
    }
    // Names the variant each of the 9 rows shows in the setup table: row 3 uses
    // SkinTextures[3][2]. The loop below reads SkinTextures, so the loop above has to run first.
    constexpr std::array<size_t, 9> setupVariants = {0, 0, 0, 2, 0, 0, 3, 0, 6};
    for (int32_t c = 0; c < 9; ++c) {
        const size_t cs = static_cast<size_t>(c);
        SetupTextures[cs] = LoadPermanent(Numbered("TourMenu\\WobColor_%d.png", c));
        SetupTextures[9 + cs] = LoadPermanent(Numbered("Wobbixs\\TourWobbixs\\wz_ico_%d_0.png", c));
        SetupTextures[18 + cs] = SkinTextures[cs][setupVariants[cs]];
    }
    for (int32_t k = 0; k < 5; ++k) {
        SetupTextures[27 + static_cast<size_t>(k)] = LoadPermanent(Numbered("TourMenu\\AI_Skill_%d.png", k));
    }
    SetupTextures[32] = LoadPermanent("TourMenu\\AI_Human.png");
    const std::array<const char*, 4> gameTypes = {"touch", "diamonds", "race", "capture"};
    for (size_t k = 0; k < gameTypes.size(); ++k) {
        SetupTextures[33 + k] = LoadPermanent(std::string("TourMenu\\gametype-") + gameTypes[k] + "-onRollOver.png");
    }
    for (int32_t k = 0; k < 4; ++k) {
        SetupTextures[38 + static_cast<size_t>(k)] =
            LoadPermanent(Numbered("TourMenu\\game_setup-levelpreview_GameModeIcon%d.png", k));
    }

    // From here on, the order of the calls alone decides the slot: the panel parts take 63 to 80,
    // the next two textures 81 and 82. Adding or removing a name shifts everything after it.
    size_t slot = 63;
    auto permanent = [&](const std::string& name) { UITextures[slot++] = LoadPermanent(name); };
    // Takes a slot like permanent does, but only registers the texture, without loading it or
    // marking it to stay.
    auto onDemand = [&](const std::string& name) { UITextures[slot++] = GetTexture(name); };
    for (int32_t n = 1; n <= 9; ++n) {
        permanent(Numbered("TourMenu\\UI_Panel_part_%d.png", n));
    }
    for (int32_t n = 1; n <= 9; ++n) {
        permanent(Numbered("TourMenu\\UI_Panel_part_%db.png", n));
    }
    permanent("TourMenu\\UI_Panel_Mini.png");
    permanent("TourMenu\\gamescreen-levelname.png");
    for (const char* splash : {"touchlast", "dia", "race", "ctf", "loading"}) {
        onDemand(std::string("TourMenu\\splash_") + splash + ".png");
    }
    for (int32_t n = 1; n <= 12; ++n) {
        permanent(Numbered("TourMenu\\semafor-infinitywheel%02d.png", n));
    }
    for (const char* name :
         {"TourMenu\\semafor-off.png", "TourMenu\\semafor-red.png", "TourMenu\\semafor-yellow.png",
          "TourMenu\\semafor-green.png", "TourMenu\\linka_a.png", "TourMenu\\linka_b.png", "TourMenu\\linka_c.png"}) {
        permanent(name);
    }
    for (int32_t n = 0; n <= 9; ++n) {
        permanent(Numbered("Boosts\\Domky\\domek%d.png", n));
    }
    for (int32_t n = 0; n <= 4; ++n) {
        permanent(Numbered("TourMenu\\SipkaQuest%d.png", n));
    }
    for (const char* hint : {"touchlast", "diamonds", "race", "flag"}) {
        onDemand(std::string("TourMenu\\hint_") + hint + ".jpg");
    }
    for (const char* name : {"Levels\\water.png", "Levels\\WaterBubble3.png", "Levels\\kvapka.png",
                             "Levels\\x_glue1.png", "Levels\\recfill.png"}) {
        permanent(name);
    }
    // Slot 131 is empty but still counted, so that the following list starts at 132.
    UITextures[slot++] = nullptr;
    // Two names occur twice in this list. The second lookup returns the same texture object, so
    // the repeated slots cost no extra memory, but they must stay for the later ones to keep their
    // numbers.
    for (const char* name : {"Menu\\BoostBar1.png",
                             "Menu\\BoostBar2.png",
                             "TourMenu\\cursor_arrow.png",
                             "TourMenu\\ControllerKeys GFX\\controllerArrow.png",
                             "TourMenu\\ControllerKeys GFX\\controllerDot.png",
                             "TourMenu\\gamescreen_left_teamname.png",
                             "TourMenu\\gamescreen_left_playername.png",
                             "TourMenu\\gamescreen_top_playername.png",
                             "TourMenu\\message-box.png",
                             "TourMenu\\players_list-row.png",
                             "TourMenu\\players_list-bottom_row.png",
                             "TourMenu\\players_list-top_row.png",
                             "TourMenu\\theLineA.png",
                             "TourMenu\\theLineB.png",
                             "TourMenu\\game_setup-levelpreview_bgGameModeIcon.png",
                             "TourMenu\\boost-magnetizer.png",
                             "TourMenu\\boost-shield.png",
                             "TourMenu\\boost-superjumper.png",
                             "TourMenu\\boost-star.png",
                             "TourMenu\\boost-flag.png",
                             "TourMenu\\window-large.png",
                             "TourMenu\\Hint.png",
                             "TourMenu\\popup_row_onRollOut.png",
                             "TourMenu\\theLine.png",
                             "TourMenu\\arrow1_Up.png",
                             "TourMenu\\arrow1_Down.png",
                             "TourMenu\\bntNext.png",
                             "TourMenu\\btnBack.png",
                             "TourMenu\\btnNo.png",
                             "TourMenu\\btnPgDown.png",
                             "TourMenu\\btnPgUp.png",
                             "TourMenu\\btnPlus.png",
                             "TourMenu\\btnYes.png",
                             "TourMenu\\dialog-yes_no.png",
                             "TourMenu\\icoAudio.png",
                             "TourMenu\\icoAudioOn.png",
                             "TourMenu\\icoControll.png",
                             "TourMenu\\icoControllOn.png",
                             "TourMenu\\icoVideo.png",
                             "TourMenu\\icoVideoOn.png",
                             "TourMenu\\theLine.png",
                             "TourMenu\\window-large.png",
                             "TourMenu\\window-small.png"}) {
        permanent(name);
    }
    for (const char* key : {"keyLeft", "keyRight", "keyUp", "keyDown", "keyBackspace", "keyEnter", "keyShift",
                            "keySpace", "keyUni", "keyUniWide"}) {
        permanent(std::string("TourMenu\\ControllerKeys GFX\\") + key + ".png");
    }
}

// ---- The device reset ----

TMediaResourceUsers::TMediaResourceUsers(TTexLib& textures, TAll_Meshes& meshes) : Textures(textures), Meshes(meshes) {
    Trace(TraceTexLib + 47);
}

// First step around a device reset: it has to come before ReleaseTextures, after which there would
// be nothing left to record.
void TMediaResourceUsers::MarkLoadedTexturesInUse() {
    Trace(TraceTexLib + 48);
    Textures.MarkLoadedInUse();
}

void TMediaResourceUsers::ReleaseTextures() {
    Trace(TraceTexLib + 49);
    Textures.ReleaseAll();
}

// Loads the textures recorded before the release, so it needs a device that can create textures
// again.
void TMediaResourceUsers::ApplyTextureUsage() {
    Trace(TraceTexLib + 50);
    Textures.ApplyUsage();
}

void TMediaResourceUsers::RebuildMeshes() {
    Trace(TraceTexLib + 51);
    Meshes.RebuildAll();
}

} // namespace wx
