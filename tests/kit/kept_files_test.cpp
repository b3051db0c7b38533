#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/kept_files.h"

namespace {

size_t Size(const std::string& value) { return value.size(); }

// Four values of 10 bytes kept in the order a, b, c, d; the caller holds b. A bound of the unused bytes lets go
// of unused values only for the memory kept beyond what is in use; a bound of all bytes counts b too. Either way
// the least recently used unused value goes first, and one in use never goes.
TEST(KeptFilesTest, TrimmingLetsTheOldestUnusedValuesGoUntilTheCountedBytesFit) {
    const struct {
        const char* name;
        size_t bound;
        BoundCounts counts;
        std::vector<std::string> kept;
    } cases[] = {
        {"unused bytes within the bound", 30, BoundCounts::Unused, {"a", "b", "c", "d"}},
        {"unused bytes over it", 20, BoundCounts::Unused, {"b", "c", "d"}},
        {"all bytes within the bound", 40, BoundCounts::All, {"a", "b", "c", "d"}},
        {"all bytes over it", 30, BoundCounts::All, {"b", "c", "d"}},
        {"all bytes far over it", 10, BoundCounts::All, {"b"}},
        {"a bound nothing unused can meet", 0, BoundCounts::All, {"b"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        KeptFiles<std::string> kept;
        std::shared_ptr<const std::string> held;
        for (const char* name : {"a", "b", "c", "d"}) {
            auto value = std::make_shared<const std::string>(10, name[0]);
            if (std::string(name) == "b") held = value;
            kept.Keep(name, FileIdentity{}, value);
        }
        kept.Trim(row.bound, Size, row.counts);
        std::vector<std::string> left;
        for (const char* name : {"a", "b", "c", "d"}) {
            if (kept.Find(name, FileIdentity{})) left.push_back(name);
        }
        EXPECT_EQ(left, row.kept);
    }
}

}  // namespace
