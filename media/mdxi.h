#pragma once
// The holders of the program's vertex and index buffers.
//
// A device reset drops every buffer the device made, so before one the renderer must let go of all of
// them at once, wherever they are held: the dynamic buffers, the quad indices, every mesh and the sky.
// Each buffer therefore lives in a small holder, and every holder is listed in the one registry
// AllResources from its construction to its destruction. ReleaseAll empties every holder; the owners
// fill them again once the device is back.
//
// The registry does not keep its order: a holder that goes is replaced by the last one listed, so that
// removal costs no shifting of the list.

#include "platform/gfx.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wx {

class TMDX;

// What every holder offers the registry.
class TMDX_Resource {
public:
    TMDX_Resource() = default;
    TMDX_Resource(const TMDX_Resource&) = delete;
    TMDX_Resource& operator=(const TMDX_Resource&) = delete;

    // Lets go of the held buffer; nothing when the holder is empty.
    virtual void Release() = 0;

protected:
    ~TMDX_Resource() = default;

    friend class TMDX;
    // The renderer whose buffer register lists this holder, so that the holder can leave it when it goes.
    TMDX* ListedBy = nullptr;
};

class TMDX_VertexBuffer final : public TMDX_Resource {
public:
    TMDX_VertexBuffer();
    ~TMDX_VertexBuffer();

    void Release() override;

    std::unique_ptr<GfxVertexBuffer> Buffer;
};

class TMDX_IndexBuffer final : public TMDX_Resource {
public:
    TMDX_IndexBuffer();
    ~TMDX_IndexBuffer();

    void Release() override;

    std::unique_ptr<GfxIndexBuffer> Buffer;
};

class TMDX_All_Resources {
public:
    // Constant, so that the registry exists before any holder in any unit is constructed.
    constexpr TMDX_All_Resources() = default;

    // Lists the holder; a holder already listed stays listed once.
    void Register(TMDX_Resource* holder);
    // Takes the holder off the list, moving the last entry into its place.
    void Unregister(TMDX_Resource* holder);
    // Empties every listed holder, in list order.
    void ReleaseAll();

    int32_t Count() const { return EntryCount; }
    // The length of the list's storage, which grows in steps of 512 entries.
    int32_t Capacity() const { return static_cast<int32_t>(Entries.size()); }
    // nullptr for an index outside 0 .. Count() - 1.
    TMDX_Resource* Entry(int32_t index) const;

private:
    std::vector<TMDX_Resource*> Entries;
    int32_t EntryCount = 0;
};

// Created before any holder can exist and never destroyed.
extern TMDX_All_Resources& AllResources;

} // namespace wx
