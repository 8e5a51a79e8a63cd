// The favourites store: its file, its change notices and its failure paths.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "quotes/UserBlockStore.h"
#include "tests/common/TestProgramDir.h"
#include "tests/quotes/FakeMarket.h"

namespace {

namespace fs = std::filesystem;

// Keeps the block name of each change notice in order of arrival, so a test can count notices and
// see which block changed.
class Recorder : public IBlockNotify {
public:
    void OnBlockChanged(CString blockName) override { names.push_back(blockName.ToStdString()); }
    std::vector<std::string> names;
};

// The archive's form of the file: int32 little-endian, texts with a one-byte length.
class FileBytes {
public:
    // Writes the four bytes least significant first, so 2 becomes 02 00 00 00.
    FileBytes& Int(int v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    FileBytes& Text(const std::string& t)
    {
        // The length goes in a single byte ahead of the characters, with no terminator: "DCE M
        // 2505" takes 1 + 10 = 11 bytes.
        bytes.push_back(static_cast<char>(t.size()));
        bytes += t;
        return *this;
    }
    std::string bytes;
};

// Each test gets its own program folder, so stores built here read and write only that test's
// config/userblock.dat.
class UserBlockStoreTest : public ::testing::Test {
protected:
    std::string FilePath() const { return dir.path() + "/config/userblock.dat"; }
    std::string ReadFile() const { return TestProgramDir::ReadFile(FilePath()); }
    void WriteFile(const std::string& bytes) const
    {
        // The config folder may not exist yet, and the stream does not create folders.
        fs::create_directories(dir.path() + "/config");
        std::ofstream(FilePath(), std::ios::binary) << bytes;
    }
    // Starts from an empty list because GetContracts appends to what the list already holds.
    std::vector<std::string> Codes(UserBlockStore& store, const char* block = USER_BLOCK_NAME)
    {
        std::vector<DC_Contract> list;
        store.GetContracts(block, list);
        std::vector<std::string> codes;
        for (const auto& c : list)
            codes.push_back(c.Code);
        return codes;
    }

    TestProgramDir dir;
    FakeMarket market;
};

TEST_F(UserBlockStoreTest, ChangesAreSavedInTheArchiveFormAndReadBack)
{
    UserBlockStore store;
    Recorder recorder;
    store.AddListener(&recorder);
    store.AddContract(market.Contract("CU2501"), USER_BLOCK_NAME);
    store.AddContract(market.Contract("M2505"), USER_BLOCK_NAME);
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"USER", "USER"}));

    // Version 2, one block "USER" with two keys in the order they were added, then a commodity
    // count of 0. Keys are saved as exchange, commodity and month, not as contract codes.
    const std::string expected =
        FileBytes().Int(2).Int(1).Text("USER").Int(2).Text("SHFE CU 2501").Text("DCE M 2505").Int(0).bytes;
    EXPECT_EQ(ReadFile(), expected);

    // A second store reads the file the first one wrote, so this checks the round trip.
    UserBlockStore fresh;
    EXPECT_EQ(Codes(fresh), (std::vector<std::string>{"CU2501", "M2505"}));
    EXPECT_TRUE(fresh.Contains(market.Contract("M2505"), USER_BLOCK_NAME));
    EXPECT_FALSE(fresh.Contains(market.Contract("M2505"), "OTHER"));
}

TEST_F(UserBlockStoreTest, NoChangeMeansNoSaveAndNoNotice)
{
    UserBlockStore store;
    store.AddContract(market.Contract("CU2501"), USER_BLOCK_NAME);
    // With the file gone, any later save would create it again, so the file's existence shows
    // whether a save happened.
    fs::remove(FilePath());
    Recorder recorder;
    store.AddListener(&recorder);

    store.AddContract(market.Contract("CU2501"), USER_BLOCK_NAME);  // already held
    store.RemoveContract(market.Contract("AG2502"), USER_BLOCK_NAME);  // not held
    store.RemoveContract(market.Contract("CU2501"), "MISSING");  // no such block
    EXPECT_TRUE(recorder.names.empty());
    EXPECT_FALSE(fs::exists(FilePath()));

    // Only a real removal saves and sends a notice.
    store.RemoveContract(market.Contract("CU2501"), USER_BLOCK_NAME);
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"USER"}));
    EXPECT_TRUE(Codes(store).empty());
}

TEST_F(UserBlockStoreTest, SetContractsReplacesTheBlockAndGetContractsAppends)
{
    UserBlockStore store;
    Recorder recorder;
    store.AddListener(&recorder);
    // Each SetContracts call sends one notice, even when the new list is empty.
    store.SetContracts({market.Contract("AG2502"), market.Contract("CU2501")}, USER_BLOCK_NAME);
    // out already holds M2505, so the block's two contracts are appended after it and AG2502 lands
    // at index 1.
    std::vector<DC_Contract> out = {market.Contract("M2505")};
    store.GetContracts(USER_BLOCK_NAME, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_STREQ(out[1].Code, "AG2502");

    store.SetContracts({}, USER_BLOCK_NAME);
    EXPECT_EQ(recorder.names.size(), 2u);
    // An emptied block is still saved, with a key count of 0, followed by a commodity count of 0.
    EXPECT_EQ(ReadFile(), FileBytes().Int(2).Int(1).Text("USER").Int(0).Int(0).bytes);

    store.RemoveListener(&recorder);
    // Once the listener is removed it hears of no further change.
    store.SetContracts({market.Contract("AG2502")}, USER_BLOCK_NAME);
    EXPECT_EQ(recorder.names.size(), 2u);
}

TEST_F(UserBlockStoreTest, CommodityOrderIsSavedWithoutNotice)
{
    UserBlockStore store;
    Recorder recorder;
    store.AddListener(&recorder);
    // Five contracts go in, but the file holds only three commodity codes, M, CU and A, in the
    // order given.
    store.SetCommodityOrder({market.Contract("M2505"), market.Contract("CU2501"), market.Contract("A2505"),
                             market.Contract("AMI"), DC_Contract{}});
    EXPECT_TRUE(recorder.names.empty());
    // Version 2, no blocks, then the count 3 and the three codes.
    EXPECT_EQ(ReadFile(), FileBytes().Int(2).Int(0).Int(3).Text("M").Text("CU").Text("A").bytes);
    UserBlockStore fresh;
    EXPECT_EQ(fresh.CommodityOrder(), (std::vector<std::string>{"M", "CU", "A"}));
}

TEST_F(UserBlockStoreTest, FilesFromEarlierVersionsAndExpiredContracts)
{
    // Version 1 has no commodity list; the expired key is dropped, and so is a
    // block none of whose keys is known.
    WriteFile(FileBytes()
                  .Int(1)
                  .Int(2)
                  .Text("OLD")
                  .Int(1)
                  .Text("SHFE CU 2001")
                  .Text("USER")
                  .Int(3)
                  .Text("SHFE AG 2502")
                  .Text("SHFE CU 2001")
                  .Text("DCE M 2505")
                  .bytes);
    UserBlockStore store;
    EXPECT_EQ(Codes(store), (std::vector<std::string>{"AG2502", "M2505"}));
    EXPECT_TRUE(Codes(store, "OLD").empty());
    EXPECT_TRUE(store.CommodityOrder().empty());

    // The first save after loading writes version 2, without the dropped block and key. The new
    // key goes after the kept ones.
    store.AddContract(market.Contract("CU2501"), USER_BLOCK_NAME);
    EXPECT_EQ(ReadFile(), FileBytes()
                              .Int(2)
                              .Int(1)
                              .Text("USER")
                              .Int(3)
                              .Text("SHFE AG 2502")
                              .Text("DCE M 2505")
                              .Text("SHFE CU 2501")
                              .Int(0)
                              .bytes);
}

TEST_F(UserBlockStoreTest, DamagedFilesKeepWhatWasReadBeforeTheDamage)
{
    // The bytes: 8 for version and block count, 5 for "USER", 4 for the key count, then each key
    // from offset 17.
    const std::string whole =
        FileBytes().Int(2).Int(1).Text("USER").Int(3).Text("SHFE AG 2502").Text("DCE M 2505").Text("SHFE CU 2501").Int(0).bytes;
    struct Case {
        std::size_t Length;
        std::vector<std::string> Codes;
    };
    // Cut inside the third key, inside the first, and inside the header.
    const std::vector<Case> cases = {
        {whole.size() - 8, {"AG2502", "M2505"}},
        {22, {}},
        {6, {}},
    };
    // whole.size() - 8 drops the trailing count and the last 4 characters of the third key. Length
    // 22 ends inside the first key, which runs from 17 to 30. Length 6 ends inside the block
    // count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Length);
        WriteFile(whole.substr(0, c.Length));
        UserBlockStore store;
        EXPECT_EQ(Codes(store), c.Codes);
        // The damaged file is kept as it was; the next change rewrites only the original.
        EXPECT_EQ(TestProgramDir::ReadFile(FilePath() + ".bad"), whole.substr(0, c.Length));
        store.AddContract(market.Contract("CU2501"), USER_BLOCK_NAME);
        EXPECT_EQ(TestProgramDir::ReadFile(FilePath() + ".bad"), whole.substr(0, c.Length));
        // Removed so that the next case checks a copy of its own damaged file.
        fs::remove(FilePath() + ".bad");
    }
    // A block count far beyond the data ends at the end of the file.
    WriteFile(FileBytes().Int(2).Int(0x7FFFFFFF).Text("USER").Int(0x7FFFFFFF).Text("DCE M 2505").bytes);
    // Reading stops when the data ends, and the one whole key that was read is kept.
    UserBlockStore store;
    EXPECT_EQ(Codes(store), (std::vector<std::string>{"M2505"}));
}

TEST_F(UserBlockStoreTest, UnreadableAndUnwritableFilesAreNotReported)
{
    // The file's place is taken by a folder: nothing can be read or written.
    fs::create_directories(FilePath());
    // With nothing readable the store starts empty. A change still takes effect in memory and
    // sends its notice, and the folder is left in place.
    UserBlockStore store;
    EXPECT_TRUE(Codes(store).empty());
    Recorder recorder;
    store.AddListener(&recorder);
    store.AddContract(market.Contract("AG2502"), USER_BLOCK_NAME);
    EXPECT_EQ(Codes(store), (std::vector<std::string>{"AG2502"}));
    EXPECT_EQ(recorder.names.size(), 1u);
    EXPECT_TRUE(fs::is_directory(FilePath()));
}

TEST_F(UserBlockStoreTest, TheFileIsReadOncePerStore)
{
    // This store has already looked for the file, so a file written afterwards is not picked up by
    // it.
    UserBlockStore store;
    EXPECT_TRUE(Codes(store).empty());
    WriteFile(FileBytes().Int(2).Int(1).Text("USER").Int(1).Text("DCE M 2505").Int(0).bytes);
    EXPECT_TRUE(Codes(store).empty());
}

}  // namespace
