// User files against an in-memory store: object names, the local cache, the
// download receivers and the credentials.
#include "marketdata/UserFileStore.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/HistoryFixtures.h"

namespace fs = std::filesystem;

namespace {

// Records each download callback under a mutex. Calls hands back a copy taken under the same lock,
// so the test can read the list while a callback could still be appending to it.
class CountingReceiver : public IFileDownloadNotify {
public:
    void OnFileDownloaded(int result, std::string objectName, std::string localPath) override
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({result, objectName, localPath});
    }
    struct Call {
        int result;
        std::string object, path;
    };
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    std::mutex lock;
    std::vector<Call> calls;
};

// Builds a CUserFileStore over a FakeObjectStore it hands over by unique_ptr. It keeps a raw
// pointer to the fake so tests can set its answers and read the puts and gets it saw. The clock
// lambda reads now, so a test moves the store's idea of time by assigning to now.
class UserFileStoreTest : public ::testing::Test {
protected:
    UserFileStoreTest()
    {
        auto fake = std::make_unique<FakeObjectStore>();
        // The pointer is taken before the move and stays valid only as long as files owns the
        // fake.
        store = fake.get();
        files = std::make_unique<CUserFileStore>(&credentials, std::move(fake), [this] { return now.load(); });
    }
    ~UserFileStoreTest() override
    {
        // Waiting up to 5000 ms first lets queued transfers finish before the store and the fake
        // it owns are destroyed.
        if (files)
            files->WaitForTransfers(5000);
        files.reset();
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        // Inputs go under in/, apart from the cache folder user/oss, so a cache copy is never the
        // input file itself.
        const fs::path p = fs::path(dir.path()) / "in" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path Cache() const { return fs::path(dir.path()) / "user" / "oss"; }

    TestProgramDir dir;
    FakeCredentialSource credentials;
    FakeObjectStore* store = nullptr;
    // The starting clock in seconds; the credentials test adds 1800 to it to reach the expiration
    // it sets.
    std::atomic<std::int64_t> now{1535940000};
    std::unique_ptr<CUserFileStore> files;
};

}  // namespace

TEST_F(UserFileStoreTest, UploadNamesTheObjectAndKeepsACacheCopy)
{
    std::string name;
    // The folder is given with backslashes at both ends; the object name comes out with a forward
    // slash and no leading separator.
    ASSERT_TRUE(files->UploadUserFile(WriteFile("a.wav", "RIFFdata"), "\\voice\\", &name));
    std::smatch m;
    // The object name is the folder, 32 upper-case hex digits and the original extension. The
    // captured digits are also the cache copy's base name, so the copy exists as soon as the call
    // returns.
    ASSERT_TRUE(std::regex_match(name, m, std::regex("voice/([0-9A-F]{32})\\.wav"))) << name;
    EXPECT_EQ(TestProgramDir::ReadFile(Cache() / (m[1].str() + ".wav")), "RIFFdata");
    // Puts run in the background, so the recorded puts are read only after the transfers are done.
    ASSERT_TRUE(files->WaitForTransfers(5000));
    // Two puts: an empty object for the folder, then the file with one metadata header.
    ASSERT_EQ(store->puts.size(), 2u);
    EXPECT_EQ(store->puts[0].object, "voice/");  // the folder marker first
    EXPECT_EQ(store->puts[0].bytes, "");
    EXPECT_EQ(store->puts[1].bucket, "duvadiva");
    EXPECT_EQ(store->puts[1].object, name);
    EXPECT_EQ(store->puts[1].bytes, "RIFFdata");
    EXPECT_EQ(store->puts[1].headers, (std::vector<std::pair<std::string, std::string>>{{"x-oss-meta-author", "oss"}}));
    EXPECT_EQ(store->puts[1].keyId, "STS.key1");  // the write credentials

    // No extension, or a dot only in a folder name: none in the object name.
    ASSERT_TRUE(files->UploadUserFile(WriteFile("noext", "x"), "pic", &name));
    EXPECT_TRUE(std::regex_match(name, std::regex("pic/[0-9A-F]{32}"))) << name;
    // The dot sits in the folder part d.x, not in the file name, so the object name has no
    // extension.
    ASSERT_TRUE(files->UploadUserFile(WriteFile("d.x/file", "x"), "pic", &name));
    EXPECT_TRUE(std::regex_match(name, std::regex("pic/[0-9A-F]{32}"))) << name;
}

TEST_F(UserFileStoreTest, FailedFolderMarkerStopsTheUpload)
{
    // Every put is refused, so the folder marker fails.
    store->putStatus = 403;
    std::string name;
    // The call still returns true because the transfer is only queued. The count of one put shows
    // the file put was never tried after the marker failed.
    ASSERT_TRUE(files->UploadUserFile(WriteFile("a.wav", "x"), "voice", &name));
    ASSERT_TRUE(files->WaitForTransfers(5000));
    EXPECT_EQ(store->puts.size(), 1u);
}

TEST_F(UserFileStoreTest, DownloadAnswersOnceAndCachedFilesAnswerWithoutTheStore)
{
    store->objects["voice/ABC.wav"] = "wave bytes";
    CountingReceiver receiver;
    std::string local;
    // The local path is set before the transfer runs: the cache folder plus the object name's last
    // part.
    ASSERT_TRUE(files->DownloadUserFile("voice/ABC.wav", &receiver, &local));
    EXPECT_EQ(fs::path(NativePath(local)), Cache() / "ABC.wav");
    ASSERT_TRUE(files->WaitForTransfers(5000));
    ASSERT_EQ(receiver.Calls().size(), 1u);
    // Result 1 reports success; the missing-object test below gets 0.
    EXPECT_EQ(receiver.Calls()[0].result, 1);
    EXPECT_EQ(receiver.Calls()[0].object, "voice/ABC.wav");
    EXPECT_EQ(TestProgramDir::ReadFile(NativePath(local)), "wave bytes");

    // The file is now cached. The receiver is answered a second time while the store still counts
    // a single get.
    ASSERT_TRUE(files->DownloadUserFile("voice/ABC.wav", &receiver, &local));
    ASSERT_TRUE(files->WaitForTransfers(5000));
    EXPECT_EQ(receiver.Calls().size(), 2u);
    EXPECT_EQ(store->Gets("voice/ABC.wav"), 1);
    EXPECT_EQ(store->keyIdsSeen[0], "STS.key2");  // the read credentials
    // An empty object name with the receiver withdraws it, as the next test shows, so nothing
    // calls it after this scope ends.
    files->DownloadUserFile("", &receiver, nullptr);
}

TEST_F(UserFileStoreTest, WithdrawnReceiverIsNotCalled)
{
    store->objects["voice/ABC.wav"] = "wave bytes";
    // A 300 ms delay keeps the transfer running while the receiver is withdrawn.
    store->delayMs = 300;
    CountingReceiver receiver;
    std::string local;
    ASSERT_TRUE(files->DownloadUserFile("voice/ABC.wav", &receiver, &local));
    EXPECT_FALSE(files->DownloadUserFile("", &receiver, nullptr));
    ASSERT_TRUE(files->WaitForTransfers(5000));
    EXPECT_TRUE(receiver.Calls().empty());
    EXPECT_TRUE(fs::exists(NativePath(local)));  // the file itself still arrived
}

TEST_F(UserFileStoreTest, FailuresAndRefusedNames)
{
    CountingReceiver receiver;
    std::string local;
    // A missing object is reported once with result 0 and leaves no file at the local path.
    ASSERT_TRUE(files->DownloadUserFile("voice/missing.wav", &receiver, &local));
    ASSERT_TRUE(files->WaitForTransfers(5000));
    ASSERT_EQ(receiver.Calls().size(), 1u);
    EXPECT_EQ(receiver.Calls()[0].result, 0);
    EXPECT_FALSE(fs::exists(NativePath(local)));

    // Folder-only names, dot-dot parts with either separator and control characters are refused at
    // once, with false.
    for (const char* bad : {"voice/", "voice/..", "a/b\\..\\..\\x", "voice/\x01"})
        EXPECT_FALSE(files->DownloadUserFile(bad, &receiver, &local)) << bad;
    files->DownloadUserFile("", &receiver, nullptr);
}

TEST_F(UserFileStoreTest, CredentialsAreReusedAndRenewedWhenExpiredOrRejected)
{
    // The expiration is 1800 seconds after now.
    credentials.expiration = "2018-09-03T02:30:00Z";  // now is 02:00 UTC
    EXPECT_TRUE(files->Authorize());
    // The second call reuses both grants; each has been fetched once.
    EXPECT_TRUE(files->Authorize());
    EXPECT_EQ(credentials.Fetches(CloudGrant::UserWrite), 1);
    EXPECT_EQ(credentials.Fetches(CloudGrant::UserRead), 1);
    // Now reaches the expiration, so the next Authorize fetches again.
    now = 1535940000 + 1800;
    EXPECT_TRUE(files->Authorize());
    EXPECT_EQ(credentials.Fetches(CloudGrant::UserWrite), 2);

    credentials.expiration = "2099-01-01T00:00:00Z";
    // The credentials held were still fetched under the old expiration, so this call fetches a
    // third round.
    EXPECT_TRUE(files->Authorize());
    store->rejectedKeys = {"STS.key6"};  // the read credentials of the last round
    CountingReceiver receiver;
    std::string local;
    ASSERT_TRUE(files->DownloadUserFile("voice/x.wav", &receiver, &local));
    ASSERT_TRUE(files->WaitForTransfers(5000));
    EXPECT_TRUE(files->Authorize());
    // The rejected key on the download makes the next Authorize fetch again: a fourth write fetch.
    EXPECT_EQ(credentials.Fetches(CloudGrant::UserWrite), 4);
    files->DownloadUserFile("", &receiver, nullptr);
}

TEST_F(UserFileStoreTest, NoCredentialsNoDownload)
{
    // The credential source refuses, so the download fails before any get. Nothing is queued,
    // which is why a 100 ms wait is enough.
    credentials.answer = false;
    CountingReceiver receiver;
    std::string local;
    EXPECT_FALSE(files->DownloadUserFile("voice/x.wav", &receiver, &local));
    EXPECT_TRUE(files->WaitForTransfers(100));
    EXPECT_EQ(store->AllGets(), 0);
}

TEST_F(UserFileStoreTest, TheCacheGoesWithTheStore)
{
    store->objects["voice/ABC.wav"] = "x";
    std::string local;
    // A null receiver is allowed; the download still fills the cache.
    ASSERT_TRUE(files->DownloadUserFile("voice/ABC.wav", nullptr, &local));
    ASSERT_TRUE(files->WaitForTransfers(5000));
    fs::create_directories(Cache() / "sub" / "deeper");
    const fs::path outside = fs::path(dir.path()) / "keep";
    fs::create_directories(outside);
    std::ofstream(outside / "f") << "kept";
    // A link inside the cache points at a folder outside it, to show that deletion does not follow
    // it.
    fs::create_directory_symlink(outside, Cache() / "link");

    // With false, the tree's contents go but the folder stays. The link is removed without
    // touching its target.
    DeleteFolderTree((Cache().string() + "/").c_str(), false);
    EXPECT_TRUE(fs::exists(Cache()));
    EXPECT_TRUE(fs::is_empty(Cache()));
    EXPECT_TRUE(fs::exists(outside / "f"));

    // Destroying the store removes the cache folder itself, still leaving the linked folder's
    // file.
    files.reset();
    EXPECT_FALSE(fs::exists(Cache()));
    EXPECT_TRUE(fs::exists(outside / "f"));
}
