#pragma once
// The screens a scene hands over to, each made in the folder that owns it, so that a scene never includes the
// header of the next one: the action scene, the menus and the host that runs a game stay apart.

#include <string>

#include "scene_services/scenes.h"

// menus/title_scene.cpp
Scenes* MakeTitleScene();
// Whether `scene` is a title: a game is over once its host hands over to one.
bool IsTitleScene(const Scenes* scene);
// gameplay/game_scene.cpp: a game at `stage` (FirstStage, or PracticeStage), hosted.
Scenes* MakeGameScene(int stage);
// gameplay/game_scene.cpp: a practice of one stage (0 to 3), hosted: started as a new game starts, it ends
// when the stage is cleared or lost, handing over to the practice menu, and never reaches the ranking.
Scenes* MakePracticeGameScene(int stage);
// gameplay/game_scene.cpp: the game a replay plays in, a game or a practice at its first stage, made as the
// title or the practice menu makes it, so that it ends where the recorded one ended.
Scenes* MakeGameOfReplay(int stage, bool practice);
// menus/practice_scene.cpp: the practice menu as the title opens it.
Scenes* MakePracticeScene();
// menus/practice_scene.cpp: the practice menu a practice of `stage` comes back to, showing how it ended; a
// cleared stage's time (the boss fight's frames) is kept in the player's bests when it beats them.
Scenes* MakePracticeSceneAfterRun(int stage, PracticeEnd end, int stageFrames);
// Whether `scene` is a practice menu: a practice is over once its host hands over to one.
bool IsPracticeScene(const Scenes* scene);
// replay_screens/replay_list_scene.cpp: the recorded games, to choose one to watch.
Scenes* MakeReplayListScene();
// menus/config_scene.cpp: the sound settings.
Scenes* MakeConfigScene();
// menus/key_con_scene.cpp: the key configuration's pad page.
Scenes* MakeKeyConScene();
// menus/game_over_scene.cpp
Scenes* MakeGameOverScene();
// menus/result_scene.cpp: the three stages' times in frames and the final form's character value.
Scenes* MakeResultScene(int stage1Frames, int stage2Frames, int stage3Frames, int characterValue);
// menus/rank_scene.cpp: the ranking table as the title shows it, row `chosenRow` chosen for watching its run.
Scenes* MakeRankingScene(int chosenRow = 0);
// replay_screens/ranking_row_watch.cpp: whether the run of the ranking row `name` in `frames` is kept in the
// replays.
bool RankingRowHasReplay(const char* name, int frames);
// replay_screens/ranking_row_watch.cpp: watching that run, then back to the ranking table on row `row`; null
// when the run is not kept or cannot be watched.
Scenes* MakeWatchRankingRowScene(const char* name, int frames, int row);
// menus/rank_scene.cpp: the ranking's World page as the title's table shows it, on `board` (the whole game's, 0,
// or a stage's, 1 to 3), row `chosenRow` chosen.
Scenes* MakeWorldRankingScene(int board = 0, int chosenRow = 0);
// replay_screens/ranking_row_watch.cpp: watching the world row's run kept in the replay file at `path`, then
// back to the World page on `board` and row `row`; null when the file cannot be watched.
Scenes* MakeWatchWorldRunScene(const std::string& path, int board, int row);
// menus/rank_scene.cpp: the name entry for a game that finished in totalFrames, then the table.
Scenes* MakeNameEntryScene(int totalFrames, int characterValue);
// Has the results' picture and drum roll decoded in the background, a few seconds before MakeResultScene, so
// that the switch finds them ready.
void PrepareResultScene();
