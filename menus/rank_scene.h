#pragma once
// The ranking: the five best total times, each with a three-letter name and the picture of the penguin's final
// form. From the title it opens as the table; after the results it opens in name entry, where the player picks
// three letters with the arrow keys or the pad, and Z or the pad's attack saves them into the ranking and turns
// the same scene into the table. A confirm, Escape or the pad's Back on the table leads to a new title. The table
// the title opens also offers the runs of its rows kept in the replays: up and down choose a row, and a confirm on
// a row marked as kept watches its run (MakeWatchRankingRowScene), which comes back to the table on that row.
// That table has a second page, the world's: right (its key or the pad's) leads there and left back. It shows
// the top ten of one of the world ranking's boards as the server has it, fetched in the background each time
// the page or a board is shown ("..." meanwhile), or one line when the world ranking is off or its server cannot
// be reached. Right and left switch its boards, in the order the whole game's, stage 1's, 2's, 3's; left from
// the whole game's leads back to the table. A confirm on a row fetches its run and watches it
// (MakeWatchWorldRunScene), back to the World page on that board and row. A line at the foot of each says what
// to press, and one at the top where left and right lead; the World page names its board at the top left.

#include "menus/press_hint.h"
#include "scene_services/ranking_file.h"
#include "scene_services/scenes.h"
#include "scene_services/world_ranking.h"

// The pending time of the table mode.
constexpr int RankTableMode = -1;

class RankScene : public Scenes {
public:
    // The table, as the title's Rank opens it. Both constructors read the ranking, load the pictures and create
    // the big font at once.
    RankScene();
    // Name entry for a finished game's total time and character value.
    RankScene(int totalFrames, int characterValue);
    // Releases every image the kit holds, not only this scene's: the result scene's pictures go with them, and
    // the scene that follows (a title) loads its own only on its first update, after this. Also deletes the big
    // font, so that repeated visits never use up the kit's fonts.
    ~RankScene() override;

    // Name entry answers the arrows and Z, and the pad's directions and attack, and always gives this scene;
    // the table gives a new TitleScene on a newly pressed confirm, Escape or Back.
    Scenes* update(Scenes* host) override;
    void draw() override;
    // The time waiting for a name, the cursor and the letters.
    void Digest(StateDigest& state) const override;
    // Ranking: the letters of the name.
    void ReportProgress(GameProgress& progress) const override;

    // Fills rows from the player's "rank.txt" (ranking_file.h), and the sum of the best stages from the player's
    // stage bests (settings_files.h).
    void LoadRanking();
    // Puts the pending entry into rows and, if it got in, rewrites the player's "rank.txt". A file that cannot
    // be written keeps its old rows; the table still shows the new one for this visit.
    void InsertRanking();

    bool InNameEntry() const { return pendingTime != RankTableMode; }
    // The table offers the runs of its rows that are kept, row `chosenRow` chosen; for the table from the title.
    void OfferReplays(int chosenRow);

    int background = -1;
    int characterPictures[RankingCharacterCount] = {};
    int pendingTime = RankTableMode;
    int pendingCharacterValue = NoCharacter;
    int bigFont = -1;
    int bestStagesFont = -1;
    char letters[RankingNameLength] = {'A', 'A', 'A'};
    int cursor = 0;
    RankingRows rows = EmptyRanking();
    // The three best stages of whole games added up; EmptyRankingTime until each has one. Shown, not played.
    int bestStagesSum = EmptyRankingTime;

    // The table's offer of its rows' runs. None of it is play state, and the table of a game (after the name
    // entry) never offers them: not digested.
    bool offersReplays = false;
    bool rowHasReplay[RankingRowCount] = {};
    int chosenRow = 0;
    bool replayRefused = false;  // the chosen row's replay could not be watched

    // The World page, for the table from the title; none of it is play state either.
    bool offersWorld = false;
    bool worldShown = false;
    int worldRow = 0;
    int worldBoard = 0;  // the whole game's (0) or a stage's (1 to 3)
    WorldTopTen world;
    bool fetchingRun = false;  // the chosen world row's run is being fetched to be watched
    // Leads to the World page on `board` (or back), the top ten asked for anew.
    void ShowWorld(bool shown, int board = 0, int row = 0);

private:
    PressHint hint;

    Scenes* UpdateTable();
    Scenes* UpdateWorld();
    Scenes* WatchFetchedRun();
    void DrawWorld() const;

    void UpdateNameEntry();
    void DrawTable() const;
    void DrawNameEntry();
};
