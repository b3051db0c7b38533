#include "scene_services/server_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the check prints, the server reads back: the stage and the frame it was cleared at, and the reason a
// replay cannot be played without the file's name; nothing from a line that is not one of them.
TEST(ServerProtocol, TheCheckLinesReadBackAsWritten) {
    const StageClearLine written[] = {{1, 3723, 3725}, {3, 0, 1}, {12, 216000, 4294967295u}};
    for (const StageClearLine& cleared : written) {
        const std::string line = StageClearLineText(cleared);
        SCOPED_TRACE(line);
        const auto read = ParseStageClearLine(line);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->stage, cleared.stage);
        EXPECT_EQ(read->clearedAtFrame, cleared.clearedAtFrame);
    }
    EXPECT_EQ(StageClearLineText({2, 3723, 9000}), "stage 2: 62.05 s, cleared at frame 9000");

    const char* const others[] = {
        "all stages cleared after 9000 frames (150.00 s), lives 2, form 3: reproduced",
        "stage 2: 62.05 s, cleared at frame 9000 more",
        "stage two: 62.05 s, cleared at frame 9000",
        "stage 2: 62.05 s, cleared at frame -1",
        "stage 2: 62.05 s, cleared at frame 4294967296",
        "stage 2: 62.05 s, cleared at frame ",
        "stages 2: 62.05 s, cleared at frame 9000",
        "",
    };
    for (const char* line : others) EXPECT_FALSE(ParseStageClearLine(line).has_value()) << line;

    const std::string refused = CannotPlayLine("/tmp/check-1/run.flr", "made with other game data");
    EXPECT_EQ(CannotPlayReason(refused, "/tmp/check-1/run.flr"), "made with other game data");
    EXPECT_EQ(CannotPlayReason(refused, "/tmp/check-2/run.flr"), refused) << "another file's line stays whole";
}

}  // namespace
