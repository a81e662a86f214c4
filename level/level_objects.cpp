// The level's object lists, the removal of references to an object about to be deleted, the collision
// queries and the level as its characters' world, the detail level and the asset name lists.

#include "core/setup.h"
#include "core/trace.h"
#include "level/ai.h"
#include "level/collision_edges.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "level/multi_sel.h"
#include "media/effects.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "world/boost.h"
#include "world/fragments.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace wx {

namespace {

// The new wind spans this much on each side of the view centre.
constexpr float NewWindHalfSpan = 100.0f;
// Both values go to the TWind constructor in AddWind, which then calls Assign with the wind
// selected at that moment.
constexpr float NewWindWidthDegrees = 80.0f;
constexpr float NewWindStrength = 100.0f;

// The face and effect animations every level uses, in the order they are preloaded. 0053 and 0052 come
// again at the end of the list; a name already collected is not added twice.
constexpr std::array<const char*, 13> FixedAnimations{
    "Animations\\0076.gms",
    "Animations\\0052.gms",
    "Animations\\0053.gms",
    "Animations\\0045.gms",
    "Animations\\0046.gms",
    "Animations\\0047.gms",
    "Animations\\0048.gms",
    "Animations\\0049.gms",
    "Animations\\0050.gms",
    "Animations\\0054.gms",
    "Animations\\0053.gms",
    "Animations\\0052.gms",
    nullptr,
};

// The texture of a figure type; nullptr for types without one.
const char* FigureTextureName(int32_t figureType) {
    // Types 50 and 51 share the pictures of 2 and 4. Two different types can therefore give the
    // same name, which is why CollectFigureTextures looks for duplicates by name and not by type.
    switch (figureType) {
    case 1:
        return "WobStar";
    case 2:
    case 50:
        return "AirStar";
    case 3:
        return "WaterStar";
    case 4:
    case 51:
        return "WobBall";
    case 5:
        return "AirBall";
    case 6:
        return "WaterBall";
    case 7:
        return "WobCube";
    case 8:
        return "AirCube";
    case 9:
        return "WaterCube";
    default:
        return nullptr;
    }
}

// The key under which the texture pass takes each used animation from the library, and frees it again.
constexpr int32_t TexturePassAnimationKey = 111101;
// The frames of the ball figure's animation ("Wobbixs\WobAnims\WobBall 01.png"): every figure in use has
// its own picture for each of them, named with the figure's texture name in place of "WobBall".
constexpr std::string_view BallFramePrefix = "Wobbixs\\WobAnims\\WobBall ";
// The prefix has 25 characters, then come two digits and the four characters of ".png": 25 + 2 + 4
// = 31. The length test and the prefix test together let the texture pass cut the frame number out
// at a fixed place.
constexpr size_t BallFrameNameLength = 31;
// The most figure texture names the pass collects.
constexpr int32_t FigureTextureCapacity = 30;

// Accepts nullptr so that callers can pass an optional texture or a failed lookup without a test
// of their own. It sets the mark and has no way to clear it.
void MarkTexture(TMyTexture* texture) {
    if (texture != nullptr) {
        texture->SetInUse(true);
    }
}

// An object without built meshes passes nullptr here and is skipped. The list's entries themselves
// are dereferenced, so they must not be null.
void MarkMeshTextures(const TMultiMesh* meshes) {
    if (meshes == nullptr) {
        return;
    }
    for (const auto& mesh : meshes->Meshes) {
        MarkTexture(mesh->Texture);
    }
}

// Drops empty names and keeps the order of first appearance. The search is linear, which suits the
// short lists built here; the comparison is exact, so two spellings of one path count as two
// names.
void AddUnique(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

// Selects the entry at index clamped into the list (nullptr and 0 for an empty list).
template <typename T>
void SelectClamped(const std::vector<std::unique_ptr<T>>& list, int32_t index, T*& selected, int32_t& selectedIndex) {
    // The empty case must come first: with no entries the upper bound below would be -1, under the
    // lower bound 0, and std::clamp requires its bounds in order.
    if (list.empty()) {
        selected = nullptr;
        selectedIndex = 0;
        return;
    }
    // With three entries, index 7 selects 2 and index -1 selects 0. The delete methods rely on
    // this when they pass the old index again after the list has shrunk.
    selectedIndex = std::clamp(index, 0, static_cast<int32_t>(list.size()) - 1);
    selected = list[static_cast<size_t>(selectedIndex)].get();
}

// Compares addresses without looking into the object. The result is -1 when the object is not
// listed, a value that DeleteSplineObjAt turns away in its range check.
template <typename T> int32_t IndexIn(const std::vector<std::unique_ptr<T>>& list, const T* object) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == object) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

} // namespace

// ---- References ----

// Each overload follows the same rule order; the rules that cannot concern an object of that kind (a
// level sound's boost is a boost, an emitter's wind a wind) are left out.

void TLevel::ForgetObject(TWater* water) {
    Trace(TraceLevel + 40);
    if (water == nullptr) {
        return;
    }
    // A character refers to a water in two places, for the whole body and for its vertices one by
    // one. Both must be cleared, or the next step could follow a pointer to a freed water.
    for (TWobbix* character : Characters) {
        if (character == nullptr) {
            continue;
        }
        if (character->Water == water) {
            character->Water = nullptr;
        }
        for (TWobbixVertex& vertex : character->Vertices) {
            if (vertex.Water == water) {
                vertex.Water = nullptr;
                // Cleared together with the pointer, so that a vertex does not claim to be in
                // water while it has no water to ask.
                vertex.InWater = false;
            }
        }
    }
    Selection->RemoveObject(water);
    Groups->RemoveObjectEverywhere(water);
}

void TLevel::ForgetObject(TSplineObj* object) {
    Trace(TraceLevel + 41);
    if (object == nullptr) {
        return;
    }
    // The first list entry that is this object and carries a boost lets the boost go.
    for (const auto& entry : SplineObjs) {
        // The object must still be in SplineObjs for this rule to apply, so a delete calls
        // ForgetObject before it takes the entry out of the list.
        if (entry.get() == object && object->Boost != nullptr) {
            // The object knows its boost by the TSplineObjBoost face; the boost list finds the
            // TBoost behind it. If none is found, the object's own pointer is still cleared below.
            if (TBoost* boost = Boosts->FindByFace(object->Boost)) {
                boost->DetachObject();
            }
            object->Boost = nullptr;
            break;
        }
    }
    // Several winds may be tied to the same object, so this loop runs to the end instead of
    // stopping at the first match.
    for (const auto& wind : Winds) {
        if (wind->Object == object) {
            wind->UnlinkObject();
        }
    }
    // A boost whose object this is (also one that is not in the level's list) detaches.
    for (const auto& boost : Boosts->Items) {
        if (boost->Object == object) {
            boost->DetachObject();
        }
    }
    Quests->DetachObject(object);
    Selection->RemoveObject(object);
    Groups->RemoveObjectEverywhere(object);
}

void TLevel::ForgetObject(TParticleSystem* system) {
    Trace(TraceLevel + 42);
    if (system == nullptr) {
        return;
    }
    // Goes through the manager's systems and not the level's ParticleSystems: the drops made for a
    // water are held by the manager without being listed in the level, and their emitters can hold
    // a link as well.
    for (const auto& held : ParticleManager->Systems) {
        if (held->Emiter->LinkedSystem == system) {
            held->Emiter->ForgetLinkedSystem();
        }
    }
    // The quests are told the position in the level's list, so this must run while the system is
    // still listed. For a system outside the list, such as a water's drops, the position is -1.
    Quests->OnParticleSystemDeleted(IndexOfParticleSystem(system));
    Selection->RemoveObject(system);
    Groups->RemoveObjectEverywhere(system);
}

void TLevel::ForgetObject(TWobbix* character) {
    Trace(TraceLevel + 43);
    if (character == nullptr) {
        return;
    }
    // A score hint that followed the character stays where it saw it last and ages out there.
    for (TScoreHint& hint : ScoreHints) {
        if (hint.Attach == character) {
            hint.Attach = nullptr;
        }
    }
    // Here the level's own list is searched, in contrast to the links between systems above, which
    // are looked for in the manager.
    for (TParticleSystem* system : ParticleSystems) {
        if (system->Emiter->Character == character) {
            system->Emiter->ForgetCharacter();
        }
    }
    // A group holds a character's figure, which goes with the character.
    if (TWobFigure* figure = character->Figure.get()) {
        // Selection and groups know the figure, not the character, so it is the figure's address
        // that must be taken out while the character still owns it.
        Selection->RemoveObject(figure);
        Groups->RemoveObjectEverywhere(figure);
    }
}

void TLevel::ForgetObject(TBoost* boost) {
    Trace(TraceLevel + 44);
    if (boost == nullptr) {
        return;
    }
    // The sound stores the boost as a TLevelSoundBoost. The cast brings the pointer to that base
    // type before the comparison, since a base may lie at another address inside the same object.
    for (const auto& sound : LevelSounds) {
        if (sound->Boost == static_cast<TLevelSoundBoost*>(boost)) {
            sound->UnlinkBoost();
        }
    }
    // Taken once, before the two notifications, so that the quests and the boost list get the same
    // position. The boost must therefore still be in the list when this overload is called.
    const int32_t index = Boosts->IndexOf(boost);
    Quests->OnBoostDeleted(index);
    Boosts->OnBoostDeleted(index);
    for (const auto& object : SplineObjs) {
        if (object->Boost == static_cast<TSplineObjBoost*>(boost)) {
            // The link runs both ways: the boost lets go of the object and the object of the
            // boost. Clearing one side alone would leave the other pointing at something that may
            // be gone.
            boost->DetachObject();
            object->Boost = nullptr;
        }
    }
    Selection->RemoveObject(boost);
    Groups->RemoveObjectEverywhere(boost);
}

void TLevel::ForgetObject(TWind* wind) {
    Trace(TraceLevel + 45);
    if (wind == nullptr) {
        return;
    }
    // An emitter keeps a plain pointer to its wind, so it has to be released before the wind is
    // freed.
    for (TParticleSystem* system : ParticleSystems) {
        if (system->Emiter->Wind == wind) {
            system->Emiter->ForgetWind();
        }
    }
    Selection->RemoveObject(wind);
    Groups->RemoveObjectEverywhere(wind);
}

// Removes the quests' references to the object and leaves its boost, winds, selection and groups
// alone. Unlike ForgetObject it may be called while the level has no quests.
void TLevel::DetachFromQuests(TSplineObj* object) {
    Trace(TraceLevel + 46);
    if (Quests != nullptr) {
        Quests->DetachObject(object);
    }
}

// ---- Lists ----

TWater* TLevel::AddWater() {
    Trace(TraceLevel + 47);
    // The new water is appended, so the indices of the existing ones stay valid. Its position,
    // size - 1, is what SelectWater gets below.
    Waters.push_back(std::make_unique<TWater>(this));
    GiveWaterItsDrops(*Waters.back());
    SelectWater(static_cast<int32_t>(Waters.size()) - 1);
    // The list owns the water and the caller borrows it. The pointer survives later growth of the
    // list, because the vector moves its unique_ptr entries and not the waters.
    return Waters.back().get();
}

void TLevel::GiveWaterItsDrops(TWater& water) {
    Trace(TraceLevel + 48);
    // Makes the call repeatable: a water that has its drops keeps them. Without a particle manager
    // nothing is created and Particles stays null, so a later call can still supply them.
    if (water.Particles != nullptr || ParticleManager == nullptr) {
        return;
    }
    // A registered drops system: it steps with the level's others and is freed by the manager.
    TParticleSystem* drops = ParticleManager->CreateDrops(false);
    TParticleSystem_Emiter& emitter = *drops->Emiter;
    emitter.ReservedSingle = 0.0f;
    emitter.FadeOutStep = 10;
    emitter.RenderMode = 2;
    emitter.ImpactFactor = 0.1f;
    emitter.BounceFactor = 0.3f;
    emitter.CarryFactor = 0.3f;
    emitter.TouchProbability = 1.0f;
    emitter.Lives = 10;
    // Without a texture library the drops keep the texture they were created with; the system is
    // linked to the water either way.
    if (TexLib != nullptr) {
        drops->Texture = TexLib->GetTexture(water.ParticleTextureName);
    }
    // A borrowed pointer: the system belongs to the manager. It is not added to ParticleSystems,
    // so the level's index and selection methods do not see it.
    water.Particles = drops;
}

void TLevel::SelectWater(int32_t index) {
    Trace(TraceLevel + 49);
    SelectClamped(Waters, index, SelectedWater, SelectedWaterIndex);
}

TSplineObj* TLevel::AddSplineObj() {
    Trace(TraceLevel + 50);
    SplineObjs.push_back(std::make_unique<TSplineObj>(this, this));
    SelectSplineObj(static_cast<int32_t>(SplineObjs.size()) - 1);
    return SplineObjs.back().get();
}

// Deletes in a fixed order: references first, then the list entry, then the object, then the
// selection and the data derived from the list.
void TLevel::DeleteSplineObjAt(int32_t index) {
    Trace(TraceLevel + 51);
    // Also catches the -1 that IndexOfSplineObj gives for an unknown object, which makes deleting
    // such an object a no-op.
    if (index < 0 || index >= static_cast<int32_t>(SplineObjs.size())) {
        return;
    }
    TSplineObj* object = SplineObjs[static_cast<size_t>(index)].get();
    // Has to come before the erase, because the rule for the object's boost searches SplineObjs
    // for it.
    ForgetObject(object);
    // Out of the list before it is freed, so that nothing its destructor calls finds it there.
    std::unique_ptr<TSplineObj> removed = std::move(SplineObjs[static_cast<size_t>(index)]);
    SplineObjs.erase(SplineObjs.begin() + index);
    // Cleared before the destructor runs, so that code called from it cannot reach the dying
    // object through the selection. SelectSplineObj sets a new selection further down.
    if (SelectedSplineObj == object) {
        SelectedSplineObj = nullptr;
    }
    // Freed at this point and not at the end of the method, so that the selection, the layers and
    // the textures are brought up to date without the object.
    removed.reset();
    // The selection is kept by position. With four objects and index 1 selected, deleting index 0
    // leaves index 1 selected, which is now the former index 2. Deleting the last entry while it
    // is selected moves the selection to the one before.
    SelectSplineObj(SelectedSplineObjIndex);
    Layers->AssignObjects();
    ReloadTextures();
}

// An object that is not in the list gives index -1 and nothing happens. After a successful call
// the pointer passed in is no longer valid.
void TLevel::DeleteSplineObj(TSplineObj* object) {
    Trace(TraceLevel + 52);
    DeleteSplineObjAt(IndexOfSplineObj(object));
}

int32_t TLevel::IndexOfSplineObj(const TSplineObj* object) const {
    Trace(TraceLevel + 53);
    return IndexIn(SplineObjs, object);
}

void TLevel::SelectSplineObj(int32_t index) {
    Trace(TraceLevel + 54);
    SelectClamped(SplineObjs, index, SelectedSplineObj, SelectedSplineObjIndex);
}

TWind* TLevel::AddWind() {
    Trace(TraceLevel + 55);
    TMyPoint centre = Camera.Centre;
    // Without a main layer the camera's centre stands in for the middle of the layer's view
    // rectangle.
    if (const TLayer* main = MainLayer()) {
        centre = {(main->ViewRect.Left + main->ViewRect.Right) / 2.0f,
                  (main->ViewRect.Top + main->ViewRect.Bottom) / 2.0f};
    }
    // The wind runs along a diagonal through the centre: around (500, 300) it goes from (400, 200)
    // to (600, 400).
    const TMyPoint start{centre.X - NewWindHalfSpan, centre.Y - NewWindHalfSpan};
    const TMyPoint end{centre.X + NewWindHalfSpan, centre.Y + NewWindHalfSpan};
    auto wind = std::make_unique<TWind>(start, end, NewWindWidthDegrees, NewWindStrength, this);
    // Must run before SelectWind below, after which SelectedWind would be the new wind itself. For
    // the first wind of a level SelectedWind is null here, as SelectWind leaves it for an empty
    // list.
    wind->Assign(SelectedWind);
    Winds.push_back(std::move(wind));
    SelectWind(static_cast<int32_t>(Winds.size()) - 1);
    // The edges and the grid are built from the wind list, so the new wind takes no part in
    // collision queries until they are built again. This has to follow the push_back.
    BuildCollisionEdges();
    return Winds.back().get();
}

void TLevel::SelectWind(int32_t index) {
    Trace(TraceLevel + 56);
    SelectClamped(Winds, index, SelectedWind, SelectedWindIndex);
}

TParticleSystem* TLevel::AddParticleSystem() {
    Trace(TraceLevel + 57);
    // The manager owns the system and the level lists a plain pointer to it. Removing the list
    // entry alone would not free it; DeleteParticleSystem does both.
    TParticleSystem* system = ParticleManager->CreateDrops(false);
    ParticleSystems.push_back(system);
    SelectParticleSystem(static_cast<int32_t>(ParticleSystems.size()) - 1);
    return system;
}

bool TLevel::DeleteParticleSystem(TParticleSystem* system) {
    Trace(TraceLevel + 58);
    // Runs before the erase because the quests need the system's position. It also runs before the
    // two checks below, so references to the system are dropped even when the method then returns
    // false.
    ForgetObject(system);
    const int32_t index = IndexOfParticleSystem(system);
    if (index < 0) {
        return false;
    }
    // A system the manager does not hold cannot be freed; it stays listed.
    if (!ParticleManager->Remove(system)) {
        return false;
    }
    // From here the system is gone, so the entry is removed by the index found earlier and the
    // pointer is not used again.
    ParticleSystems.erase(ParticleSystems.begin() + index);
    // Passing the old index again clamps it to the shorter list and replaces a selected pointer
    // that may have belonged to the removed system.
    SelectParticleSystem(SelectedParticleSystemIndex);
    return true;
}

// The rule of SelectClamped written out, as this list holds plain pointers and not unique_ptr
// entries.
void TLevel::SelectParticleSystem(int32_t index) {
    Trace(TraceLevel + 59);
    if (ParticleSystems.empty()) {
        SelectedParticleSystem = nullptr;
        SelectedParticleSystemIndex = 0;
        return;
    }
    SelectedParticleSystemIndex = std::clamp(index, 0, static_cast<int32_t>(ParticleSystems.size()) - 1);
    SelectedParticleSystem = ParticleSystems[static_cast<size_t>(SelectedParticleSystemIndex)];
}

// Compares addresses, so it can be asked about a system that is not listed; the result is then -1.
int32_t TLevel::IndexOfParticleSystem(const TParticleSystem* system) const {
    Trace(TraceLevel + 60);
    auto found = std::find(ParticleSystems.begin(), ParticleSystems.end(), system);
    return found == ParticleSystems.end() ? -1 : static_cast<int32_t>(found - ParticleSystems.begin());
}

void TLevel::SelectLevelSound(int32_t index) {
    Trace(TraceLevel + 61);
    SelectClamped(LevelSounds, index, SelectedLevelSound, SelectedLevelSoundIndex);
}

void TLevel::ResetLevelSounds() {
    Trace(TraceLevel + 62);
    for (const auto& sound : LevelSounds) {
        sound->ResetPosition();
    }
}

// ---- Collision edges and world queries ----

const std::vector<TCollisionBody*>& TLevel::CollisionBodies() const {
    Trace(TraceLevel + 63);
    // Asked for by every ray query of every character, so the list is kept and only rebuilt when the roster
    // changed: a step must not allocate.
    size_t count = 0;
    // First pass: walk the roster beside the cache without writing. Null characters are skipped
    // and not counted, so count is a position in the cache and not in Characters.
    bool same = true;
    for (TWobbix* character : Characters) {
        if (character == nullptr) {
            continue;
        }
        // Covers a roster that has grown past the cache as well as a character that was replaced
        // or moved to another position. The length test must come first, since it guards the
        // indexing.
        if (count >= CollisionBodyCache.size() || CollisionBodyCache[count] != &character->Collision) {
            same = false;
            break;
        }
        count += 1;
    }
    // The count also has to match, or a shorter roster would pass: with A, B, C cached and A, B
    // present, both comparisons succeed but 2 is not 3.
    if (same && count == CollisionBodyCache.size()) {
        return CollisionBodyCache;
    }
    // clear() keeps the vector's memory, so rebuilding allocates nothing unless the roster
    // outgrows what it held before.
    CollisionBodyCache.clear();
    for (TWobbix* character : Characters) {
        if (character != nullptr) {
            CollisionBodyCache.push_back(&character->Collision);
        }
    }
    // Callers get a reference to the cache itself. A later call may change its contents after a
    // roster change, so ask again instead of keeping the reference or pointers into it.
    return CollisionBodyCache;
}

// Hands the level's objects, bodies, winds and waters to the shared builder as plain pointers;
// ownership stays with the level. Call it again after a change to these lists, as AddWind does,
// since the queries below work on the Grid it fills.
void TLevel::BuildCollisionEdges() {
    Trace(TraceLevel + 64);
    std::vector<TSplineObj*> objects;
    objects.reserve(SplineObjs.size());
    for (const auto& object : SplineObjs) {
        objects.push_back(object.get());
    }
    std::vector<TWindShape*> winds;
    winds.reserve(Winds.size());
    for (const auto& wind : Winds) {
        winds.push_back(wind.get());
    }
    std::vector<TWaterShape*> waters;
    waters.reserve(Waters.size());
    for (const auto& water : Waters) {
        waters.push_back(water.get());
    }
    const std::vector<TCollisionBody*>& bodies = CollisionBodies();
    // A layer the level does not hold has no depth factor; only layer 0 counts as the main plane then, so
    // that a level without layer records still has its ground.
    const TLayerDepth layerDepth = [this](int32_t layer) {
        // The lookup is handed over as a function, so the builder can ask for the depth of a layer
        // without knowing TLayers or the level.
        const TLayer* found = Layers != nullptr ? Layers->GetLayer(layer) : nullptr;
        if (found == nullptr) {
            return layer == CollisionLayer ? MainLayerDepth : 0.0f;
        }
        return found->Depth;
    };
    // The qualifier is needed: inside the class the plain name would find this method and hide the
    // free function that does the work.
    wx::BuildCollisionEdges(objects, bodies, winds, waters, this, Edges, Grid, layerDepth);
}

bool TLevel::RayCast(float& hitX, float& hitY, float startX, float startY, float endX, float endY,
                     TCollisionEdge*& hitEdge, const TCollisionBody* moving, TCollisionBody*& hitCharacter) {
    Trace(TraceLevel + 65);
    // The bodies are fetched for each query, so a character that joined or left since the last one
    // is taken into account without rebuilding the edges.
    const std::vector<TCollisionBody*>& bodies = CollisionBodies();
    return wx::RayCast(Grid.get(), bodies, hitX, hitY, startX, startY, endX, endY, hitEdge, moving, hitCharacter);
}

bool TLevel::RayHitsCharacter(const TMyPoint& firstVertex, const TMyPoint& newPosition, const TCollisionBody* moving,
                              TCollisionBody*& hitCharacter, uint8_t flag, const TMyPoint& secondVertex) {
    Trace(TraceLevel + 66);
    const std::vector<TCollisionBody*>& bodies = CollisionBodies();
    return wx::RayHitsCharacter(bodies, firstVertex, newPosition, moving, hitCharacter, flag, secondVertex);
}

bool TLevel::FindWaterAt(TWater*& water, float x, float y) {
    Trace(TraceLevel + 67);
    // Set before the search, so a caller that ignores the result still sees null when no water is
    // found.
    water = nullptr;
    TWaterShape* shape = nullptr;
    if (!wx::FindWaterAt(Grid.get(), shape, x, y)) {
        return false;
    }
    // The grid holds only the level's waters; map the shape back to its water.
    for (const auto& candidate : Waters) {
        // The search returns the shape, a base of TWater. Comparing as shapes finds the owning
        // list entry without a downcast.
        if (static_cast<TWaterShape*>(candidate.get()) == shape) {
            water = candidate.get();
            return true;
        }
    }
    return false;
}

// ---- Settings and asset lists ----

bool TLevel::IsFreePlay() const {
    Trace(TraceLevel + 68);
    // With no match hook installed the level counts as outside a match, and ReplayMode alone
    // decides.
    const bool inMatch = LevelHooks.InMatch ? LevelHooks.InMatch() : false;
    return !inMatch && !ReplayMode;
}

// Works out the detail scale from the settings, the screen size and the number of local players,
// then brings objects, characters and meshes in line with it.
void TLevel::ApplyDetailSettings() {
    Trace(TraceLevel + 69);
    const int32_t details = Setup != nullptr ? Setup->Details : 0;
    // Settings 1 and 2 give a half and a quarter; other values, and missing settings, give full
    // detail.
    SetupDetail = details == 1 ? 0.5f : details == 2 ? 0.25f : 1.0f;
    float scale = 1.0f;
    if (Setup != nullptr) {
        const float area = static_cast<float>(Setup->ResolutionX) * static_cast<float>(Setup->ResolutionY);
        // The root turns a ratio of areas into a ratio of lengths: four times the reference area
        // gives a scale of 2, not 4.
        scale = std::sqrt(area / DetailReferenceArea);
    }
    const int32_t localHumans = MatchSettings != nullptr ? MatchSettings->LocalHumanCount() : 0;
    if (localHumans > 1) {
        // More local players lower the scale by the root of their number, so four halve it. The
        // test for more than one also keeps a count of zero out of the division. With a scale of
        // 2, four players and detail setting 1, the result is 2 / 2 * 0.5 = 0.5.
        scale /= std::sqrt(static_cast<float>(localHumans));
    }
    DetailScale = scale * SetupDetail;
    // Both copies of the scale are written before the updates below, which get no scale as an
    // argument.
    EffectsView.DetailScale = DetailScale;
    for (const auto& object : SplineObjs) {
        object->UpdateTextureLOD();
    }
    for (TWobbix* character : Characters) {
        if (character != nullptr) {
            character->UpdateDetailLevel();
            character->UpdateMesh();
        }
    }
    AllMeshes().RebuildAll();
}

void TLevel::ReloadTextures() {
    Trace(TraceLevel + 70);
    // The hook does the work; where none is installed the call does nothing, so a delete can call
    // it unconditionally.
    if (LevelHooks.RefreshTextures) {
        LevelHooks.RefreshTextures();
    }
}

void TLevel::CollectUsedAnimations() {
    Trace(TraceLevel + 71);
    // The list is built afresh on each call, in the order fixed names, boost sounds, objects,
    // speeches. References into UsedAnimations do not outlive another call.
    UsedAnimations.clear();
    for (const char* name : FixedAnimations) {
        // The table's last entry is nullptr, and a std::string must not be made from a null
        // pointer.
        if (name != nullptr) {
            AddUnique(UsedAnimations, name);
        }
    }
    for (const auto& boost : Boosts->Items) {
        if (boost->SoundFile.empty() || FrameAnimMan == nullptr) {
            continue;
        }
        // The face key of voices, not a fresh key: a key drawn here would move the keys that speeches get.
        TFrmAnim* animation = FrameAnimMan->GetAnimForSound(FrmAnimKeyVoiceFace, boost->SoundFile);
        if (animation != nullptr) {
            // What the list needs is the name, copied here. The instance is handed back right
            // after, so the copy has to come first.
            AddUnique(UsedAnimations, animation->Name);
            FrameAnimMan->RemoveAnim(animation);
        }
    }
    for (const auto& object : SplineObjs) {
        AddUnique(UsedAnimations, object->FrameAnimName);
    }
    for (const auto& quest : Quests->Items) {
        for (const auto& item : quest->Speeches.Items) {
            const TSpeech& speech = *item;
            AddUnique(UsedAnimations, speech.AnimationFile);
        }
    }
}

// Appends to names without clearing, so that PreloadSamples can gather several levels in one list.
// Empty names are left out, but duplicates are not filtered here. As a side effect UsedAnimations
// is rebuilt.
void TLevel::CollectSampleNames(std::vector<std::string>& names) {
    Trace(TraceLevel + 72);
    const auto add = [&names](const std::string& name) {
        if (!name.empty()) {
            names.push_back(name);
        }
    };
    // The boost's take sound can depend on the kind of figure file; the lookup is passed in, so
    // the boost needs no access to Selection2.
    const auto figureFileKind = [this](int32_t figure) { return Selection2->FigureFileKind(figure); };
    for (const auto& boost : Boosts->Items) {
        add(boost->ResolveTakeSound(figureFileKind));
        add(boost->GetOwnTakeSound());
        add(boost->AmbientSound);
        add(boost->SoundFile);
    }
    for (const TParticleSystem* system : ParticleSystems) {
        add(system->BounceSound);
        add(system->WaterSound);
        add(system->TouchSound);
        add(system->CycleSound);
    }
    // Must come before the loop below, which reads the list this call fills.
    CollectUsedAnimations();
    if (FrameAnimMan != nullptr) {
        for (const std::string& name : UsedAnimations) {
            // A passing instance under the preload's own key tells the animation's voice; it goes at once.
            TFrmAnim* animation = FrameAnimMan->GetAnim(name, FrmAnimKeyPreload);
            if (animation != nullptr) {
                add(animation->SoundName);
                // Follows the use of SoundName, because the animation must not be touched once it
                // has been handed back.
                FrameAnimMan->RemoveAnim(animation);
            }
        }
    }
    for (const auto& sound : LevelSounds) {
        add(sound->SampleName);
    }
}

void TLevel::PreloadSamples() {
    Trace(TraceLevel + 73);
    if (SoundMan == nullptr) {
        return;
    }
    // Without a slot hook this level is the whole set, and the second entry stays null and is
    // skipped.
    std::array<TLevel*, 2> levels{this, nullptr};
    if (LevelHooks.LevelSlots) {
        levels = LevelHooks.LevelSlots();
    }
    std::vector<std::string> names;
    for (TLevel* level : levels) {
        if (level != nullptr) {
            level->CollectSampleNames(names);
        }
    }
    // A level loaded outside the slots still needs its own.
    if (levels[0] != this && levels[1] != this) {
        // Reached when neither slot holds this level. Without that test, a level in a slot would
        // have its names collected twice.
        CollectSampleNames(names);
    }
    // The names of the levels go over in one call, so the sound manager sees the full set at once.
    SoundMan->PreloadLevelSamples(names);
}

// The first count entries of names are the valid ones; the vector may be longer. The list is
// extended from there until count reaches capacity, and further names are dropped silently.
void TLevel::CollectFigureTextures(std::vector<std::string>& names, int32_t& count, int32_t capacity) {
    Trace(TraceLevel + 74);
    const auto add = [&](int32_t figureType) {
        const char* name = FigureTextureName(figureType);
        // Besides the limit, this turns away a count that does not fit the vector, since the
        // search below forms an iterator at begin() + count.
        if (name == nullptr || count >= capacity || count < 0 || count > static_cast<int32_t>(names.size())) {
            return;
        }
        // Looks at the valid part alone; an equal name in an old entry behind it does not count as
        // collected.
        if (std::find(names.begin(), names.begin() + count, name) != names.begin() + count) {
            return;
        }
        // An entry beyond the valid part is overwritten before the vector grows. With three
        // entries and count 1 the name goes to position 1 and count becomes 2; with count 3 it is
        // appended.
        if (count < static_cast<int32_t>(names.size())) {
            names[static_cast<size_t>(count)] = name;
        } else {
            names.emplace_back(name);
        }
        count += 1;
    };
    if (const TWobbix* first = FirstCharacter()) {
        // The current figure and the base figure can differ, and the pictures of both may be
        // needed. When they are the same, or share a picture, the duplicate test keeps one name.
        add(first->FigureId);
        add(first->BaseFigureId);
    }
    for (const auto& boost : Boosts->Items) {
        // A morpher boost carries a figure type of its own, which no character need have yet, so
        // its pictures are collected in advance.
        if (boost->BoostKind == BoostKindMorpher) {
            add(boost->FigureId);
        }
    }
}

// Marks the textures that the level's contents refer to, first those held by pointer or index,
// then those known by name through figures and animations. Something drawn by the level with a
// texture not reached here stays unmarked by this pass.
void TLevel::MarkTexturesInUse(TTexLib& textures) {
    Trace(TraceLevel + 75);
    for (TWobbix* character : Characters) {
        if (character != nullptr) {
            MarkTexture(character->Texture);
            MarkTexture(character->Figure != nullptr ? character->Figure->Texture : nullptr);
        }
    }
    for (const auto& object : SplineObjs) {
        MarkMeshTextures(object->Meshes.get());
        // Side walks keep meshes of their own beside the object's, so their textures have to be
        // marked separately.
        for (const TSideWalk& sideWalk : object->SideWalks) {
            MarkMeshTextures(sideWalk.Meshes.get());
        }
    }
    // The sky's parts that its record shows, by registration index; the five cloud textures with the
    // clouds.
    if (Sky != nullptr) {
        const TMSky& sky = *Sky;
        if (sky.CellsShown != 0) {
            // The record holds an index and not a pointer. The lookup's result goes through
            // MarkTexture, which accepts null.
            MarkTexture(textures.GetItem(sky.CellTexture));
        }
        if (sky.DiscShown != 0) {
            MarkTexture(textures.GetItem(sky.DiscTexture));
        }
        if (sky.QuadShown != 0) {
            MarkTexture(textures.GetItem(sky.QuadTexture));
        }
        if (sky.StarsShown != 0) {
            MarkTexture(textures.GetItem(sky.StarTexture));
        }
        if (sky.CloudsOn != 0) {
            for (TMyTexture* cloud : sky.CloudTextures) {
                MarkTexture(cloud);
            }
        }
    }
    if (Fog != nullptr && Fog->Shown != 0) {
        MarkTexture(textures.GetItem(Fog->Texture));
    }
    for (TParticleSystem* system : ParticleSystems) {
        if (system != nullptr) {
            MarkTexture(system->Texture);
        }
    }
    for (const auto& water : Waters) {
        MarkTexture(water->Mesh != nullptr ? water->Mesh->Texture : nullptr);
    }

    // Refreshes UsedAnimations, which is copied further down, so that the pass does not work from
    // a list made before the level changed.
    CollectUsedAnimations();
    std::vector<std::string> figures;
    int32_t figureCount = 0;
    CollectFigureTextures(figures, figureCount, FigureTextureCapacity);
    figures.resize(static_cast<size_t>(figureCount));
    for (const std::string& figure : figures) {
        // For the figure name "AirStar" these are "Wobbixs\WobAnims\AirStar 01.png", "Wobbixs\Coat
        // AirStar.png" and "Wobbixs\Diver AirStar.png".
        textures.MarkByName("Wobbixs\\WobAnims\\" + figure + " 01.png");
        textures.MarkByName("Wobbixs\\Coat " + figure + ".png");
        textures.MarkByName("Wobbixs\\Diver " + figure + ".png");
    }
    // Leaving here is fine for the figures: their first pictures are marked by name above and need
    // no animation library.
    if (FrameAnimMan == nullptr) {
        return;
    }
    // A copy: taking an animation from the library may load object files into the level.
    const std::vector<std::string> animations = UsedAnimations;
    for (const std::string& name : animations) {
        TFrmAnim* animation = FrameAnimMan->GetAnim(name, TexturePassAnimationKey);
        if (animation == nullptr) {
            continue;
        }
        for (TMyTexture* frame : animation->Frames) {
            // The frame itself is marked before the name test, so frames of animations without the
            // ball figure are covered too.
            MarkTexture(frame);
            if (frame == nullptr || frame->Name.size() != BallFrameNameLength ||
                !frame->Name.starts_with(BallFramePrefix)) {
                continue;
            }
            // From "Wobbixs\WobAnims\WobBall 07.png" this takes "07"; for the figure "AirStar" the
            // loop then marks "Wobbixs\WobAnims\AirStar 07.png".
            const std::string number = frame->Name.substr(BallFramePrefix.size(), 2);
            for (const std::string& figure : figures) {
                textures.MarkByName("Wobbixs\\WobAnims\\" + figure + " " + number + ".png");
            }
        }
        // Pairs with GetAnim under the same key, so the pass leaves no instance of its own behind.
        // It has to follow the loop over the frames.
        FrameAnimMan->RemoveAnim(animation);
    }
}

void TLevel::CreateMenuSparkle() {
    Trace(TraceLevel + 76);
    // Created by the manager and kept in MenuSparkle, not in ParticleSystems. The methods that
    // select, index or visit the level's listed systems therefore pass it by.
    MenuSparkle = ParticleManager->CreateDrops(true);
    if (TexLib != nullptr) {
        MenuSparkle->Texture = TexLib->GetTexture("Effects\\hvezda_4.png");
    }
    // Lighting off.
    MenuSparkle->Material->Lighting = 2;
    TParticleSystem_Emiter& emitter = *MenuSparkle->Emiter;
    emitter.SetStartColor(0x00FFFFFFu);
    emitter.SetEndColor(0x00FFFFFFu);
    emitter.Position = {450.0f, 41.0f};
    emitter.Velocity = {0.0f, 0.3f};
    emitter.MinimumSize = 22.0f;
    emitter.MaximumSize = 28.0f;
    // Two pi, a full turn in radians.
    emitter.Spread = 6.2831855f;
    emitter.SpeedRange = 5.0f;
    emitter.Interval = 2;
    emitter.IntervalRange = 0;
    emitter.ImpactFactor = 0.0f;
    emitter.TouchProbability = 0.0f;
    emitter.FadeOutStep = 4;
    MenuSparkle->Gravity = 0.0f;
    emitter.DirectionTable = 5;
    emitter.RenderMode = 0;
    emitter.Size = {0.0f, 40.0f};
    emitter.Drag = 0.97f;
    emitter.Burst = 0;
    emitter.ReservedSingle = 0.0f;
    emitter.FadeInStep = 15;
    emitter.RandomDirectionStart = true;
    emitter.Collide = false;
    emitter.SizeChange = -2.0f;
    emitter.SpawnDistanceLimit = 0.0f;
    emitter.AlwaysSpawn = true;
}

TLayer* TLevel::MainLayer() const {
    Trace(TraceLevel + 77);
    // Null when the level has no layer records; callers such as AddWind need their own fallback.
    return Layers != nullptr ? Layers->GetLayer(0) : nullptr;
}

TWobbix* TLevel::FirstCharacter() const {
    Trace(TraceLevel + 78);
    // Null for an empty roster, and also when the first slot is empty, so the result has to be
    // tested in either case.
    return Characters.empty() ? nullptr : Characters.front();
}

// The visitor must not add to or remove from the list being visited, because that would invalidate
// the loop's iterators. A kind without a case below is passed over.
void TLevel::ForEachLayerObject(TLayerObjectKind kind, const std::function<void(TLayerObject& object)>& visit) {
    Trace(TraceLevel + 79);
    switch (kind) {
    case TLayerObjectKind::Water:
        for (const auto& water : Waters) {
            visit(*water);
        }
        break;
    case TLayerObjectKind::SplineObject:
        for (const auto& object : SplineObjs) {
            visit(*object);
        }
        break;
    case TLayerObjectKind::Wind:
        for (const auto& wind : Winds) {
            visit(*wind);
        }
        break;
    case TLayerObjectKind::ParticleSystem:
        for (TParticleSystem* system : ParticleSystems) {
            visit(*system);
        }
        break;
    }
}

uint32_t TLevel::SkyLightColour() const {
    Trace(TraceLevel + 80);
    // Opaque white when there is no sky, so multiplying by it leaves a colour unchanged.
    return Sky != nullptr ? Sky->GradientTop : 0xFFFFFFFFu;
}

TLightBoost* TLevel::BoostAt(int32_t index) {
    Trace(TraceLevel + 81);
    return Boosts != nullptr ? Boosts->Item(index) : nullptr;
}

// Visits the meshes of objects, their side walks and the waters, with the layer they belong to. A
// side walk takes the layer of its object. The visitor may change a mesh but must leave the lists
// alone.
void TLevel::ForEachLitMesh(const std::function<void(TMesh& mesh, int32_t layer)>& visit) {
    Trace(TraceLevel + 82);
    const auto visitAll = [&visit](const TMultiMesh* meshes, int32_t layer) {
        if (meshes == nullptr) {
            return;
        }
        for (const std::unique_ptr<TMesh>& mesh : meshes->Meshes) {
            visit(*mesh, layer);
        }
    };
    for (const std::unique_ptr<TSplineObj>& object : SplineObjs) {
        visitAll(object->Meshes.get(), object->Layer);
        for (const TSideWalk& sideWalk : object->SideWalks) {
            visitAll(sideWalk.Meshes.get(), object->Layer);
        }
    }
    for (const std::unique_ptr<TWater>& water : Waters) {
        if (water->Mesh != nullptr) {
            visit(*water->Mesh, water->Layer);
        }
    }
}

float TLevel::LayerDepth(int32_t layer) const {
    Trace(TraceLevel + 83);
    const TLayer* found = Layers != nullptr ? Layers->GetLayer(layer) : nullptr;
    // An unknown layer counts as depth 1 here. That differs from the lookup in
    // BuildCollisionEdges, where an unknown layer other than CollisionLayer gets 0, so the two
    // must not be swapped.
    return found != nullptr ? found->Depth : 1.0f;
}

// ---- The level as the characters' world ----

TLevelMedia* TLevelWorld::Media() {
    return &Level;
}

float TLevelWorld::Gravity() const {
    // This and the similar getters below read the level at the moment of the call and keep no
    // copy, so a change in the level shows at the next question.
    return Level.GravityFactor;
}

bool TLevelWorld::RadialGravity() const {
    return Level.RadialGravity;
}

TMyPoint TLevelWorld::GravityCentre() const {
    return Level.GravityCentre;
}

float TLevelWorld::RollFactor() const {
    return Level.RollForceFactor;
}

float TLevelWorld::JumpFactor() const {
    return Level.JumpFactor;
}

bool TLevelWorld::SparksOn() const {
    return Level.DustOn;
}

bool TLevelWorld::GlueEffectsOff() const {
    return Level.GlueEffectsOff;
}

bool TLevelWorld::NoControl() const {
    return Level.ControlsOff;
}

int32_t TLevelWorld::Tick() const {
    return Level.Tick;
}

std::string TLevelWorld::LevelKey() const {
    return Level.Key;
}

bool TLevelWorld::FacesMuted() const {
    return Level.FaceAnimationsOff;
}

float TLevelWorld::DetailZoom() const {
    const float zoom = Level.Zoom.Current;
    // The zoom is taken relative to the base: 3 with a base of 1.5 gives 2. A base of 0 would
    // divide by zero and is treated as no base.
    return Level.ZoomBase != 0.0f && Level.ZoomBase != 1.0f ? zoom / Level.ZoomBase : zoom;
}

bool TLevelWorld::ReplayMode() const {
    return Level.ReplayMode;
}

int32_t TLevelWorld::ReplayLastStep() const {
    // Steps count from 0, so a recording of 100 steps ends at 99, and an empty one gives -1.
    return Level.RecordedLength() - 1;
}

void TLevelWorld::TraceStage(int32_t stage, double value) {
    Trace(TraceLevel + 84);
    // The value is narrowed to float and its bits are passed on as an integer, not its rounded
    // number: 1.0 arrives as 0x3F800000. Differences too small for a float are lost.
    Level.TraceStage(stage, std::bit_cast<int32_t>(static_cast<float>(value)));
}

TFragments* TLevelWorld::Grid() {
    return Level.Grid.get();
}

int32_t TLevelWorld::BodyCount() const {
    // Counts the roster's slots, including empty ones, so Body can return null for an index below
    // this count.
    return static_cast<int32_t>(Level.Characters.size());
}

TWobbix* TLevelWorld::Body(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Level.Characters.size()) {
        return nullptr;
    }
    return Level.Characters[static_cast<size_t>(index)];
}

// The way back from a collision body to its character: the body is a member of the character, so
// its address identifies the owner. Null goes through as null, which lets the ray queries pass on
// a result without a body.
TWobbix* TLevelWorld::OwnerOf(const TCollisionBody* body) const {
    if (body == nullptr) {
        return nullptr;
    }
    for (TWobbix* character : Level.Characters) {
        if (character != nullptr && &character->Collision == body) {
            return character;
        }
    }
    return nullptr;
}

bool TLevelWorld::RayCast(TWobbix* moving, TMyPoint start, TMyPoint end, float& hitX, float& hitY,
                          TCollisionEdge*& edge, TWobbix*& body) {
    Trace(TraceLevel + 85);
    // The query writes to locals first, so that a miss leaves the caller's variables as they were.
    float x = 0.0f;
    float y = 0.0f;
    TCollisionEdge* foundEdge = nullptr;
    TCollisionBody* foundBody = nullptr;
    const TCollisionBody* mover = moving != nullptr ? &moving->Collision : nullptr;
    if (!Level.RayCast(x, y, start.X, start.Y, end.X, end.Y, foundEdge, mover, foundBody)) {
        return false;
    }
    // The outputs change only on a hit, as the step expects.
    hitX = x;
    hitY = y;
    body = OwnerOf(foundBody);
    // A hit reports a body or an edge, not both: when a body was struck the edge is cleared, and
    // the step can tell the two cases apart by which one is set.
    edge = foundBody != nullptr ? nullptr : foundEdge;
    return true;
}

TWobbix* TLevelWorld::RayHitsCharacter(TWobbix* moving, TMyPoint a, TMyPoint b) {
    Trace(TraceLevel + 86);
    if (moving == nullptr) {
        return nullptr;
    }
    TCollisionBody* found = nullptr;
    // The returned flag is not needed: found starts as null and OwnerOf turns null into null. The
    // start point a is passed again as the second vertex, with flag 0.
    Level.RayHitsCharacter(a, b, &moving->Collision, found, 0, a);
    return OwnerOf(found);
}

TWater* TLevelWorld::FindWaterAt(TMyPoint point) {
    Trace(TraceLevel + 87);
    TWater* water = nullptr;
    // The result can be ignored, as the level sets the pointer to null before it searches.
    Level.FindWaterAt(water, point.X, point.Y);
    return water;
}

TWaterInfo TLevelWorld::WaterProperties(const TWater* water) const {
    TWaterInfo info;
    // Without a water the caller gets TWaterInfo as it is default-constructed, so the step needs
    // no test of its own before asking.
    if (water != nullptr) {
        info.Acid = water->Acid;
        info.AcidStrength = water->AcidStrength;
        info.FrictionFactor = water->FrictionFactor;
        info.GravityFactor = water->GravityFactor;
        // The calm surface: the level line through the seed point.
        info.SurfaceLevel = water->SeedPoint.Y;
        info.SplashStrength = water->SplashStrengthFactor;
        info.SplashDropSpeed = water->SplashDropSpeedFactor;
        info.SplashDropSize = water->SplashDropSizeFactor;
    }
    return info;
}

uint8_t TLevelWorld::NavAreaAt(TMyPoint point) const {
    // Area 0 is also the answer when the level has no navigation data.
    return Level.Navigation != nullptr ? Level.Navigation->AreaAt(point) : 0;
}

void TLevelWorld::CountJump(bool sticky) {
    Trace(TraceLevel + 88);
    // A sticky jump raises both counters, so the number of other jumps counted here is the
    // difference between them.
    Level.JumpCount += 1;
    if (sticky) {
        Level.StickyJumpCount += 1;
    }
}

TMyPoint TLevelWorld::StartPoint(int32_t index) const {
    // An index outside the table gives the origin instead of reading past the array, so the caller
    // cannot tell it from a start point that lies at (0, 0).
    if (index < 0 || index >= LevelSpawnPointCount) {
        return {0.0f, 0.0f};
    }
    return Level.SpawnPoints[static_cast<size_t>(index)];
}

const TWobbix* TLevelWorld::CameraBody() const {
    return Level.Player;
}

TLevelSound* TLevelWorld::FindLevelSound(int32_t id) {
    return Level.FindLevelSound(id);
}

} // namespace wx
