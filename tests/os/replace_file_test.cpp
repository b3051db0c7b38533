#include <gtest/gtest.h>

#include <string>

#include "os/replace_file.h"
#include "tests/support/temp_folder.h"

namespace {

// A save cut off earlier can leave its temporary file behind, longer than the next text: none of its tail
// may reach the new file.
TEST(ReplaceFile, ALeftoverTemporaryFileLeavesNothingOfItself) {
    TempFolder folder;
    folder.WriteFile("rank.txt", "old\n");
    folder.WriteFile("rank.txt.new", std::string(200, 'X'));
    ASSERT_TRUE(ReplaceFile("rank.txt", "AAA 100 0\n"));
    EXPECT_EQ(folder.ReadFile("rank.txt"), "AAA 100 0\n");
}

}  // namespace
