// Object meshes and the mesh cache.
//
// An object file stores the outline of its mesh but no usable triangulation, so loading an object means
// triangulating and refining the outline. A ".cache" file beside the object file holds the result of that
// work, already triangulated and refined; when it is there it is read instead and the object file is not
// opened at all. The game only reads cache files: they ship with the data.

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "media/mesh.h"
#include "tools/obj_lib.h"

#include <algorithm>
#include <cctype>

namespace wx {

namespace {

constexpr const char* ObjectFileExtension = ".GMS";
constexpr const char* CacheFileExtension = ".cache";
constexpr int32_t GroupHeaderReserved = 32;
// The first count of a file that carries a group header (and, the second time, a level sound).
constexpr int32_t GroupHeaderCount = -1;

// The folder every object file name is relative to.
std::string ObjectRoot() {
    if (ObjLib != nullptr) {
        return ObjLib->Root();
    }
    return (MassFile != nullptr ? MassFile->DataRoot() : std::string()) + "Objects\\";
}

bool HasObjectFileExtension(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ObjectFileExtension;
}

} // namespace

bool TMesh::LoadGMS(const std::string& path) {
    Trace(TraceMeshCache + 0);
    if (!ReadCache(path)) {
        if (!LoadObjectFileMesh(path, *this)) {
            return false;
        }
        if (!Triangulate()) {
            return false;
        }
        Refine(MaxEdgeLength);
    }
    if (TextureFromSource) {
        ComputeUVs();
    }
    return true;
}

bool TMesh::ReadCache(const std::string& path) {
    Trace(TraceMeshCache + 1);
    if (!HasObjectFileExtension(path)) {
        return false;
    }
    const std::string cachePath = ObjectRoot() + path.substr(0, path.size() - 4) + CacheFileExtension;
    if (!DataFileExists(cachePath)) {
        return false;
    }
    TMassFileStream stream(cachePath);
    // A damaged cache counts as no cache: the caller then triangulates the object file.
    return ReadSections(stream, true) && !stream.Failed();
}

// The object-group frame of an object file: the counts of everything an object file does not hold must be
// empty, then a mesh marker announces the mesh part.
bool LoadObjectFileMesh(const std::string& name, TMesh& mesh) {
    Trace(TraceMeshCache + 2);
    const std::string path = ObjectRoot() + name;
    if (!DataFileExists(path)) {
        return false;
    }
    TMassFileStream stream(path);
    const int32_t leading = stream.ReadIntegerValue();
    if (leading < 0 || leading > stream.Size() - stream.Position()) {
        return false;
    }
    stream.Skip(leading);
    int32_t figures = stream.ReadIntegerValue();
    if (figures == GroupHeaderCount) {
        std::string groupName;
        stream.ReadString(groupName);
        stream.Skip(GroupHeaderReserved);
        figures = stream.ReadIntegerValue();
    }
    if (stream.Failed() || figures > 0) {
        return false;
    }
    static_cast<void>(stream.ReadIntegerValue());
    const int32_t splineObjects = stream.ReadIntegerValue();
    if (stream.Failed() || splineObjects > 0) {
        return false;
    }
    const int32_t winds = stream.ReadIntegerValue();
    if (stream.Failed() || winds > 0) {
        return false;
    }
    const int32_t waters = stream.ReadIntegerValue();
    if (stream.Failed() || waters > 0) {
        return false;
    }
    const int32_t sky = stream.ReadIntegerValue();
    if (stream.Failed() || sky == 1) {
        return false;
    }
    const int32_t boosts = stream.ReadIntegerValue();
    if (stream.Failed() || boosts > 0) {
        return false;
    }
    const int32_t meshMarker = stream.ReadIntegerValue();
    if (stream.Failed() || meshMarker == 0) {
        return false;
    }
    return mesh.LoadFromGMSStream(stream, name);
}

} // namespace wx
