/*
 * Keeps the ordered list of a level's characters and runs the steps that go over the whole of it:
 * loading, making players, moving, deaths, bursts and drawing. Level-placed characters form a
 * block at the front and added ones follow, so many loops depend on position. Adding, erasing or
 * clearing ends in Changed, which tells the host. Restart drops the added characters, has
 * CreatePlayers build them again from the match settings, then resets the list. CheckDeaths
 * decides who dies and hands over to Kill or Burst; a burst appends its pieces to the same list,
 * which is why the loops that can meet growth go by index.
 */
#include "world/wobbixs_man.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/global_sys.h"
#include "core/trace.h"
#include "media/materials.h"
#include "media/mesh.h"

#include <algorithm>

namespace wx {

namespace {

constexpr double TwoPi = 6.283185307179586;
// The smallest character record: the fixed fields, no material, no rolling-sound tables, the reserved
// bytes. A count that the data left cannot hold at this size is damage.
constexpr int32_t MinCharacterRecordBytes = 87;
// Margin beyond the grid at which a character has left the level.
constexpr float FallOutMargin = 1000.0f;
constexpr int32_t DrownFace = 76;
constexpr const char* FallOutSound = "FX\\Pad 4.ogg";

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return PackColor(r, g, b, 0xFF);
}

// An index outside the table takes the nearest end: -1 gives the first colour and 12 gives the
// last.
uint32_t FreePlayColour(int32_t index) {
    const int32_t last = static_cast<int32_t>(FreePlayColours.size()) - 1;
    return FreePlayColours[static_cast<size_t>(std::clamp(index, 0, last))];
}

// The damage at which a character of the material bursts.
float DamageLimit(int32_t material) {
    // Materials without a case of their own, such as 3 and 4, share the default of 15.
    switch (material) {
    case 0:
        return 5.0f;
    case 1:
        return 1.0f;
    case 2:
        return 2.5f;
    case 5:
        return 0.1f;
    default:
        return 15.0f;
    }
}

// Uses up one random draw per call, so CheckDeaths calls it only once a burst is certain; calling
// it for each character would shift all later draws.
int32_t BurstPieceCount() {
    const int32_t extra = Random(2);
    return 3 + extra;
}

} // namespace

const std::array<uint32_t, 12> FreePlayColours{
    Rgb(68, 68, 68), Rgb(90, 82, 25), Rgb(90, 45, 0),  Rgb(100, 52, 52), Rgb(45, 92, 45), Rgb(45, 90, 90),
    Rgb(43, 48, 83), Rgb(68, 35, 68), Rgb(30, 30, 30), Rgb(0, 59, 25),   Rgb(85, 4, 0),   Rgb(65, 0, 0),
};

TWobbixsMan::TWobbixsMan(TWobbixsHost& host) : Host(host) {
    Trace(TraceWobbixsMan + 0);
}

TWobbixsMan::~TWobbixsMan() {
    Trace(TraceWobbixsMan + 1);
    // The level is going too: it is not told, it forgets its borrowed list itself.
    Current = nullptr;
    // Frees from the back, so the order is fixed and character 0 goes last. A plain vector clear
    // promises no order.
    while (!Items.empty()) {
        Items.pop_back();
    }
}

// ---- The list ----

std::unique_ptr<TWobbix> TWobbixsMan::NewBody(int32_t id) {
    return std::make_unique<TWobbix>(Host.World(), id, 0, 0.0f, 0.0f, this);
}

// Callers finish their edit of the list first, because the host may read the roster during the
// call. A CurrentIndex past the end is pulled back onto the last character; -1 passes the test
// untouched and goes on meaning that none is current.
void TWobbixsMan::Changed() {
    if (CurrentIndex >= Count()) {
        SetCurrent(CurrentIndex);
    }
    Host.RosterChanged(*this);
}

void TWobbixsMan::Clear() {
    Trace(TraceWobbixsMan + 2);
    // Current is dropped before the characters are freed, so it does not dangle meanwhile. The
    // host hears of the change once, when the list is already empty.
    Current = nullptr;
    CurrentIndex = -1;
    while (!Items.empty()) {
        Items.pop_back();
    }
    Changed();
}

int32_t TWobbixsMan::IndexOf(const TWobbix* character) const {
    if (character == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < Items.size(); i++) {
        if (Items[i].get() == character) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

TWobbix* TWobbixsMan::At(int32_t index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return Items[static_cast<size_t>(index)].get();
}

// The returned pointer stays good when the list grows or shifts, since only the owning pointers
// move and not the character itself.
TWobbix* TWobbixsMan::AddLevelBody() {
    Trace(TraceWobbixsMan + 3);
    // The level-placed block is in front, so its size is also the index just behind it. With 3
    // level-placed and 2 added characters the new one goes to index 3, the added ones move to 4
    // and 5, and the id is 5, the count before the insertion.
    const int32_t at = LevelBodyCount();
    std::unique_ptr<TWobbix> body = NewBody(Count());
    body->LevelPlaced = true;
    TWobbix* result = body.get();
    Items.insert(Items.begin() + at, std::move(body));
    // With nobody current the new character takes the place. Otherwise the insertion may have
    // pushed the current one back by one, so its index is looked up again.
    if (Current == nullptr) {
        Current = result;
        CurrentIndex = at;
    } else {
        CurrentIndex = IndexOf(Current);
    }
    Changed();
    return result;
}

// Appending shifts nobody, so CurrentIndex needs no update. The id is the count before the append,
// which is also the index the character gets. Unlike AddLevelBody, this does not make a character
// current when none is.
TWobbix* TWobbixsMan::AddBody() {
    Trace(TraceWobbixsMan + 4);
    std::unique_ptr<TWobbix> body = NewBody(Count());
    body->LevelPlaced = false;
    TWobbix* result = body.get();
    Items.push_back(std::move(body));
    Changed();
    return result;
}

int32_t TWobbixsMan::LevelBodyCount() const {
    int32_t n = 0;
    for (const auto& body : Items) {
        if (body->LevelPlaced) {
            n++;
        }
    }
    return n;
}

bool TWobbixsMan::RemoveAt(int32_t index) {
    Trace(TraceWobbixsMan + 5);
    if (index < 1 || index >= Count()) {
        return false;
    }
    EraseAt(index);
    return false;
}

// The index must be valid, as there is no range check here; RemoveAt does that for outside
// callers. Index 0 is accepted, which ReadFromLevel needs when the first record is damaged.
void TWobbixsMan::EraseAt(int32_t index) {
    TWobbix* going = Items[static_cast<size_t>(index)].get();
    if (Current == going) {
        Current = nullptr;
    }
    // Nothing may keep pointing at the character once it is freed: the level's objects, and the contacts
    // the other characters remember from their last steps.
    Host.ForgetCharacter(*going);
    for (const auto& other : Items) {
        for (TWobbixVertex& vertex : other->Vertices) {
            if (vertex.ContactBody == going) {
                vertex.ContactBody = nullptr;
            }
            if (vertex.PrevContactBody == going) {
                vertex.PrevContactBody = nullptr;
            }
        }
    }
    // Out of the list, and the host told, before it is freed: nothing finds it half-destroyed.
    std::unique_ptr<TWobbix> body = std::move(Items[static_cast<size_t>(index)]);
    Items.erase(Items.begin() + index);
    // Characters behind the gap moved down by one, so the index is found again from the pointer.
    // If the erased character was the current one, the pointer is null by now and this gives -1.
    CurrentIndex = IndexOf(Current);
    Changed();
    body.reset();
}

void TWobbixsMan::RemoveAdded() {
    Trace(TraceWobbixsMan + 6);
    // Going backwards, an erase does not shift the indexes still to be visited, and the first
    // level-placed character met marks the end of the added ones. With 2 level-placed and 3 added
    // it removes 4, 3 and 2 and stops at 1.
    for (int32_t i = Count() - 1; i >= 1; i--) {
        if (Items[static_cast<size_t>(i)]->LevelPlaced) {
            break;
        }
        RemoveAt(i);
    }
}

void TWobbixsMan::SetCurrent(int32_t index) {
    if (Items.empty()) {
        Current = nullptr;
        CurrentIndex = -1;
        return;
    }
    CurrentIndex = std::clamp(index, 0, Count() - 1);
    Current = Items[static_cast<size_t>(CurrentIndex)].get();
}

TWobbix* TWobbixsMan::LevelBody(int32_t n) const {
    if (n < 0) {
        return nullptr;
    }
    for (const auto& body : Items) {
        // The count goes down only on level-placed characters, because the right side of the && is
        // skipped for others. For n = 1 the first match lowers n to 0 and the second is returned.
        if (body->LevelPlaced && n-- == 0) {
            return body.get();
        }
    }
    return nullptr;
}

TWobbix* TWobbixsMan::Player(int32_t n) const {
    if (n < 0) {
        return nullptr;
    }
    for (const auto& body : Items) {
        if (body->Participant && n-- == 0) {
            return body.get();
        }
    }
    return nullptr;
}

int32_t TWobbixsMan::PlayerCount() const {
    int32_t n = 0;
    for (const auto& body : Items) {
        if (body->Participant) {
            n++;
        }
    }
    return n;
}

// A null character, or one not in the list, is never met, so the result is then the full number of
// participants and not -1.
int32_t TWobbixsMan::PlayerIndexOf(const TWobbix* character) const {
    int32_t n = 0;
    for (const auto& body : Items) {
        if (body.get() == character) {
            break;
        }
        if (body->Participant) {
            n++;
        }
    }
    return n;
}

TWobbix* TWobbixsMan::FindCarrier(const TBoost* boost) const {
    if (boost == nullptr) {
        return nullptr;
    }
    TWobbix* carrier = nullptr;
    // The search does not stop at a match: if several characters carry the boost, the last in
    // roster order wins. FindLeader does the opposite and returns the first.
    for (const auto& body : Items) {
        if (Host.CarriesBoost(*body, boost)) {
            carrier = body.get();
        }
    }
    return carrier;
}

TWobbix* TWobbixsMan::FindLeader() const {
    for (const auto& body : Items) {
        if (Host.CarriesObjective(*body)) {
            return body.get();
        }
    }
    return nullptr;
}

// ---- Loading and creating ----

bool TWobbixsMan::ReadFromLevel(TMassFileStream& stream) {
    Trace(TraceWobbixsMan + 7);
    // The old characters go before the count is checked, so a refused stream leaves an empty
    // roster.
    Clear();
    const int32_t count = stream.ReadIntegerValue();
    // The count is held against the bytes left before anything is created. With 870 bytes left at
    // most 10 records of 87 bytes fit, so a count of 11 is refused and no characters are made for
    // it.
    const int32_t left = stream.Size() - stream.Position();
    if (stream.Failed() || count < 0 || left < 0 || count > left / MinCharacterRecordBytes) {
        return false;
    }
    for (int32_t i = 0; i < count; i++) {
        TWobbix* body = AddLevelBody();
        if (!body->ReadFromStream(stream)) {
            // The damaged record leaves no half-read character behind.
            EraseAt(IndexOf(body));
            return false;
        }
        // The record names the default figure.
        body->SetFigure(body->BaseFigureId);
        body->ApplyFigure(true, 1.0f, true);
        body->PlaceAt(true, body->SpawnX, body->SpawnY);
    }
    return true;
}

// Needs at least one character in the list. Materials are filled through Assign while the body
// keeps its own material pointers, so it does not end up pointing at those of the first character.
void TWobbixsMan::CopyLookOfFirst(TWobbix& body) {
    const TWobbix& first = *Items.front();
    body.SetFigure(first.FigureId);
    body.BaseFigureId = first.BaseFigureId;
    body.Skid = first.Skid;
    body.Stick = first.Stick;
    body.BaseSkid = first.BaseSkid;
    body.BaseStick = first.BaseStick;
    if (body.Figure->BodyMaterial != nullptr && first.Figure->BodyMaterial != nullptr) {
        body.Figure->BodyMaterial->Assign(first.Figure->BodyMaterial);
    }
    // Item(0) is used below, so a body without a mesh gets one first.
    if (body.Mesh->Count() == 0) {
        body.Mesh->AddMesh();
    }
    if (first.Mesh->Count() > 0) {
        TMesh* mine = body.Mesh->Item(0);
        const TMesh* theirs = first.Mesh->Item(0);
        if (mine->Material != nullptr && theirs->Material != nullptr) {
            mine->Material->Assign(theirs->Material);
        }
    }
}

// Goes from team to member to slot to character, so the slots must already hold their character
// indexes. Members with a slot or character out of range are skipped, and a slot listed in two
// teams keeps the later team. The colour index written here is what ApplyColours reads afterwards.
void TWobbixsMan::ApplyTeams(int32_t limit) {
    const int32_t teams = Host.TeamCount();
    for (int32_t t = 0; t < teams; t++) {
        const int32_t members = Host.TeamMemberCount(t);
        for (int32_t m = 0; m < members; m++) {
            const int32_t slotIndex = Host.TeamMember(t, m);
            if (slotIndex < 0 || slotIndex >= Host.SlotCount()) {
                continue;
            }
            const TRosterSlot slot = Host.Slot(slotIndex);
            if (slot.CharacterIndex < 0 || slot.CharacterIndex >= std::min(limit, Count())) {
                continue;
            }
            TWobbix& body = *Items[static_cast<size_t>(slot.CharacterIndex)];
            body.ColorIndex = slot.ColourIndex;
            body.Team = t;
            body.PlayerSlot = slot.Slot;
        }
    }
}

// Free play makes a number of computer players set by the level name; a match makes one character
// for each slot after slot 0, except on a quest level, where none are added. Both ways end with
// the teams, then the collision groups, then the colours, each of which relies on the characters
// and indexes set up before it.
void TWobbixsMan::CreatePlayers() {
    Trace(TraceWobbixsMan + 8);
    if (Host.IsFreePlay()) {
        Host.ResetMatchSettings();
        const std::string key = Host.LevelKey();
        const bool tutorial = key == "TUTORIAL";
        // The number counts the level's own character too.
        int32_t count = key == "LOGO" ? 9 : 4;
        if (tutorial) {
            Host.FreePlayMatchSettings();
            count = 2;
        }
        if (!Items.empty()) {
            TWobbix& first = *Items.front();
            first.BodyColor = FreePlayColour(Host.Slot(0).ColourIndex);
            first.Bot = true;
            const TMyPoint start = Host.StartPoint(0);
            first.SpawnX = start.X;
            first.SpawnY = start.Y;
            first.ColorIndex = 0;
            // The first character already exists, so count - 1 are added: for a count of 4, i runs
            // from 0 to 2 and start points 1 to 3 are used.
            for (int32_t i = 0; i <= count - 2; i++) {
                TWobbix& body = *AddBody();
                const int32_t slot = Host.AddComputerSlot();
                // Without a free slot the character is still made and plays; it just has no slot
                // pointing at it.
                if (slot >= 0) {
                    Host.SetSlotCharacter(slot, Count() - 1);
                }
                const TMyPoint spawn = Host.StartPoint(i + 1);
                body.SpawnX = spawn.X;
                body.SpawnY = spawn.Y;
                body.Participant = true;
                body.Bot = true;
                body.BotSkill = 0;
                CopyLookOfFirst(body);
                body.BodyColor = FreePlayColour(Host.Slot(i).ColourIndex);
                body.ColorIndex = i + 1;
            }
        }
        // The tutorial took these settings before its players were made; other levels take them
        // after. In both cases the count passed on below is 2, whatever number of characters was
        // created.
        if (!tutorial) {
            Host.FreePlayMatchSettings();
            count = 2;
        }
        Host.SetFreePlayCount(count);
        ApplyTeams(Count());
    } else {
        if (!Host.QuestLevel()) {
            const int32_t slots = Host.SlotCount();
            // Starts at 1 because slot 0 belongs to the level's own character. An empty list ends
            // the loop, since CopyLookOfFirst needs a first character to copy.
            for (int32_t i = 1; i < slots && !Items.empty(); i++) {
                const TRosterSlot slot = Host.Slot(i);
                // Taken before AddBody, the count is the index the new character is about to get.
                Host.SetSlotCharacter(i, Count());
                TWobbix& body = *AddBody();
                body.Participant = true;
                body.Bot = slot.Computer;
                body.BotSkill = slot.Skill;
                CopyLookOfFirst(body);
                body.BodyColor = FreePlayColour(slot.ColourIndex);
            }
        } else {
            Host.QuestMatchSettings();
        }
        const int32_t slots = Host.SlotCount();
        // The level's own character plays slot 0: free play made it a computer player, and in a match it
        // is one only when that slot is (a game of computer players alone), else its player steers it.
        if (slots > 0 && !Items.empty()) {
            const TRosterSlot first = Host.Slot(0);
            if (TWobbix* body = At(first.CharacterIndex)) {
                body->Bot = first.Computer;
                body->BotSkill = first.Skill;
            }
        }
        // Start points go by slot number and not by roster index, and this also covers the level's
        // own character. At returns null for an index out of range, so such slots are passed over.
        for (int32_t i = 0; i < slots; i++) {
            TWobbix* body = At(Host.Slot(i).CharacterIndex);
            if (body != nullptr) {
                const TMyPoint start = Host.StartPoint(i);
                body->SpawnX = start.X;
                body->SpawnY = start.Y;
            }
        }
        ApplyTeams(Count());
    }
    if (Host.NumberedGroups()) {
        // Each participant's roster index is its group, so no two of them share one. This has to
        // wait until all players are in the list.
        for (int32_t i = 0; i < Count(); i++) {
            TWobbix& body = *Items[static_cast<size_t>(i)];
            if (body.Participant) {
                body.CollisionGroup = i;
                body.DefaultGroup = i;
            }
        }
    }
    ApplyColours();
}

// The order matters: the old added characters go first, the players are made next, and the resets
// come last, when spawn points, teams and groups are set. The first character must be a
// participant before CreatePlayers, as the group and colour steps there pass over anyone who is
// not.
void TWobbixsMan::Restart() {
    Trace(TraceWobbixsMan + 9);
    RemoveAdded();
    // The first character plays from its first step on (UpdateAll makes it a participant). It is one
    // before the players are made and reset too, so that the first run after loading starts like every
    // later run: a replay recorded in it plays back the same after a restart.
    if (!Items.empty()) {
        Items.front()->Participant = true;
    }
    CreatePlayers();
    // By index: a reset adds nobody, but the list is not walked by reference across calls out.
    for (int32_t i = 0; i < Count(); i++) {
        Items[static_cast<size_t>(i)]->Reset();
    }
}

void TWobbixsMan::ApplyColours() {
    Trace(TraceWobbixsMan + 10);
    // First pass: every participant gets the plain colours of its own index. The second pass below
    // then overwrites the body colour for the local player's team only.
    for (const auto& body : Items) {
        if (body->Participant) {
            body->BodyColor = Host.SlotColour(0, body->ColorIndex);
            body->SecondColor = Host.SlotColour(3, body->ColorIndex);
        }
    }
    const int32_t local = Host.LocalSlot();
    if (local < 0 || local >= Host.SlotCount()) {
        return;
    }
    const TRosterSlot localSlot = Host.Slot(local);
    const int32_t teams = Host.TeamCount();
    for (int32_t t = 0; t < teams; t++) {
        const int32_t members = Host.TeamMemberCount(t);
        bool hasLocal = false;
        for (int32_t m = 0; m < members; m++) {
            hasLocal = hasLocal || Host.TeamMember(t, m) == local;
        }
        // A team of one keeps its plain colour, as there are no team-mates to mark.
        if (!hasLocal || members < 2) {
            continue;
        }
        for (int32_t m = 0; m < members; m++) {
            const int32_t slotIndex = Host.TeamMember(t, m);
            if (slotIndex < 0 || slotIndex >= Host.SlotCount()) {
                continue;
            }
            TWobbix* body = At(Host.Slot(slotIndex).CharacterIndex);
            if (body != nullptr) {
                // The whole team is shown in the local player's colour index, from different
                // tables. With local slot 2, colour 5 and a team of slots 2 and 3, slot 2 takes
                // entry 5 of table 2 and slot 3 takes entry 5 of table 1.
                body->BodyColor = Host.SlotColour(slotIndex == local ? 2 : 1, localSlot.ColourIndex);
            }
        }
        return;
    }
}

// ---- The play step ----

void TWobbixsMan::UpdateAll() {
    Trace(TraceWobbixsMan + 11);
    if (Items.empty()) {
        return;
    }
    Items.front()->Participant = true;
    // By index with the count of the start: nothing called here adds characters, and if it did they would
    // move first in the next step.
    const int32_t n = Count();
    // The first bound leaves out characters added during the loop; the second keeps the index
    // valid should the list get shorter.
    for (int32_t i = 0; i < n && i < Count(); i++) {
        Items[static_cast<size_t>(i)]->Update();
    }
}

void TWobbixsMan::CheckPickups() {
    Trace(TraceWobbixsMan + 12);
    const int32_t n = Count();
    for (int32_t i = 0; i < n && i < Count(); i++) {
        TWobbix& body = *Items[static_cast<size_t>(i)];
        if (body.Participant && !Host.InShapeBlend(body)) {
            Host.CheckBoostPickups(body);
        }
    }
}

void TWobbixsMan::UpdateCameras() {
    for (const auto& body : Items) {
        body->UpdateCamera();
    }
}

// Only the edge that gravity pulls towards counts, and vertical gravity is looked at first, so
// with diagonal gravity the sides are not tested. For downward gravity and a bottom at 2000, a
// centre at 3000 is still in and one beyond it is out. Without gravity or without a grid nobody
// falls out.
bool TWobbixsMan::FellOut(const TWobbix& body) const {
    TRosterBounds grid;
    if (!Host.GridBounds(grid)) {
        return false;
    }
    if (body.GravityY > 0.0f) {
        return body.CenterY > grid.Bottom + FallOutMargin;
    }
    if (body.GravityY < 0.0f) {
        return body.CenterY < grid.Top - FallOutMargin;
    }
    if (body.GravityX > 0.0f) {
        return body.CenterX > grid.Right + FallOutMargin;
    }
    if (body.GravityX < 0.0f) {
        return body.CenterX < grid.Left - FallOutMargin;
    }
    return false;
}

// Each character meets at most one cause of death per pass, tested in the numbered order. The
// restart is armed once at the end with the delay written last: a participant that drowns (400)
// followed by one that falls out (300) arms 300.
void TWobbixsMan::CheckDeaths() {
    Trace(TraceWobbixsMan + 13);
    int32_t delay = 0;
    const bool fallOut = Host.FallOutKills() && !Host.FallOutBlocked();
    // The bound is that of the start of the pass: the pieces of a character that bursts here are checked
    // from the next step on. Characters are reached by index, as bursting grows the list.
    const int32_t n = Count();
    for (int32_t i = 0; i < n; i++) {
        // The pointer survives the list growing in Burst, because the character itself does not
        // move.
        TWobbix* body = Items[static_cast<size_t>(i)].get();
        if (body->Dead || body->GateTravel > 0) {
            continue;
        }
        // 1. Drowned.
        if (body->Participant && body->Air <= 0) {
            Kill(body, {});
            // Kill has stopped the face, so the drowning face is started after it. Dead is lowered
            // just for that call and raised again, otherwise the next pass would handle the
            // character a second time.
            body->Dead = false;
            body->PlayFace(DrownFace, true, 0, false);
            body->Dead = true;
            delay = DeathRestartDelay;
            continue;
        }
        // 2. Squeezed, 3. asked to pop (only the materials that can), 4. damaged beyond the material's limit:
        // the character bursts into pieces (Burst kills it).
        bool bursts = body->MorphLeft == 0 && body->IsSqueezed();
        if (!bursts && body->PopRequest) {
            // The request is used up even when the material cannot pop, so it does not linger
            // until the material changes.
            body->PopRequest = false;
            bursts = body->Material == 1 || body->Material == 2;
        }
        // Reaching the limit exactly is enough: material 1 bursts at 1.0. The lock keeps the same
        // damage from setting off a second burst.
        if (!bursts && body->Damage >= DamageLimit(body->Material) && !body->DamageLocked) {
            body->DamageLocked = true;
            bursts = true;
        }
        if (bursts) {
            Burst(body, BurstPieceCount(), body->Material);
            if (body->Participant) {
                delay = DeathRestartDelay;
            }
            continue;
        }
        // 5. Out of the level.
        if (fallOut && FellOut(*body)) {
            if (body->Participant) {
                Kill(body, FallOutSound);
                delay = FallOutRestartDelay;
            } else {
                // A character that is not a participant returns to its spawn point and arms no
                // restart. Kill still runs for its reports, and the lines after it undo the death;
                // with Dead left set, later passes would skip the character.
                Kill(body, {});
                body->PlaceAt(false, body->SpawnX, body->SpawnY);
                body->Dead = false;
                body->Visible = true;
                body->PopRequest = false;
            }
        }
    }
    if (delay > 0) {
        Host.ArmRestart(delay, true);
    }
}

// A character already dead is returned at once, so its death is reported, and its sound played,
// only once. An empty sound name means a silent death.
TWobbix* TWobbixsMan::Kill(TWobbix* character, const std::string& sound) {
    Trace(TraceWobbixsMan + 14);
    if (character == nullptr || character->Dead) {
        return character;
    }
    Host.RestartParticlesFor(*character);
    character->DeadTimer = 0;
    character->Dead = true;
    if (character->Level != nullptr) {
        character->Level->ReportEvent(TGameEventKind::Death, *character, 0);
    }
    // Kill leaves the character visible, so callers that want it gone must hide it afterwards, as
    // Burst does.
    character->Visible = true;
    character->StopFace();
    Host.GiverGone(character->Id);
    if (!sound.empty()) {
        character->SoundCentre = {character->CenterX, character->CenterY};
        Host.PlayDeathSound(*character, sound);
    }
    return character;
}

// The splash and bubbles come first, then the character is killed, then the pieces are added. The
// random draws follow the order of the statements, so moving one changes every later draw and with
// it the replay.
TWobbix* TWobbixsMan::Burst(TWobbix* character, int32_t pieces, int32_t kind) {
    Trace(TraceWobbixsMan + 15);
    if (character == nullptr || character->Dead) {
        return character;
    }
    const TMyPoint centre{character->CenterX, character->CenterY};

    // A water body splashes.
    if (kind == 2) {
        Host.BeginSplash(5.0f);
        for (int32_t i = 0; i < SplashParticleCount; i++) {
            const double a = Random() * TwoPi;
            const double r = Random();
            const double ca = DetCos(a) * r;
            const double sa = DetSin(a) * r;
            TSplashParticle particle;
            particle.X = static_cast<float>(static_cast<double>(centre.X) + 10.0 * ca);
            particle.Y = static_cast<float>(static_cast<double>(centre.Y) + 10.0 * sa);
            // Half of the last step's sideways movement is added: a centre that went from 100 to
            // 104 gives the drops 2 more.
            particle.VelX = static_cast<float>(2.5 * ca + 0.5 * static_cast<double>(centre.X - character->PrevCenterX));
            // The fixed -5 tilts the spray upwards, as Y grows downwards here: sa = 1 gives -10,
            // sa = 0 gives -5 and sa = -1 gives 0.
            particle.VelY = static_cast<float>(-5.0 * sa - 5.0);
            const double size = Random();
            particle.Size = static_cast<float>(10.0 + 6.0 * size);
            const int32_t sort = Random(2);
            particle.Sort = 2 + sort;
            // Each draw gets its own variable because C++ leaves the evaluation order of call
            // arguments open; drawing inside the PackColor call could mix up the channels between
            // builds.
            const int32_t red = Random(55);
            const int32_t green = Random(55);
            const int32_t blue = Random(100);
            const int32_t alpha = Random(75);
            particle.Colour = PackColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                        static_cast<uint8_t>(100 + blue), static_cast<uint8_t>(100 + alpha));
            const int32_t life = Random(26);
            particle.Life = 10 + life;
            Host.AddSplash(particle);
        }
    }

    // Bubbles where the centre lies in water.
    if (TWater* water = Host.FindWaterAt(centre); water != nullptr) {
        for (int32_t i = 0; i < BurstBubbleCount; i++) {
            const double ox = Random();
            const double oy = Random();
            const double vx = Random();
            const double vy = Random();
            // The offset is centred on the burst: a draw of 0.5 gives no shift and a draw of 0
            // gives 15 to the left or up. The velocity works the same way, with 8 in place of 15.
            const TMyPoint position{static_cast<float>(static_cast<double>(centre.X) + 30.0 * ox - 15.0),
                                    static_cast<float>(static_cast<double>(centre.Y) + 30.0 * oy - 15.0)};
            const TMyPoint velocity{static_cast<float>(16.0 * vx - 8.0), static_cast<float>(16.0 * vy - 8.0)};
            Host.AddBubble(*water, position, velocity);
        }
    }

    // Kind 5 leaves no pieces; the character just dies and vanishes.
    if (kind == 5) {
        Kill(character, {});
        character->Dead = true;
        character->Visible = false;
        return character;
    }

    float spread = kind == 2 ? 1.0f : 5.0f;
    // Material 0 overrides the value chosen by kind, so its pieces fly apart at 2.5 times the
    // push, or 0.5 times when in water.
    if (character->Material == 0) {
        spread = character->AnyInWater ? 0.5f : 2.5f;
    }
    const int32_t mode = character->Material == 0 ? 0 : 3;
    Kill(character, {});
    for (int32_t i = 0; i < pieces; i++) {
        // The reference stays valid through later AddBody calls, as only the owning pointers are
        // moved when the list grows.
        TWobbix& piece = *AddBody();
        TMyPoint push{0.0f, 0.0f};
        piece.MakePiece(*character, i, pieces, mode, push);
        float x = push.X * spread;
        float y = push.Y * spread;
        const double turn = Random();
        RotateXY(x, y, static_cast<float>(1.0 + turn));
        piece.AddRandomVelocity(x, y, 1.0f);
        // The count after adding differs for each piece, so no two pieces of a burst share a
        // group. With 4 characters before the burst, the pieces get 5, 6, 7 and so on.
        const int32_t group = Count();
        piece.CollisionGroup = group;
        piece.DefaultGroup = group;
        piece.CompanionGroup = group;
        piece.DefaultCompanionGroup = group;
    }
    character->Dead = true;
    // Has to follow Kill, which made the character visible; the pieces now stand in its place.
    character->Visible = false;
    return character;
}

// ---- Drawing ----

int32_t TWobbixsMan::RenderLayer(int32_t key) {
    const int32_t n = Count();
    if (n == 0) {
        return 0;
    }
    // From the one after the camera character, so that it is drawn last among its layer.
    const int32_t start = IndexOf(Host.CameraCharacter()) + 1;
    int32_t triangles = 0;
    // With 4 characters and the camera on index 1, start is 2 and the order is 2, 3, 0, 1. Without
    // a camera character IndexOf gives -1, so start is 0 and the plain roster order is used.
    for (int32_t k = 0; k < n; k++) {
        TWobbix& body = *Items[static_cast<size_t>((start + k) % n)];
        if (body.RenderLayer != key) {
            continue;
        }
        if (GlobalSys != nullptr) {
            GlobalSys->StartTimer("WOBBIX_RENDER");
        }
        body.Render();
        // Read after Render, so that the count belongs to this drawing.
        triangles += body.TriangleCount;
    }
    return triangles;
}

bool TWobbixsMan::DrawOverlays(int32_t key) {
    bool drawn = false;
    for (const auto& body : Items) {
        const TWobFigure* figure = body->Figure.get();
        if (figure == nullptr || figure->OverlayTexture == nullptr || figure->OverlayLayer != key) {
            continue;
        }
        // The view is set up at the first overlay that matches and at most once per call. When
        // nothing matches it is left alone and false is returned.
        if (!drawn) {
            Host.SetupOverlayView(key);
            drawn = true;
        }
        body->DrawOverlay();
    }
    return drawn;
}

// ---- Whole-roster changes ----

void TWobbixsMan::SetAllBots() {
    for (const auto& body : Items) {
        if (body->Participant) {
            body->Bot = true;
        }
    }
}

// Only participants that are already computer players are changed, so SetAllBots has to come first
// if everyone is to get the skill.
void TWobbixsMan::SetBotSkillAll(int32_t skill) {
    for (const auto& body : Items) {
        if (body->Participant && body->Bot) {
            body->BotSkill = skill;
        }
    }
}

// Reaches every character, burst pieces included, and not just the participants.
void TWobbixsMan::TweenGravityAll(bool relative, int32_t steps, float value) {
    for (const auto& body : Items) {
        body->TweenGravityTurn(relative, steps, value);
    }
}

void TWobbixsMan::TweenViewAngleAll(bool relative, int32_t steps, float value) {
    for (const auto& body : Items) {
        body->TweenViewAngle(relative, steps, value);
    }
}

} // namespace wx
