// The drawing file keeps, per drawing, the time of the last bar the chart
// showed when it was put down, in the record's field that older files hold
// 0 in. An older file reads as before and is written back as it was; a
// record with the time differs from one without in that field only, which
// an older reader reads and drops.
#include "chart/DrawingFile.h"
#include "chart/Shape.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file written before the field was used: two contracts' drawings.
constexpr const char* kOlderFile = WQ_ASSETS_DIR "/../tests/fuzz/corpus/fuzz_drawing_file/two_charts.dat";

std::vector<unsigned char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Free(ShapeStoreMap& store)
{
    for (auto& [key, shapes] : store)
        for (CShape* shape : shapes)
            delete shape;
    store.clear();
}

TEST(DrawingFileSeenUntil, AnOlderFileReadsWithoutItAndANewRecordDiffersInItsFieldOnly)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("seen_until_" + std::to_string(::getpid()) + ".shape")).string();
    ShapeStoreMap store;
    ASSERT_TRUE(ReadDrawingFile(kOlderFile, store));
    int shapes = 0;
    for (const auto& [key, list] : store)
        for (const CShape* shape : list) {
            ++shapes;
            EXPECT_EQ(shape->SeenUntil, 0) << key << ": not known in an older file";
        }
    ASSERT_EQ(shapes, 3);
    ASSERT_TRUE(WriteDrawingFile(path.c_str(), store));
    // Written back (the groups in the order of their keys) at the same size.
    const std::vector<unsigned char> older = Bytes(path);
    EXPECT_EQ(older.size(), Bytes(kOlderFile).size());

    const int seen = 1545385632;  // 2018-12-21 17:47:12 +08:00
    for (auto& [key, list] : store)
        for (CShape* shape : list)
            shape->SeenUntil = seen;
    ASSERT_TRUE(WriteDrawingFile(path.c_str(), store));
    const std::vector<unsigned char> newer = Bytes(path);
    ASSERT_EQ(newer.size(), older.size()) << "no field added";
    int changed = 0;
    for (std::size_t i = 0; i < older.size(); ++i)
        if (newer[i] != older[i]) {
            ++changed;
            EXPECT_EQ(older[i], 0) << "at " << i << ": only the field older files hold 0 in";
        }
    EXPECT_LE(changed, 4 * shapes);
    EXPECT_GE(changed, shapes);

    ShapeStoreMap again;
    ASSERT_TRUE(ReadDrawingFile(path.c_str(), again));
    for (const auto& [key, list] : again)
        for (const CShape* shape : list)
            EXPECT_EQ(shape->SeenUntil, seen) << key;
    Free(store);
    Free(again);
    std::filesystem::remove(path);
}

}  // namespace
