/*
 * Checks which fields of the units go into their state digest. Each kind has a table of fields,
 * each with a flag and a small change to make; the fields common to the kinds are listed once and
 * joined with the kind's own. CheckFields makes a new unit for each entry, applies the one change
 * and compares the digest with that of an unchanged unit. A wrong flag fails in either direction,
 * whether play state is left out or something that only shows is let in. Nothing is drawn, so no
 * graphics fixture is needed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

// Every field of every unit kind is in a table below, as play state the replays digest or as what only shows.
// A field added to a kind changes its size and stops this file compiling until it is listed.
static_assert(sizeof(Unit) == 48, "a field was added to Unit: list it in UnitFields");
// The sizes depend on the width of a pointer, since an enemy holds one to its target, and on how
// the compiler lays out the fields. A build for another platform may need other numbers even with
// the same fields.
static_assert(sizeof(Player) == 256, "a field was added to Player: list it in PlayerFields");
static_assert(sizeof(Enemy) == 104, "a field was added to Enemy: list it in EnemyFields");
static_assert(sizeof(Boss) == 88, "a field was added to Boss: list it in BossFields");
static_assert(sizeof(Brock) == 48, "a field was added to Brock: list it in UnitFields");
static_assert(sizeof(Effect) == 64, "a field was added to Effect: list it in EffectFields");

namespace {

// One row of a kind's table. The change must really alter the field: one that writes the value
// already there would fail a digested field and would prove nothing for the others.
template <typename Kind>
struct Field {
    const char* name;
    bool digested;
    std::function<void(Kind&)> change;
};

// Digest adds the unit's play state to the StateDigest it is given, so a new one is used per call;
// sharing one would mix the units before into the result.
template <typename Kind>
uint64_t DigestOf(const Kind& unit) {
    StateDigest state;
    unit.Digest(state);
    return state.Value();
}

// Each field changed alone changes the digest exactly when it is play state.
template <typename Kind>
void CheckFields(const std::function<Kind()>& make, const std::vector<Field<Kind>>& fields) {
    // The comparison needs make to return equal units each time, as the changed unit is a
    // different object from the one digested here.
    const uint64_t untouched = DigestOf(make());
    for (const Field<Kind>& field : fields) {
        SCOPED_TRACE(field.name);
        // A new unit per field keeps the changes apart. With one unit for the whole table, an
        // earlier change of hp would make the later fields that only show look digested.
        Kind unit = make();
        field.change(unit);
        if (field.digested) {
            EXPECT_NE(DigestOf(unit), untouched) << "a change of play state leaves the digest as it was";
        } else {
            EXPECT_EQ(DigestOf(unit), untouched) << "what only shows changes the digest";
        }
    }
}

// The fields common to the kinds, of which four are play state and image is not. It is a template
// because a Field of one kind cannot stand in a table of another, so the list has to be built anew
// for each kind before it can be joined with that kind's own fields. The steps of 0.5 and 0.25 are
// exact in binary, so they are not lost in rounding at these small values.
template <typename Kind>
std::vector<Field<Kind>> UnitFields() {
    return {
        {"hp", true, [](Kind& unit) { unit.hp += 1; }},
        {"x", true, [](Kind& unit) { unit.x += 0.5; }},
        {"y", true, [](Kind& unit) { unit.y += 0.5; }},
        {"speed", true, [](Kind& unit) { unit.speed += 0.25; }},
        {"image", false, [](Kind& unit) { unit.image += 1; }},
    };
}

// The first table is taken by value, so the kind's own rows are added to a copy and the result is
// returned.
template <typename Kind>
std::vector<Field<Kind>> With(std::vector<Field<Kind>> fields, const std::vector<Field<Kind>>& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

TEST(UnitDigest, EachFieldOfPlayStateChangesItsKindsDigest) {
    {
        // The trace lasts until the end of its block, which is why each kind has a block of its
        // own: a failure then names one kind and one field.
        SCOPED_TRACE("Player");
        // The evolution table stays out of the digest, while the attack values and the speed taken
        // from it go in, so a row counts once it is in use. evolutionLoaded is set to true and not
        // stepped, which is a change because a new player has not loaded its table.
        CheckFields<Player>([] { return Player(1); },
                            With(UnitFields<Player>(),
                                 {
                                     {"leftX", true, [](Player& p) { p.leftX += 1; }},
                                     {"leftY", true, [](Player& p) { p.leftY += 1; }},
                                     {"attackCooldown", true, [](Player& p) { p.attackCooldown += 1; }},
                                     {"attackPower", true, [](Player& p) { p.attackPower += 1; }},
                                     {"attackWidth", true, [](Player& p) { p.attackWidth += 1; }},
                                     {"attackHeight", true, [](Player& p) { p.attackHeight += 1; }},
                                     {"gauge", true, [](Player& p) { p.gauge += 1; }},
                                     {"form", true, [](Player& p) { p.form += 1; }},
                                     {"invincibleTimer", true, [](Player& p) { p.invincibleTimer += 1; }},
                                     {"attackReload", false, [](Player& p) { p.attackReload += 1; }},
                                     {"gaugeMax", false, [](Player& p) { p.gaugeMax += 1; }},
                                     {"evolutionLoaded", false, [](Player& p) { p.evolutionLoaded = true; }},
                                     {"evolutionTable", false, [](Player& p) { p.evolutionTable[3].speed += 1; }},
                                 }));
    }
    {
        SCOPED_TRACE("Enemy");
        // Heading and turnMark are the enemy's own play state; its pattern, turn rate and turn
        // sign stay out. The target is changed to the enemy's own address, which is no Player, so
        // Digest must not look through that pointer. An address can also differ from run to run,
        // which would make digests of equal play differ.
        CheckFields<Enemy>([] { return Enemy(); },
                           With(UnitFields<Enemy>(),
                                {
                                    {"heading", true, [](Enemy& e) { e.heading += 0.125; }},
                                    {"turnMark", true, [](Enemy& e) { e.turnMark += 1; }},
                                    {"typeIndex", false, [](Enemy& e) { e.typeIndex += 1; }},
                                    {"side", false, [](Enemy& e) { e.side = SideLeft; }},
                                    {"picture1", false, [](Enemy& e) { e.picture1 += 1; }},
                                    {"picture2", false, [](Enemy& e) { e.picture2 += 1; }},
                                    {"frameCount", false, [](Enemy& e) { e.frameCount += 1; }},
                                    {"target", false, [](Enemy& e) { e.target = reinterpret_cast<Player*>(&e); }},
                                    {"turnSign", false, [](Enemy& e) { e.turnSign += 1; }},
                                    {"turnRate", false, [](Enemy& e) { e.turnRate += 0.5; }},
                                    {"pattern", false, [](Enemy& e) { e.pattern += 1; }},
                                    {"aimed", false, [](Enemy& e) { e.aimed += 1; }},
                                }));
    }
    {
        SCOPED_TRACE("Boss");
        // The boss is made on the right, so that setting its side to SideLeft below is a real
        // change. The same holds for the effect further down.
        CheckFields<Boss>([] { return Boss(BossKindWhale, SideRight, BossPictures{}); },
                          With(UnitFields<Boss>(),
                               {
                                   {"flashTimer", true, [](Boss& b) { b.flashTimer += 1; }},
                                   {"state", true, [](Boss& b) { b.state += 1; }},
                                   {"step", true, [](Boss& b) { b.step += 1; }},
                                   // The scene digests a boss's side as its slot.
                                   {"side", false, [](Boss& b) { b.side = SideLeft; }},
                                   {"kind", false, [](Boss& b) { b.kind += 1; }},
                                   {"picture1", false, [](Boss& b) { b.picture1 += 1; }},
                                   {"hitPicture", false, [](Boss& b) { b.hitPicture += 1; }},
                                   {"picture2", false, [](Boss& b) { b.picture2 += 1; }},
                                   {"picture3", false, [](Boss& b) { b.picture3 += 1; }},
                                   {"frameCount", false, [](Boss& b) { b.frameCount += 1; }},
                                   {"maxHp", false, [](Boss& b) { b.maxHp += 1; }},
                               }));
    }
    {
        SCOPED_TRACE("Brock");
        CheckFields<Brock>([] { return Brock(64.0, 1); },
                           With(UnitFields<Brock>(), {{"picture", false, [](Brock& r) { r.picture += 1; }}}));
    }
    {
        SCOPED_TRACE("Effect");
        // An effect adds no play state of its own: its side, pictures and frame count stay out,
        // which leaves the four common fields to make up its digest.
        CheckFields<Effect>([] { return Effect(10.0, 20.0, SideRight, 1); },
                            With(UnitFields<Effect>(),
                                 {
                                     {"side", false, [](Effect& e) { e.side = SideLeft; }},
                                     {"picture1", false, [](Effect& e) { e.picture1 += 1; }},
                                     {"picture2", false, [](Effect& e) { e.picture2 += 1; }},
                                     {"frameCount", false, [](Effect& e) { e.frameCount += 1; }},
                                 }));
    }
}

}  // namespace
