#include <algorithm>
#include <initializer_list>
#include <string>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "scene_services/input.h"
#include "scene_services/race_reference.h"
#include "scene_services/time_texts.h"
#include "scene_services/text_lines.h"
#include "units/boss.h"
#include "units/player.h"

// The heads-up display around the fields (kill gauge, boss health, evolution options and the keys that work
// them, "BOSS" and the fight's clock, lives) and the stage-clear overlay with its rolling stage time. Text uses the default font at the
// size the title left it (32), which this scene never sets; the keys' hint has a small font of its own.

namespace {

// The beaten bosses fade out over this many frames of the clear sequence; the backdrop follows after.
constexpr int BossFadeFrames = 60;
constexpr int ClearBackdropX = LeftFieldScreenX;
constexpr int ClearBackdropY = FieldScreenY;
constexpr int ClearCaptionX = 566;
constexpr int ClearCaptionY = 250;

// The kill gauge: a vertical bar in the left band, its frame two pixels wider than the bar on every side.
constexpr int GaugeLeft = 15;
constexpr int GaugeRight = 45;
constexpr int GaugeTop = 298;
constexpr int GaugeBottom = 618;
constexpr int GaugeFrameWidth = 2;
constexpr int GaugeHeight = GaugeBottom - GaugeTop;

// The boss health bar spans BossBarLength pixels of the top band at full health and shrinks toward its left
// end; a black frame two pixels wide stands around it.
constexpr int BossBarLeft = 198;
constexpr int BossBarTop = 9;
constexpr int BossBarBottom = 40;
constexpr int BossBarLength = 700;
constexpr int BossBarFrameWidth = 2;

// Options stand in the bottom band; the starting form's three are BaseOptionStride apart, the two of a
// first-level form EvolvedOptionStride apart. The highlight frame is drawn over the chosen one.
constexpr int OptionY = 700;
constexpr int BaseOptionX = 25;
constexpr int BaseOptionStride = 325;
constexpr int EvolvedOptionX = 150;
constexpr int EvolvedOptionStride = 500;

// The keys' hint stands in the band right of the right field, at the height of the fields' lower half: each
// action's keys, the pad's names for them, then what they do, in lines that fit the band.
constexpr int HintX = RightFieldScreenX + FieldWidth + 6;
constexpr int HintWidth = ScreenWidth - 2 - HintX;
constexpr int HintTopY = 430;
constexpr int HintLineSpacing = 24;
constexpr int HintGroupGap = 12;
constexpr const char* ChooseWord = TrLater("選択");
constexpr const char* EvolveWord = TrLater("進化");

// The fight's clock: the fight's frames so far in the ranking's format, in the hint's font, right of the boss
// bar's box in the top band (the bar itself stays whole to read), its right end at ClockRight.
constexpr int ClockRight = ScreenWidth - 6;
constexpr int ClockY = 14;

constexpr int BossLabelX = 110;
constexpr int BossLabelY = 10;
constexpr int LivesIconX = 20;
constexpr int LivesIconY = 150;
constexpr int LivesCountX = 20;
constexpr int LivesCountY = 200;

// The digit strip holds 0 to 9 side by side, each DigitWidth x DigitHeight.
constexpr int DigitWidth = 24;
constexpr int DigitHeight = 46;
constexpr int ClearTimeY = 358;
constexpr int LargestDigit = 9;
constexpr int LongestShownTime = 99999;  // hundredths of a second

// The splits against the raced run stand under the settled stage time: the stage's, then the running total's,
// each after its label. They show once the last place has settled.
constexpr int SplitLabelX = 566;
constexpr int SplitValueX = 742;
constexpr int StageSplitY = 420;
constexpr int TotalSplitY = 460;
constexpr int SplitsShownAt = 160;
constexpr const char* StageSplitLabel = TrLater("ベスト比");
constexpr const char* TotalSplitLabel = TrLater("合計");

// One place of the stage time: where it stands, which power of ten of the hundredths it shows, the
// clearCounter from which it stops rolling, and whether a leading zero there is left blank once settled.
struct TimePlace {
    int x;
    int divisor;
    int settlesAt;
    bool blankWhenLeadingZero;
};

// Hundreds, tens and ones of seconds, a gap for the point, then tenths and hundredths.
constexpr TimePlace TimePlaces[] = {
    {666, 10000, 120, true}, {690, 1000, 130, true}, {714, 100, 140, false},
    {750, 10, 150, false},   {774, 1, 160, false},
};

// The keyboard keys of `actions` ("A / S"), and the pad's own names of their bindings ("(LB / RB)") when the pad
// attached is a known game controller that has them all, else "".
struct HintKeys {
    std::string keys;
    std::string padNames;
};
HintKeys KeysOf(std::initializer_list<int> actions) {
    HintKeys hint;
    bool named = true;
    for (const int action : actions) {
        const char* separator = hint.keys.empty() ? "" : " / ";
        hint.keys += separator + KeyName(KeyBindings[action]);
        const char* name = PadButtonName(FirstPad, PadBindings[action]);
        named = named && name != nullptr;
        if (named) hint.padNames += separator + std::string(name);
    }
    if (!named) hint.padNames.clear();
    if (!hint.padNames.empty()) hint.padNames = "(" + hint.padNames + ")";
    return hint;
}

}  // namespace

// The words are drawn from the bindings in force every frame, so a rebound key shows as it is.
void GameActScene::DrawControlsHint() {
    const int keysColour = GfxColor(255, 255, 255);
    const int wordColour = GfxColor(0x9F, 0xD3, 0xF0);
    int y = HintTopY;
    const auto group = [&](std::initializer_list<int> actions, const char* word) {
        const HintKeys hint = KeysOf(actions);
        y = DrawLinesWithin(HintX, y, HintLineSpacing, keysColour, hintFont, hint.keys, HintWidth);
        if (!hint.padNames.empty()) {
            y = DrawLinesWithin(HintX, y, HintLineSpacing, keysColour, hintFont, hint.padNames, HintWidth);
        }
        y = DrawLinesWithin(HintX, y, HintLineSpacing, wordColour, hintFont, Tr(word), HintWidth) + HintGroupGap;
    };
    group({ActionSelectLeft, ActionSelectRight}, ChooseWord);
    group({ActionEvolve}, EvolveWord);
}

// Nothing updates the bosses during the sequence, so they keep the flash of their defeat and fade out
// shaking in their hit picture. At clearCounter exactly BossFadeFrames neither part draws.
void GameActScene::DrawClearOverlay() {
    if (clearCounter < BossFadeFrames) {
        const double remaining = 1.0 - clearCounter / static_cast<double>(BossFadeFrames);
        GfxSetBlendMode(1, TruncToInt(remaining * 255));
        if (rightBoss != nullptr) rightBoss->draw();
        if (leftBoss != nullptr) leftBoss->draw();
        GfxSetBlendMode(0, 0);
    } else if (clearCounter > BossFadeFrames) {
        GfxDrawImage(ClearBackdropX, ClearBackdropY, clearBackdropImage, 1);
        GfxDrawImage(ClearCaptionX, ClearCaptionY, clearCaptionImage, 1);
        DrawClearTime(bossTimer);
        if (clearCounter >= SplitsShownAt) DrawClearSplits();
    }
}

// A stage of a whole game against the same stage of the raced run, and the total so far against the run's total
// to the end of that stage; a practice, stage 0 or a game racing nothing shows none.
void GameActScene::DrawClearSplits() {
    const auto& reference = RaceReferenceNow();
    if (!reference || practice || stageIndex < FirstStage || stageIndex > RecordedStageCount) return;
    const int stage = stageIndex - FirstStage;
    int total = bossTimer;
    int referenceTotal = reference->stageFrames[static_cast<size_t>(stage)];
    for (int before = 0; before < stage; ++before) {
        total += stageFrames[before];
        referenceTotal += reference->stageFrames[static_cast<size_t>(before)];
    }
    const auto line = [](int y, const char* label, int split) {
        TxtDraw(SplitLabelX, y, Tr(label), GfxColor(255, 255, 255), 0);
        TxtDraw(SplitValueX, y, SplitText(split).c_str(), SplitColour(split), 0);
    };
    line(StageSplitY, StageSplitLabel,
         SplitHundredths(bossTimer, reference->stageFrames[static_cast<size_t>(stage)]));
    line(TotalSplitY, TotalSplitLabel, SplitHundredths(total, referenceTotal));
}

void GameActScene::DrawHud() {
    // The gauge's frame turns yellow when the penguin may evolve; the filling grows upward and turns from
    // pale violet toward red as it fills.
    const bool full = player->gauge >= player->gaugeMax;
    GfxFillBox(GaugeLeft - GaugeFrameWidth, GaugeTop - GaugeFrameWidth, GaugeRight + GaugeFrameWidth,
               GaugeBottom + GaugeFrameWidth, full ? GfxColor(255, 255, 0) : Black(), 1);
    GfxFillBox(GaugeLeft, GaugeTop, GaugeRight, GaugeBottom, GfxColor(255, 255, 255), 1);
    const double filled =
        player->gaugeMax > 0 ? std::clamp(static_cast<double>(player->gauge) / player->gaugeMax, 0.0, 1.0) : 1.0;
    GfxFillBox(GaugeLeft, TruncToInt(GaugeBottom - GaugeHeight * filled), GaugeRight, GaugeBottom,
               GfxColor(255, TruncToInt(192 * (1 - filled)), TruncToInt(255 * (1 - filled))), 1);

    if (bossFight && rightBoss != nullptr) {
        // The two bosses count as one: the bar shows what is left of their hit points together.
        const double left = leftBoss != nullptr ? leftBoss->hp : 0;
        const double leftMax = leftBoss != nullptr ? leftBoss->maxHp : 0;
        const double sum = rightBoss->hp + left;
        const double maxSum = rightBoss->maxHp + leftMax;
        if (sum > 0 && maxSum > 0) {
            const double end = sum / maxSum * BossBarLength + BossBarLeft;
            GfxFillBox(BossBarLeft - BossBarFrameWidth, BossBarTop - BossBarFrameWidth,
                       TruncToInt(end + BossBarFrameWidth), BossBarBottom + BossBarFrameWidth, Black(), 1);
            GfxFillBox(BossBarLeft, BossBarTop, TruncToInt(end), BossBarBottom, GfxColor(0, 255, 0), 1);
        }
    }

    // The options of the current form, whether or not the gauge is full; the final forms have none.
    const int form = player->form;
    if (form == 0) {
        for (int option = 0; option < FormZeroOptionCount; ++option) {
            GfxDrawImage(BaseOptionX + option * BaseOptionStride, OptionY, formZeroOptionImages[option], 1);
        }
        GfxDrawImage(BaseOptionX + evolutionChoice * BaseOptionStride, OptionY, optionFrameImage, 1);
    } else if (IsFirstLevelForm(form)) {
        for (int option = 0; option < EvolvedOptionCount; ++option) {
            GfxDrawImage(EvolvedOptionX + option * EvolvedOptionStride, OptionY, evolvedOptionImages[form - 1][option],
                         1);
        }
        GfxDrawImage(EvolvedOptionX + evolutionChoice * EvolvedOptionStride, OptionY, optionFrameImage, 1);
    }

    DrawControlsHint();

    if (bossFight) {
        TxtDraw(BossLabelX, BossLabelY, Tr("BOSS"), Black(), 0);
        DrawFightClock();
    }

    // The lives icon is the starting form's picture, whatever the penguin wears now.
    GfxDrawImage(LivesIconX, LivesIconY, penguinImages[0], 1);
    TxtDrawFormat(LivesCountX, LivesCountY, Black(), Tr("×%d"), player->hp);
}

// bossTimer is the time the clear records for the stage, so the clock stops where the clear screen and the
// results take it up.
void GameActScene::DrawFightClock() {
    const std::string text = RankingTimeText(bossTimer);
    const int x = ClockRight - FontTextWidth(hintFont, text.c_str());
    FontDrawFormat(x, ClockY, GfxColor(255, 255, 255), hintFont, "%s", text.c_str());
}

// Every place rolls through random digits until clearCounter reaches its settle value, leading places
// included; settled, the leading zeros of the hundreds and tens of seconds are left blank.
void GameActScene::DrawClearTime(int frames) {
    const int hundredths = StageTimeHundredths(frames);
    // Five places hold at most 999.99 s; a longer fight (stage 0 has no game over to end it) shows that
    // instead of wrapping round to a small time.
    const int shown = std::clamp(hundredths, 0, LongestShownTime);
    bool leadingZeros = true;
    for (const TimePlace& place : TimePlaces) {
        const int digit = shown / place.divisor % 10;
        if (digit != 0) leadingZeros = false;
        int drawn = digit;
        if (clearCounter < place.settlesAt) {
            drawn = RndUpTo(LargestDigit);
        } else if (place.blankWhenLeadingZero && leadingZeros) {
            continue;
        }
        GfxDrawImagePart(place.x, ClearTimeY, drawn * DigitWidth, 0, DigitWidth, DigitHeight, digitsImage, 1, 0);
    }
}
