// Taking boosts: the pickup test of a character against the level's list, the take, the effect of every
// kind, the copies in a character's list and their expiry.
//
// Everything here runs inside the simulation step: what it computes must be the same on every peer. The
// answers that differ between machines (which character a local human plays, the screen) only choose
// whether a sound plays or a text shows, or where a HUD symbol is drawn; every random draw is made on
// every peer, whether or not its sound is heard.

#include "core/declars.h"
#include "core/trace.h"
#include "media/mesh.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/wobbix.h"

#include <algorithm>
#include <array>
#include <string>

namespace wx {

namespace {
// Trace ids of the methods below count up from here, 0 in Remove to 4 in ApplyBoost, so a trace
// tells them apart.
constexpr int32_t TraceBoostTake = TraceBoostRecord + 500;

constexpr int32_t StealCooldown = 105;
constexpr int32_t FlagReturnBlock = 500;
// An automatically taken item that was just dropped is ignored until its Age reaches this: at 199
// it still waits, at 200 it can be taken.
constexpr int32_t DroppedItemAge = 200;
constexpr float SkyMessageDistance = 90.0f;
constexpr int32_t PointsHintSteps = 300;
constexpr int32_t TakeTextSteps = 200;
constexpr int32_t RankTextSteps = 200;
// At 10 ms a step this is 10000 seconds, nearly three hours, so the final rank in effect stays on
// show.
constexpr int32_t FinalRankTextSteps = 1000000;
constexpr int32_t SecretCopySteps = 1000;
constexpr int32_t HudSlideSteps = 50;
constexpr float HudSlotShift = 60.0f;
constexpr int32_t AmbientFadeSteps = 200;
constexpr int32_t CarriedLightFadeSteps = 250;
// FadeTo is given milliseconds while the constants here count steps: the ambient fade of 200 steps
// becomes 2000 ms.
constexpr int32_t MillisecondsPerStep = 10;
constexpr int32_t GateTravelSteps = 130;
constexpr int32_t GateTravelDelay = 100;
// Counted from 0, counter values 0 to 5 still give the plain "got it" line and 6 is the first to
// give an emotion line.
constexpr int32_t SecretLinesAfter = 5;

// The array's size is the range of the random draw, so it has to be the same on all peers.
constexpr std::array<const char*, 5> EmotionLines{"Dubb\\Emotion_Good.ogg", "Dubb\\Emotion_Nice.ogg",
                                                  "Dubb\\Emotion_Pretty.ogg", "Dubb\\Emotion_Super.ogg",
                                                  "Dubb\\Emotion_Wow.ogg"};

bool KindIn(int32_t kind, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The effects that run for their time in the taker's list.
bool IsTimedKind(int32_t kind) {
    // This test guards both EffectStarted in ApplyBoost and EffectEnded in ExpireEffects; a timed
    // kind left out of the list would report neither.
    return KindIn(kind, {BoostKindDiver, BoostKindAcidCoat, BoostKindTurbo, BoostKindMagnetizer, BoostKindSkidStick,
                         BoostKindTeleport, BoostKindMagicGate, BoostKindInvisible, BoostKindHiccup});
}

// A character without a level has nobody to report to, and the event is dropped.
void Report(TWobbix& character, TGameEventKind kind, int32_t value) {
    if (character.Level != nullptr) {
        character.Level->ReportEvent(kind, character, value);
    }
}

// One of the emotion lines, drawn on every peer; the line is heard only by a local human.
void EmotionLine(TBoostWorld& host, const TWobbix& character) {
    const int32_t line = RandomInt(static_cast<int32_t>(EmotionLines.size()));
    if (host.IsLocalHuman(character)) {
        host.QueueNarration(EmotionLines[static_cast<size_t>(line)]);
    }
}

// A null result means there is no shape to touch; CheckPickups passes over such a boost.
const TMesh* FirstMesh(const TBoost& boost) {
    if (boost.Object == nullptr || boost.Object->Meshes == nullptr) {
        return nullptr;
    }
    return boost.Object->Meshes->Item(0);
}

// Touching by object mode: 0 the outline or the bounds, 2 the bounds, 3 the outline, 4 always.
bool Touches(const TBoost& boost, const TWobbix& character, int32_t mode) {
    // Answered before the mesh is looked up, so mode 4 needs no shape at all. Star slots use mode
    // 4 but are tested with mode 0 by CheckPickups, or they would be touched from anywhere.
    if (mode == 4) {
        return true;
    }
    const TMesh* mesh = FirstMesh(boost);
    if (mesh == nullptr) {
        return false;
    }
    // The bounds test looks at the character's centre alone; the outline test below is the one
    // that overlaps the character with the polygon.
    const bool inBounds = PointInRectXY(character.CenterX, character.CenterY, mesh->Bounds);
    const auto outline = [&]() {
        return !mesh->Outline.empty() &&
               character.OverlapsPolygon(mesh->Outline.data(), static_cast<int32_t>(mesh->Outline.size()),
                                         &mesh->Bounds);
    };
    switch (mode) {
    case 0:
        // The outline is tested only when the centre lies outside the bounds.
        return inBounds || outline();
    case 2:
        return inBounds;
    case 3:
        return outline();
    default:
        // Mode 1 ends here too: such a boost is not taken by touch.
        return false;
    }
}
} // namespace

// ---- Removing ----

void TBoosts::Remove(TBoost* boost, bool deleteObject, bool deleteEmitters) {
    // Takes a boost out of the list and destroys it, so the caller's pointer is dead afterwards. A
    // boost that is not in this list is left alone. In a character's list the HUD symbols close up
    // and the spline object is kept whatever deleteObject says; that flag counts for the level's
    // list alone.
    Trace(TraceBoostTake + 0);
    const int32_t index = IndexOf(boost);
    if (index < 0) {
        return;
    }
    TBoostWorld& host = Host();
    boost->ReleaseObjectEmitters();
    // Carried items and the Secret do not take part in this row. With effects at indexes 0, 1 and
    // 2, removing 1 moves the target of 2 by 60 over 50 steps and leaves 0 where it is.
    if (!OwnedByLevel() && !boost->Carried && boost->BoostKind != BoostKindSecret) {
        // The symbols of the later effects slide over into the freed slot.
        for (int32_t i = index + 1; i < Count(); ++i) {
            TBoost& later = *Items[static_cast<size_t>(i)];
            if (later.Carried || later.BoostKind == BoostKindSecret) {
                continue;
            }
            later.HudTarget.X += HudSlotShift;
            later.HudStepsLeft = HudSlideSteps;
            later.HudSteps = HudSlideSteps;
        }
    }
    if (deleteEmitters && boost->Object != nullptr) {
        // The loop walks a copy of the emitter list, so it stays valid even if deleting a particle
        // system changes the object's own list.
        for (TSplineObjEmitter* face : std::vector<TSplineObjEmitter*>(boost->Object->Emitters)) {
            auto* emitter = dynamic_cast<TParticleSystem_Emiter*>(face);
            if (emitter != nullptr && emitter->System != nullptr) {
                host.DeleteParticleSystem(*emitter->System);
            }
        }
    }
    if (OwnedByLevel()) {
        if (deleteObject) {
            // The order matters: the host forgets the object while the boost still holds it, then
            // the boost lets go, and the object is deleted last, so the boost does not point at
            // freed memory.
            host.ForgetObject(*boost);
            TSplineObj* object = boost->Object;
            boost->DetachObject();
            if (object != nullptr) {
                host.DeleteSplineObj(*object);
            }
        }
    } else if (boost->BoostKind == BoostKindSkidStick && Character != nullptr) {
        // The glue goes with the copy, whether the effect ran out or was cleared early by a full
        // regeneration.
        Character->ReleaseGlue();
    }
    // The selection is kept as an index because erase shifts the entries behind it and destroys
    // the removed one. With 3 selected, removing 1 selects index 2, the same boost as before;
    // removing the selected entry itself passes the selection to the one before it.
    const int32_t selected = IndexOf(Selected);
    Items.erase(Items.begin() + index);
    Selected = nullptr;
    if (selected >= 0) {
        const int32_t moved = selected >= index ? selected - 1 : selected;
        Selected = Item(moved);
    }
    Changed();
}

// ---- Expiry ----

void TBoosts::ExpireEffects() {
    // Carries out waiting teleports and gates and drops the copies whose time is up. Remaining is
    // not counted down here, only compared with zero. The level's own list has nothing to expire.
    Trace(TraceBoostTake + 1);
    if (OwnedByLevel()) {
        return;
    }
    TBoostWorld& host = Host();
    // Going backwards keeps the lower indexes valid when a copy is removed.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // The work on one copy may shrink the list by more than that copy, so the index is tested
        // against the present count again.
        if (i >= Count()) {
            continue;
        }
        TBoost* copy = Items[static_cast<size_t>(i)].get();
        if (copy->BoostKind == BoostKindTeleport) {
            // A teleport does not wait for its duration: the first pass that meets the copy starts
            // the transition, and the zero makes the test below remove it in the same pass.
            copy->Remaining = 0;
            host.StartTransition(1, copy->TeleportTarget(), 0, {}, 0, Character);
        } else if (copy->BoostKind == BoostKindMagicGate) {
            if (copy->GateTargetId() != 0 && copy->TargetName.empty()) {
                // A gate to a target without a name leads nowhere: the copy goes without a transition.
                Remove(copy, false, false);
                // This ends the whole pass; copies at lower indexes are looked at in the next
                // call.
                return;
            }
            copy->Remaining = 0;
            host.RecordGateStep();
            host.WarnRestart(0);
            // Travel needs the level's gate behind the copy, since the point to move to is the
            // origin of that gate's mesh.
            const bool travel = copy->GateTravel() && copy->Source != nullptr && copy->Source->Object != nullptr &&
                                copy->Source->Object->Meshes != nullptr;
            if (travel && Character != nullptr) {
                host.TravelToward(*Character, copy->Source->Object->Meshes->GetOrigin(), GateTravelSteps);
            }
            const TMyPoint from =
                Character != nullptr ? TMyPoint{Character->CenterX, Character->CenterY} : TMyPoint{0.0f, 0.0f};
            // The delay is passed only with travel, to leave time for the movement towards the
            // gate; without it the transition gets a delay of 0.
            host.StartTransition(copy->GateTransition(), from, copy->GateTargetId(), copy->TargetName,
                                 travel ? GateTravelDelay : 0, Character);
        }
        // The test is for exactly zero, so a copy with a negative Remaining stays in the list.
        if (copy->Remaining == 0) {
            if (Character != nullptr && IsTimedKind(copy->BoostKind)) {
                // Reported before Remove, which destroys the copy and its kind with it.
                Report(*Character, TGameEventKind::EffectEnded, copy->BoostKind);
            }
            Remove(copy, false, false);
        }
    }
}

// ---- Pickups ----

void TBoosts::CheckPickups(TWobbix& character) {
    // Works on the level's list only; the character must have a list of its own to receive copies,
    // and must be neither finished nor travelling to a gate. One pass may take several boosts,
    // each judged by the state the takes before it have left.
    Trace(TraceBoostTake + 2);
    if (!OwnedByLevel() || character.GateTravel > 0 || character.Finished || character.Boosts == nullptr) {
        return;
    }
    TBoostWorld& host = Host();
    TBoosts& own = *character.Boosts;
    // A carried item may be taken once the rules allow it; touched is the test of its own object mode.
    const auto takeCarriedOrNot = [&](TBoost& boost, int32_t index) {
        if (boost.Carried) {
            // Without this wait an automatic item would jump straight back to whoever dropped it.
            // Once the age is reached the mark is cleared, and later passes skip the test.
            if (boost.AutoTake && boost.JustDropped) {
                if (boost.Age < DroppedItemAge) {
                    return;
                }
                boost.JustDropped = false;
            }
            // For a carried item the key may be anywhere in the character's list; for the other
            // boosts below it has to be the first carried item.
            if (boost.KeyKind != 0 && own.CountKind(boost.KeyKind) == 0) {
                return;
            }
            // The message comes before the brake test, so it shows on touch alone, while the
            // player can still decide to hold the brake.
            const bool starQuest = host.HasActiveStarQuest();
            if (starQuest) {
                host.ShowMessageSlot(0);
            }
            if (!character.Controls.BrakeHeld && !boost.AutoTake) {
                return;
            }
            // The index is the item's place in the level's list. For a flag taken at its stand it
            // is the index of the flag, not of the stand.
            if (!host.IsCarryAllowed(index)) {
                return;
            }
            if (boost.BoostKind == BoostKindStar && !starQuest) {
                return;
            }
            boost.Take(character);
            return;
        }
        // Take hands over the first carried item, so that one has to be the key; any other would
        // be given away in its place.
        const TBoost* first = own.GetCarriedItem(0);
        if (boost.KeyKind == 0 || (first != nullptr && first->BoostKind == boost.KeyKind)) {
            boost.Take(character);
        }
    };

    for (int32_t i = 0; i < Count(); ++i) {
        TBoost& boost = *Items[static_cast<size_t>(i)];
        const TMesh* mesh = FirstMesh(boost);
        // A boost with a Partner is a placed star or a filled slot, and both are out of play.
        if (boost.PickupBlock >= 1 || !boost.Visible || mesh == nullptr || boost.Partner != nullptr) {
            continue;
        }
        // Mode 1 boosts are not taken by touch, and a MinimumScore above the character's score
        // keeps the boost closed.
        if (character.Score < boost.MinimumScore || boost.ObjectMode == 1) {
            continue;
        }
        // Checkpoints count only in order. Take raises NextCheckpoint at once, so the following
        // one can already match later in this pass. Finished is tested again because a take
        // earlier in the loop may have ended the race.
        if (boost.BoostKind == BoostKindCheckPoint &&
            (boost.CheckpointOrderNumber() != character.NextCheckpoint || character.Finished)) {
            continue;
        }
        // A flag boost that is not Carried acts as the team's stand: the own team hands flags in
        // here, other teams take the stand's flag.
        if (boost.BoostKind == BoostKindFlag && !boost.Carried) {
            const int32_t team = boost.FlagTeamOf();
            if (team == character.Team) {
                if (!Touches(boost, character, boost.ObjectMode)) {
                    continue;
                }
                // Above 0 is the number of captures, 0 is answered as a flag brought back without
                // a capture, and below 0 nothing happens.
                const int32_t result = character.HandInFlags();
                if (result > 0) {
                    character.AddFlagCaptures(result);
                    boost.RestartEmitters(true, false);
                    host.OnFlagCaptured(character);
                    character.TeleportVoice();
                    character.Laugh();
                    Report(character, TGameEventKind::Capture, result);
                } else if (result == 0) {
                    character.Laugh();
                    if (host.IsLocalHuman(character)) {
                        host.QueueNarration("Dubb\\CTF_Brought_Back.ogg");
                        host.MessageCharacters(host.FlagText(TFlagText::BroughtBack), &character, TakeTextSteps);
                    }
                }
                continue;
            }
            // The touch is tested against the stand, but visibility, pickup block and the take
            // itself concern the flag. While the flag is away and hidden, touching the stand does
            // nothing.
            TBoost* flag = FindFlag(team);
            if (flag != nullptr && flag->Visible && flag->PickupBlock == 0 &&
                Touches(boost, character, boost.ObjectMode)) {
                takeCarriedOrNot(*flag, IndexOf(flag));
            }
            continue;
        }
        // A character holds one flag at a time and does not pick up its own team's flag this way.
        if (boost.BoostKind == BoostKindFlag && boost.Carried &&
            (own.CountKind(BoostKindFlag) > 0 || boost.FlagTeamOf() == character.Team)) {
            continue;
        }
        if (boost.BoostKind == BoostKindMagicGate && !boost.GateOpen()) {
            continue;
        }
        // Mode 4 is used here for star slots: the character must carry a star as its first item
        // and touch the slot, tested with mode 0. Whatever the outcome, a mode 4 boost does not
        // reach the ordinary take.
        if (boost.ObjectMode == 4) {
            TBoost* star = own.GetCarriedItem(0);
            if (boost.BoostKind != BoostKindStar || !boost.StarIsSlot() || star == nullptr ||
                star->BoostKind != BoostKindStar || !Touches(boost, character, 0)) {
                continue;
            }
            // A lit star fits only a slot of its own colour group. An unlit one fits any slot,
            // unless it is of the automatic kind, which has to be lit first.
            if ((star->AutoTake && !star->StarLit()) ||
                (star->StarLit() && star->StarColourGroup() != boost.StarColourGroup())) {
                continue;
            }
            // The level's star is fetched from the copy before own.Remove destroys that copy. It
            // reappears at the slot's origin, and the mutual Partner links make later passes skip
            // both.
            TBoost* placed = star->Source;
            if (placed != nullptr) {
                const TMyPoint slot = boost.Object->Meshes->GetOrigin();
                placed->Appear(false, &slot);
                placed->Partner = &boost;
                boost.Partner = placed;
            }
            own.Remove(star, false, false);
            host.OnBoostTaken(i);
            if (placed != nullptr && placed->StarGroupComplete() && host.HasActiveStarQuest()) {
                host.CompleteStarQuest();
            }
            host.PlaySoundFollowing("Boosts\\StarPut.ogg", character, 1.0f, nullptr);
            continue;
        }
        if (Touches(boost, character, boost.ObjectMode)) {
            takeCarriedOrNot(boost, i);
        }
    }

    // Read again after the loop, because the pass may have taken or placed a star. The message is
    // for a carried star that is not lit yet and comes near the sky target.
    const TBoost* first = own.GetCarriedItem(0);
    TMyPoint sky{0.0f, 0.0f};
    if (first != nullptr && host.HasActiveStarQuest() && first->BoostKind == BoostKindStar && !first->StarLit() &&
        first->StarLitNearSky() && host.SkyTarget(sky)) {
        const float dx = sky.X - character.CenterX;
        const float dy = sky.Y - character.CenterY;
        // Squares are compared to save the root: with dx 54 and dy 72 the sum is 2916 + 5184 =
        // 8100, just 90 squared, and the message still shows.
        if (dx * dx + dy * dy <= SkyMessageDistance * SkyMessageDistance) {
            host.ShowMessageSlot(1);
        }
    }
}

// ---- Taking ----

void TBoost::Take(TWobbix& character) {
    // Refusals come first and change nothing. Then follow the race count, hiding the boost,
    // handing over the key item, the effect through ApplyBoost, and last the linked boosts.
    Trace(TraceBoostTake + 3);
    TBoostWorld& host = Host();
    const bool fromLevel = !IsCopy();
    if (BoostKind == BoostKindMagicGate && fromLevel && host.InputBlock() != 0) {
        return;
    }
    // The key is tested here as well, so the rule also holds for a call that does not come from
    // CheckPickups.
    if (KeyKind != 0 && (character.Boosts == nullptr || character.Boosts->CountKind(KeyKind) == 0)) {
        return;
    }
    Taker = &character;
    // Warns a sole local human whose team flag is taken by a character of another colour. It only
    // chooses sound and text and leaves the simulation as it is.
    if (Carried && BoostKind == BoostKindFlag) {
        const TWobbix* local = host.SoleLocalHuman();
        if (local != nullptr && local != &character && local->ColorIndex != character.ColorIndex &&
            FlagTeamOf() == local->Team) {
            host.QueueNarration("Dubb\\CTF_Lost_Flag.ogg");
            host.MessageCharacters(host.FlagText(TFlagText::LostFlag), const_cast<TWobbix*>(local), TakeTextSteps);
        }
    }

    if (BoostKind == BoostKindCheckPoint && character.Participant && host.MatchMode() == 2) {
        // Raised before the scores are updated, so that the new ranks already count this
        // checkpoint.
        character.NextCheckpoint += 1;
        character.LastCheckpointStep = host.Step();
        SetBlockInt(4, host.Step());
        const int32_t count = Owner != nullptr ? Owner->CheckpointCount() : 0;
        const int32_t team = character.Team;
        Report(character, TGameEventKind::Checkpoint, CheckpointOrderNumber());
        // Checkpoints count from 0. With five of them, taking number 4 makes NextCheckpoint 5,
        // which is no longer below the count: the lap is complete and the next one starts at 0.
        if (character.NextCheckpoint < count) {
            const int32_t before = host.TeamRank(team);
            host.UpdateRaceScores();
            // A lower rank is better, so going from 2 to 1 earns a line. The ranks are taken
            // before and after the update, which is why the first is saved.
            if (host.TeamRank(team) < before) {
                EmotionLine(host, character);
            }
        } else {
            character.NextCheckpoint = 0;
            character.Laps += 1;
            host.UpdateRaceScores();
            const int32_t target = host.LapTarget();
            if (character.Laps < target && character.PlayerSlot != nullptr && host.TeamRank(team) == 0) {
                host.OnLapCompleted(character);
            }
            Report(character, TGameEventKind::Lap, character.Laps);
            const int32_t left = target - character.Laps;
            const bool local = host.IsLocalHuman(character);
            // The leader's line is chosen without asking whether the character is local, so its
            // random draw happens on all peers; the local tests come after it. In a race of five
            // laps the first leaves 4 and lands here, while the second leaves 3 and gets the "3
            // laps to go" line at index 2.
            if (left > 3 && host.TeamRank(team) == 0) {
                EmotionLine(host, character);
            } else if (local && left > 3) {
                host.QueueNarration("Dubb\\Start_Go.ogg");
            } else if (local && left >= 1 && left <= 3) {
                static constexpr std::array<const char*, 3> LapsToGo{"Dubb\\1_laps_to_go.ogg", "Dubb\\2_laps_to_go.ogg",
                                                                     "Dubb\\3_laps_to_go.ogg"};
                host.QueueNarration(LapsToGo[static_cast<size_t>(left - 1)]);
            }
            if (local) {
                host.PlaySoundAtListener(character.Laps == 1 ? "Pinks2\\2ndlap1.ogg" : "Pinks2\\2ndlap2.ogg");
            }
            host.UpdateRaceScores();
            if (character.HasFinishedLaps() && !host.KeepRacingAfterFinish()) {
                character.FinishRace();
                Report(character, TGameEventKind::Finished, character.Laps);
            }
            const std::string rank = host.RankText(host.TeamRank(team));
            // The final text waits for the whole team: with 6 checkpoints and 3 laps its total
            // must reach 18. It is then hung on each member instead of the taker.
            if (character.Finished && host.TeamCheckpointTotal(team) >= count * target) {
                for (int32_t m = 0; m < host.TeamMemberCount(team); ++m) {
                    if (TWobbix* member = host.TeamMember(team, m)) {
                        host.AddScoreHint(rank, {member->CenterX, member->CenterY}, member, FinalRankTextSteps);
                    }
                }
            } else {
                for (int32_t m = 0; m < host.TeamMemberCount(team); ++m) {
                    host.AddScoreHint(rank, {character.CenterX, character.CenterY}, &character, RankTextSteps);
                }
            }
        }
    }

    // A gate stays in view after a take, unless it is of mode 1.
    if (BoostKind != BoostKindMagicGate || ObjectMode == 1) {
        Disappear(false);
    }
    // These stay available for the next character, so hiding them is undone at once.
    if ((BoostKind == BoostKindTeleport && TeleportStays()) || BoostKind == BoostKindCheckPoint) {
        Appear(false);
    }
    if (KeyKind != 0 && character.Boosts != nullptr) {
        if (TBoost* item = character.Boosts->GetCarriedItem(0)) {
            // The item goes back to its place, by the same rule as a respawn: with appearances left, or
            // without a limit.
            TBoost* source = item->Source;
            if (source != nullptr && (source->AppearancesLeft > 0 || source->MaxAppearances <= 0)) {
                source->Appear(false);
            }
            // The event needs the item's kind, so it goes out before Remove destroys the item.
            Report(character, TGameEventKind::Delivery, item->BoostKind);
            character.Boosts->Remove(item, false, false);
        }
    }
    if (Carried && fromLevel) {
        if (TLight* ambient = host.FirstFixedLight()) {
            ambient->FadeTo(PackedColour4f(CarriedLightColour), CarriedLightFadeSteps * MillisecondsPerStep);
        }
    }
    // A negative delay leaves the counter at -1, which marks a boost without a timed return;
    // otherwise counting starts from 0.
    RespawnCounter = RespawnDelay < 0 ? -1 : 0;
    // Sent before ApplyBoost, so the pickup precedes the EffectStarted event that the same take
    // may cause.
    Report(character, TGameEventKind::Pickup, BoostKind);
    if (Owner != nullptr) {
        Owner->ApplyBoost(*this, character, true);
    }
    // A trigger sets its linked boosts itself in ApplyBoost, both on and off. Other kinds only
    // bring out linked boosts that are hidden, and an index without a boost is skipped.
    if (BoostKind != BoostKindTrigger && Owner != nullptr) {
        for (const int32_t index : LinkedBoosts) {
            TBoost* linked = Owner->Item(index);
            if (linked != nullptr && !linked->Visible) {
                linked->Appear(false);
            }
        }
    }
}

// ---- Applying ----

TBoost* TBoosts::ApplyBoost(TBoost& boost, TWobbix& character, bool score, const TMyPoint* point) {
    // Applies the effect and returns the new copy, or null when none was made, also when a running
    // effect was extended. With score false no points are given; point moves the points text from
    // the character to a fixed place. Fixed light, rain and voice react only when this is the
    // level's list.
    Trace(TraceBoostTake + 4);
    TBoostWorld& host = Host();
    const bool fromLevel = OwnedByLevel();
    const int32_t kind = boost.BoostKind;
    const bool local = host.IsLocalHuman(character);
    if (boost.Stealable) {
        character.ExchangeCooldown = StealCooldown;
    }
    if (kind == BoostKindFlag && local) {
        if (boost.FlagTeamOf() == character.Team) {
            host.QueueNarration("Dubb\\CTF_Got_Flag.ogg");
            host.MessageCharacters(host.FlagText(TFlagText::GotFlag), &character, TakeTextSteps);
        } else {
            host.QueueNarration("Dubb\\CTF_Got_Enemy_Flag.ogg");
            host.MessageCharacters(host.FlagText(TFlagText::GotEnemyFlag), &character, TakeTextSteps);
        }
    }
    if (character.Participant &&
        (boost.LaughOnTake ||
         KindIn(kind, {BoostKindAcidCoat, BoostKindMagnetizer, BoostKindDiamond, BoostKindStopper, BoostKindFlag,
                       BoostKindSecret, BoostKindHiccup, BoostKindCheckPoint, BoostKindSpeeder}))) {
        character.Laugh();
    }
    boost.Taker = &character;
    // Points are granted for these kinds alone; on any other kind the boost's Points have no
    // effect here. Zero or negative points are added without a text.
    if (score && KindIn(kind, {BoostKindMagicPower, BoostKindCamera, BoostKindGraviter, BoostKindDiamond, BoostKindFlag,
                               BoostKindSecret, BoostKindCheckPoint, BoostKindTrigger})) {
        character.AddPoints(boost.Points);
        if (fromLevel && boost.Object != nullptr && boost.Points > 0) {
            const TMyPoint at = point != nullptr ? *point : TMyPoint{character.CenterX, character.CenterY};
            host.AddScoreHint(std::to_string(boost.Points), at, point != nullptr ? nullptr : &character,
                              PointsHintSteps);
        }
    }
    // In a quest level this whole block is left out, including the Secret's random draw and its
    // counter.
    if (!host.QuestLevel()) {
        if (KindIn(kind, {BoostKindAcidCoat, BoostKindMagnetizer, BoostKindHiccup})) {
            const int32_t entry = kind == BoostKindAcidCoat ? 11 : kind == BoostKindMagnetizer ? 10 : 12;
            host.MessageCharacters(host.BoostText(entry), &character, TakeTextSteps);
            if (local) {
                host.QueueNarration(kind == BoostKindAcidCoat     ? "Dubb\\OnTake_Shield.ogg"
                                    : kind == BoostKindMagnetizer ? "Dubb\\OnTake_Magnetizer.ogg"
                                                                  : "Dubb\\OnTake_SuperJumper.ogg");
            }
        } else if (kind == BoostKindSecret) {
            // The counter also grows when a local human is robbed of the Secret, on that player's machine
            // only (wobbix_exchange.cpp): it may choose this machine's line, never whether the table is read.
            const int32_t line = RandomInt(static_cast<int32_t>(EmotionLines.size()));
            if (local && character.SecretCounter > SecretLinesAfter) {
                host.QueueNarration(EmotionLines[static_cast<size_t>(line)]);
            } else if (local) {
                host.QueueNarration("Dubb\\TouchLast_Got_It.ogg");
                host.MessageCharacters(host.BoostText(13), &character, TakeTextSteps);
            }
            character.SecretCounter += 1;
        } else if (kind == BoostKindSpeeder) {
            // The time scale is not one character's matter, so text and line are not tied to the
            // taker. A factor of exactly 1 counts as slower.
            const bool faster = boost.SpeederFactor() > 1.0f;
            host.MessageCharacters(host.BoostText(faster ? 14 : 15), nullptr, TakeTextSteps);
            host.QueueNarration(faster ? "Dubb\\OnTake_Faster2.ogg" : "Dubb\\OnTake_Slower.ogg");
        }
    }
    if (fromLevel && !boost.SoundFile.empty()) {
        host.SayVoice(character, boost.SoundFile);
    }
    if (boost.LayerFlag) {
        character.RenderLayer = boost.LayerKey;
    }
    // The count stops at 0, so the host hears of the take that uses up the last one and of each
    // take after it: starting from 3, the third is the first reported.
    boost.QuestTakesLeft = std::max(boost.QuestTakesLeft - 1, 0);
    if (boost.QuestTakesLeft < 1) {
        host.OnBoostTaken(IndexOf(&boost));
    }

    // The take sound. The pitch is drawn whether or not the sound plays, so that every peer draws alike.
    float pitch = 1.0f;
    if (kind == BoostKindGraviter || kind == BoostKindHiccup) {
        // Lowers the pitch at random: a draw of 0.5 gives 0.87 + 0.065 = 0.935.
        pitch = 0.87f + 0.13f * NextRandom();
    }
    if (character.Participant) {
        // A level sound of the take shapes it and gates it by its repeat delay.
        TLevelSound* params = boost.TakeSoundId != 0 ? host.FindLevelSound(boost.TakeSoundId) : nullptr;
        if (params == nullptr || params->CheckRepeatDelay()) {
            std::string file;
            if (!boost.OwnTakeSound.empty()) {
                // A sound of the boost's own wins, and the special "none" value silences the take
                // altogether. The kinds excluded below are silent without one; the morpher plays
                // its sound later, in the switch.
                file = boost.OwnTakeSound == BoostTakeSoundNone ? std::string() : boost.OwnTakeSound;
            } else if (!KindIn(kind, {BoostKindMorpher, BoostKindTeleport, BoostKindMagicGate, BoostKindCheckPoint})) {
                file = boost.ResolveTakeSound([&host](int32_t figure) { return host.FigureFileKind(figure); });
            }
            if (!file.empty()) {
                host.PlaySoundFollowing(file, character, pitch, params);
            }
        }
    }

    // The copy: a running effect of the same kind is extended instead of doubled.
    TBoosts* list = character.Boosts.get();
    TBoost* extended = nullptr;
    if (list != nullptr &&
        KindIn(kind, {BoostKindDiver, BoostKindAcidCoat, BoostKindMagnetizer, BoostKindSkidStick, BoostKindHiccup})) {
        if (TBoost* running = list->FindKind(kind); running != nullptr && running != &boost) {
            // Duration is set first, from the time still left; after the next line Remaining would
            // already hold the addition. With 300 steps left and a boost of 1000, both become
            // 1300, so the effect counts as full again.
            running->Duration = running->Remaining + boost.Duration;
            running->Remaining += boost.Duration;
            running->ReleaseObjectEmitters();
            running->Source = &boost;
            extended = running;
        }
    }
    // A carried item is copied even beside an extended effect, because it has to travel with the
    // character. Other kinds get a copy only if listed and not already extended.
    bool makeCopy =
        boost.Carried ||
        (extended == nullptr &&
         KindIn(kind, {BoostKindNone, BoostKindCamera, BoostKindDiver, BoostKindAcidCoat, BoostKindTurbo,
                       BoostKindMagnetizer, BoostKindStar, BoostKindSkidStick, BoostKindTeleport, BoostKindMagicGate,
                       BoostKindFlag, BoostKindSecret, BoostKindInvisible, BoostKindHiccup}));
    // Overrules the carried case too: a speeder acts on the game's time and leaves nothing in a
    // list.
    if (kind == BoostKindSpeeder) {
        makeCopy = false;
    }
    TBoost* copy = nullptr;
    if (makeCopy && list != nullptr) {
        // The selection is put back after Add, so that a pickup does not change what the player
        // has selected.
        TBoost* selected = list->Selected;
        copy = list->Add();
        list->Selected = selected;
        copy->CopyFrom(boost);
        if (kind == BoostKindSecret) {
            // The Secret runs 1000 steps, 10 seconds at 10 ms each, whatever duration the boost
            // itself has.
            copy->Duration = SecretCopySteps;
            copy->Remaining = SecretCopySteps;
        }
        // Asked after CopyFrom, so that the slot is worked out for the copied boost and not for an
        // empty one.
        copy->HudTarget = list->HudSlot(*copy);
        const TMyPoint screen = host.ScreenPosition(character);
        // The symbol starts a tenth of the way from the character to its slot: from X 400 towards
        // 100 it begins at 370, then slides in over 50 steps.
        copy->HudPosition = {screen.X + (copy->HudTarget.X - screen.X) * 0.1f,
                             screen.Y + (copy->HudTarget.Y - screen.Y) * 0.1f};
        copy->HudStepsLeft = HudSlideSteps;
        copy->HudSteps = HudSlideSteps;
        if (IsTimedKind(kind) && !copy->Carried) {
            Report(character, TGameEventKind::EffectStarted, kind);
        }
    }

    // Without the level's list there is no light here, and each tint below does nothing.
    TLight* ambient = fromLevel ? host.FirstFixedLight() : nullptr;
    const auto tint = [ambient](uint32_t colour, float factor) {
        if (ambient == nullptr) {
            return;
        }
        const TColor4f target = PackedColour4f(colour);
        // The base colour itself is moved, so tints add up over several takes. With a factor of
        // 0.5, a red of 1.0 going towards 0.2 becomes 0.6, and 0.4 the next time.
        TColor4f& base = ambient->BaseColour;
        base.R += (target.R - base.R) * factor;
        base.G += (target.G - base.G) * factor;
        base.B += (target.B - base.B) * factor;
        base.A += (target.A - base.A) * factor;
        ambient->FadeTo(base, AmbientFadeSteps * MillisecondsPerStep);
    };
    if (boost.AmbientFactor > 0.0f) {
        tint(boost.AmbientColour, boost.AmbientFactor);
    }

    switch (kind) {
    case BoostKindMorpher: {
        character.SetFigure(boost.MorphFigureId());
        character.Morph(true);
        // Drawn before it is known whether there is a file to play, so that the number of draws
        // does not depend on the sound.
        const float morphPitch = 0.95f + 0.05f * NextRandom();
        const std::string file =
            boost.ResolveTakeSound([&host](int32_t figure) { return host.FigureFileKind(figure); });
        if (!file.empty()) {
            host.PlaySoundFollowing(file, character, morphPitch, nullptr);
        }
        break;
    }
    case BoostKindScaler:
        character.Scale(true, boost.ScaleFactor(), boost.ScaleFactor());
        character.Morph(true);
        break;
    case BoostKindLight:
        tint(boost.LightColour(), boost.LightBlend());
        break;
    case BoostKindRegenerator:
        // Full regeneration also strips the running effects, backwards so that removal does not
        // disturb the indexes. Carried items, flags, the Secret and a copy just made stay. Size,
        // damage and figure below are reset in either case.
        if (boost.FullRegeneration() && list != nullptr) {
            for (int32_t i = list->Count() - 1; i >= 0; --i) {
                TBoost* item = list->Item(i);
                if (item != nullptr && item != copy && !item->Carried && item->BoostKind != BoostKindFlag &&
                    item->BoostKind != BoostKindSecret) {
                    list->Remove(item, false, false);
                }
            }
            character.SetPower(0, false, true);
            if (character.IsRingReversed()) {
                character.ReverseRing();
            }
        }
        character.SizeFactor = 1.0f;
        character.ResetDamage();
        character.SetFigure(character.BaseFigureId);
        character.Morph(true);
        break;
    case BoostKindGraviter:
        // Gravity and view angle are separate switches; one boost may turn both, with the same
        // steps and value.
        if (boost.GraviterGravity()) {
            host.TweenGravityAll(boost.GraviterRelative(), boost.GraviterSteps(), boost.GraviterValue());
        }
        if (boost.GraviterView()) {
            host.TweenViewAngleAll(boost.GraviterRelative(), boost.GraviterSteps(), boost.GraviterValue());
        }
        break;
    case BoostKindTurbo:
        // At least one step, so that the tween never divides by zero.
        character.TweenRollFactor(boost.TurboRelative(), std::max(1, boost.TurboSteps()), boost.TurboFactor());
        // The clamp is on the tween's target and comes after the call, since a relative turbo has
        // its final value only then. A target of 3.6 is cut to 3.
        character.RollFactor.To = std::clamp(character.RollFactor.To, 0.5f, 3.0f);
        break;
    case BoostKindBuck:
        host.ExchangePositions();
        break;
    case BoostKindStopper:
        character.TweenSlow(false, boost.StopperSlowSteps(), 0.0f);
        character.HoldSteps = boost.StopperHoldSteps();
        character.LaunchPending = boost.StopperLaunch();
        // Direction and pending mark are only stored here; the launch itself is not carried out in
        // this method.
        character.LaunchX = boost.StopperLaunchX();
        character.LaunchY = boost.StopperLaunchY();
        break;
    case BoostKindRainWind:
        if (fromLevel) {
            host.FadeRain(boost.RainTarget(), boost.RainFadeSteps());
        }
        break;
    case BoostKindHiccup:
        character.SetPower(boost.Duration, true, boost.HiccupHold());
        break;
    case BoostKindCheckPoint:
        // Written in any match mode, while Take writes the step only in a race; the taker's figure
        // is kept beside it.
        boost.SetBlockInt(4, host.Step());
        boost.SetBlockInt(8, character.FigureId);
        break;
    case BoostKindTrigger:
        // The state is flipped first, and the linked boosts then follow the new one: a trigger
        // that was on goes off and hides them.
        boost.SetBlockBool(2, !boost.TriggerState());
        SetLinkedVisible(boost.LinkedBoosts, boost.TriggerState());
        break;
    case BoostKindSpeeder: {
        // Time scale and zoom share the limited factor, so a boost set to 2 acts as 1.3. The
        // choice of text above looks at the unlimited value.
        const float factor = std::clamp(boost.SpeederFactor(), 0.7f, 1.3f);
        host.SendTimeScaleEvent(host.Step(), factor, boost.SpeederRamp(), boost.Duration, boost.SpeederRampDown());
        // The zoom is given at least one step even when the boost has no duration.
        host.ChangeZoom(boost.SpeederRelative(), boost.SpeederRamp(), std::max(1, boost.Duration), factor);
        break;
    }
    default:
        break;
    }
    return copy;
}

} // namespace wx
