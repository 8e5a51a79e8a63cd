/*
 * Carries the user's files between the local cache folder and the object store, each transfer on a
 * detached thread. The store and its threads share one Shared block through a shared_ptr: it holds
 * the write and read credentials under their own lock, a count of running transfers and a
 * per-object upload state under the run lock, and the client used for every request. Authorize
 * refreshes the credentials before use and a rejected request marks them stale. Downloads report
 * to receivers kept in a process-wide set, and a receiver removed from the set before its result
 * arrives is not called.
 */
#include "marketdata/UserFileStore.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/Paths.h"
#include "marketdata/HistoryFiles.h"
#include "marketdata/HttpTransfer.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Guid.h"
#include "platform/base/Thread.h"

namespace {

// The receivers of downloads still running or done, until they withdraw. A
// receiver is called while the set's lock is held, so once its withdrawal has
// returned it is never called again.
struct Receivers {
    std::recursive_mutex lock;
    std::set<IFileDownloadNotify*> live;
};

Receivers& TheReceivers()
{
    static Receivers* receivers = new Receivers;  // download threads may outlive static destruction
    return *receivers;
}

void Notify(IFileDownloadNotify* receiver, int result, const std::string& object, const std::string& localPath)
{
    if (!receiver)
        return;
    Receivers& r = TheReceivers();
    // The mutex is recursive so that a receiver may withdraw itself by calling DownloadUserFile
    // with an empty name from inside OnFileDownloaded on the same thread.
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (r.live.count(receiver))
        receiver->OnFileDownloaded(result, object, localPath);
}

// The extension of the file name part (from its last '.', when that is not
// its first character), so that no folder of the path reaches the object name.
CString ExtensionOf(const CString& path)
{
    // Either separator ends the folder part; e.g. "C:\a.b\file" gives no extension, ".profile"
    // gives none since its dot is first, and "x.tar.gz" gives ".gz".
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    const CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Mid(dot) : CString();
}

// The part of the object name after its last '/'; it becomes a file of the
// cache, so it must be a plain name.
CString LocalNameOf(const CString& object)
{
    // E.g. "docs/abc.pdf" gives "abc.pdf"; a name starting with '/' keeps its slash and is turned
    // down below.
    const int slash = object.ReverseFind('/');
    const CString name = slash > 0 ? object.Mid(slash + 1) : object;
    if (name.IsEmpty() || name == "." || name == ".." || name.FindOneOf("/\\") >= 0)
        return {};
    for (int i = 0; i < name.GetLength(); ++i) {
        if (static_cast<unsigned char>(name[i]) < 0x20)
            return {};
    }
    return name;
}

}  // namespace

struct CUserFileStore::Shared {
    std::mutex credentialsLock;
    CloudCredentials write;
    CloudCredentials read;
    DWORD authTick = 0;
    // Cleared by Authorize once it has fetched new credentials.
    bool rejected = false;  // the store turned the credentials down

    std::unique_ptr<CObjectStoreClient> client;

    std::mutex runLock;
    std::condition_variable idle;
    int running = 0;
    // Uploads by object name: 0 running, 1 stored, -1 failed; guarded by
    // runLock and announced on idle.
    std::map<std::string, int> uploads;

    // A copy is returned, so a transfer keeps working with the credentials it started with while
    // Authorize replaces them.
    CloudCredentials Credentials(bool forWrite)
    {
        std::lock_guard<std::mutex> guard(credentialsLock);
        return forWrite ? write : read;
    }
    void Check(const ObjectStoreResult& result)
    {
        // Only marks the credentials stale; the next Authorize fetches new ones instead of using
        // the cached pair.
        if (result.CredentialsRejected()) {
            std::lock_guard<std::mutex> guard(credentialsLock);
            rejected = true;
        }
    }
    void Begin()
    {
        std::lock_guard<std::mutex> guard(runLock);
        ++running;
    }
    // Waiters in WaitForTransfers are woken only when the last transfer ends.
    void End()
    {
        std::lock_guard<std::mutex> guard(runLock);
        if (--running == 0)
            idle.notify_all();
    }
    void UploadEnded(const std::string& object, bool stored)
    {
        std::lock_guard<std::mutex> guard(runLock);
        // A stored or failed result replaces the 0 set when the upload started, and every waiter
        // re-checks its object.
        uploads[object] = stored ? 1 : -1;
        idle.notify_all();
    }
};

namespace {

// True when the object is stored.
bool RunUpload(const std::shared_ptr<CUserFileStore::Shared>& shared, const CString& folder, const CString& cachePath,
               const CString& object)
{
    // Both puts use this one copy of the write credentials.
    const CloudCredentials credentials = shared->Credentials(true);
    // The folder marker first; without it nothing else goes up.
    ObjectStoreResult result =
        shared->client->PutObject(CObjectStoreClient::kUserBucket, folder, credentials, {}, {});
    shared->Check(result);
    if (!result.Succeeded())
        return false;
    std::vector<unsigned char> bytes;
    // A cache copy that cannot be read counts as a failed upload.
    if (!ReadLocalFile(cachePath, &bytes))
        return false;
    result = shared->client->PutObject(CObjectStoreClient::kUserBucket, object, credentials, bytes,
                                       {{"x-oss-meta-author", "oss"}});
    shared->Check(result);
    return result.Succeeded();
}

void RunDownload(const std::shared_ptr<CUserFileStore::Shared>& shared, const std::string& object,
                 IFileDownloadNotify* receiver, const std::string& localPath)
{
    // A file already in the cache is reported at once as downloaded, without a request to the
    // store.
    if (FileExists(localPath.c_str())) {
        Notify(receiver, 1, object, localPath);
        return;
    }
    std::vector<unsigned char> bytes;
    const ObjectStoreResult result =
        shared->client->GetObject(CObjectStoreClient::kUserBucket, object.c_str(), shared->Credentials(false), &bytes);
    shared->Check(result);
    if (result.Succeeded())
        WriteBytesToFile(localPath.c_str(), bytes);
    // The result given to the receiver is that of the get request.
    Notify(receiver, result.Succeeded() ? 1 : 0, object, localPath);
}

// Runs fn on a detached thread that keeps the shared state alive and counts
// as a running transfer.
template <class Fn>
void StartTransfer(const std::shared_ptr<CUserFileStore::Shared>& shared, Fn fn)
{
    // Counting before the thread starts lets WaitForTransfers see the transfer even if the thread
    // has not run yet.
    shared->Begin();
    auto thread = StartThread([shared, fn] {
        fn();
        shared->End();
    });
    // If no thread could be started, the count is taken back so that waiters do not wait for it.
    if (thread)
        thread->Detach();
    else
        shared->End();
}

}  // namespace

CUserFileStore::CUserFileStore(ICloudCredentialSource* source, std::unique_ptr<CObjectStoreClient> store,
                               std::function<std::int64_t()> serverNow)
    : m_shared(std::make_shared<Shared>()), m_source(source), m_serverNow(std::move(serverNow))
{
    m_shared->client = std::move(store);
    // Without a server clock the local clock is used to read expiration times.
    if (!m_serverNow)
        m_serverNow = [] { return static_cast<std::int64_t>(GetLocalTime64()); };
    // Transfers may still run when the process ends, so the HTTP I/O started
    // here is left up for them.
    CObjectStoreClient::StartHttpIo();
}

CUserFileStore::~CUserFileStore()
{
    // Deletes the whole cache folder, downloaded files and upload copies alike.
    DeleteFolderTree(CacheFolder(), true);
}

CString CUserFileStore::CacheFolder()
{
    return GetModuleDir() + "\\user\\oss\\";
}

bool CUserFileStore::Authorize()
{
    {
        std::lock_guard<std::mutex> guard(m_shared->credentialsLock);
        const std::int64_t expires = CredentialExpirationTime(m_shared->write.Expiration);
        // An expiration of 0 never counts as expired; otherwise renewal is due 60 seconds before
        // it.
        const bool expired = expires != 0 && m_serverNow() >= expires - kExpiryMarginSeconds;
        // The unsigned difference of ticks stays right when the tick count wraps; the lifetime of
        // 1.5e8 ms is about 41.7 hours.
        if (m_shared->authTick != 0 && static_cast<double>(GetTickCount() - m_shared->authTick) < kAuthorizationLifetimeMs &&
            !m_shared->rejected && !expired)
            return true;
    }
    // Fetching happens without the lock, so transfers can keep reading the old credentials
    // meanwhile.
    CloudCredentials write, read;
    if (!m_source || !m_source->FetchCloudCredentials(CloudGrant::UserWrite, &write) || write.IsEmpty())
        return false;
    const bool haveRead = m_source->FetchCloudCredentials(CloudGrant::UserRead, &read) && !read.IsEmpty();
    Sleep(300);
    std::lock_guard<std::mutex> guard(m_shared->credentialsLock);
    m_shared->write = write;
    // When no read credentials come, the earlier read credentials stay in use.
    if (haveRead)
        m_shared->read = read;
    const DWORD tick = GetTickCount();
    m_shared->authTick = tick != 0 ? tick : 1;  // 0 means never
    m_shared->rejected = false;
    return true;
}

bool CUserFileStore::UploadUserFile(const std::string& localPath, const std::string& remoteFolder,
                                    std::string* objectName)
{
    // Its result is not checked; an upload without credentials fails on its own thread.
    Authorize();
    GUID guid;
    // If no GUID can be made the identifier is empty and the name is only the folder and
    // extension.
    const CString id = CoCreateGuid(&guid) == S_OK ? GuidToHexString(guid) : CString();
    // E.g. "\docs\" and "C:\x\report.pdf" give the object "docs/" + identifier + ".pdf".
    CString folder = remoteFolder.c_str();
    folder.Replace('\\', '/');
    folder.Trim('/');
    folder += '/';
    const CString extension = ExtensionOf(localPath.c_str());
    const CString object = folder + id + extension;
    if (objectName)
        *objectName = object.ToStdString();
    const CString cacheFolder = CacheFolder();
    CreateDirectoryPath(cacheFolder);
    const CString cachePath = cacheFolder + id + extension;
    CopyFile(localPath.c_str(), cachePath, false);
    {
        // The state is set to running before the thread starts, so WaitForUpload called right
        // after returning finds the object.
        std::lock_guard<std::mutex> guard(m_shared->runLock);
        m_shared->uploads[object.ToStdString()] = 0;
    }
    StartTransfer(m_shared, [shared = m_shared, folder, cachePath, object] {
        shared->UploadEnded(object.ToStdString(), RunUpload(shared, folder, cachePath, object));
    });
    return true;
}

bool CUserFileStore::WaitForUpload(const std::string& objectName, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_shared->runLock);
    auto& uploads = m_shared->uploads;
    // An object never uploaded, or whose result was already given out, returns false at once.
    if (!uploads.count(objectName))
        return false;
    // The wait also ends when another waiter has taken and erased the result.
    m_shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return uploads.count(objectName) == 0 || uploads[objectName] != 0; });
    auto it = uploads.find(objectName);
    // On time-out the state stays 0, so a later call can still get the result.
    if (it == uploads.end() || it->second == 0)
        return false;
    const bool stored = it->second == 1;
    // Erasing makes the result available to one caller only.
    uploads.erase(it);
    return stored;
}

bool CUserFileStore::DownloadUserFile(const std::string& objectName, IFileDownloadNotify* receiver,
                                      std::string* localPath)
{
    // The empty name only withdraws; no transfer is started.
    if (objectName.empty()) {
        Receivers& r = TheReceivers();
        std::lock_guard<std::recursive_mutex> guard(r.lock);
        r.live.erase(receiver);
        return false;
    }
    if (!Authorize())
        return false;
    const CString name = LocalNameOf(objectName.c_str());
    if (name.IsEmpty())
        return false;
    const CString cacheFolder = CacheFolder();
    CreateDirectoryPath(cacheFolder);
    // The local path is given out before the download has run; the file exists only once it is
    // reported.
    const std::string local = (cacheFolder + name).ToStdString();
    if (localPath)
        *localPath = local;
    // The receiver is registered before the thread starts, so its result cannot arrive before it
    // is in the set.
    if (receiver) {
        Receivers& r = TheReceivers();
        std::lock_guard<std::recursive_mutex> guard(r.lock);
        r.live.insert(receiver);
    }
    StartTransfer(m_shared, [shared = m_shared, objectName, receiver, local] {
        RunDownload(shared, objectName, receiver, local);
    });
    return true;
}

bool CUserFileStore::WaitForTransfers(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_shared->runLock);
    // wait_for with a predicate returns the predicate's value, so false means transfers were still
    // running at time-out.
    return m_shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return m_shared->running == 0; });
}

void DeleteFolderTree(const CString& folder, bool removeItself)
{
    CString base = folder;
    // Trailing separators are removed so that "\" is joined only once below.
    base.TrimRight("\\/");
    if (base.IsEmpty() || !FolderExists(base))
        return;
    // Sub-folders are removed whole and everything else is deleted as a file.
    for (const std::string& name : ListFolder(base)) {
        const CString path = base + "\\" + name.c_str();
        if (FolderExists(path))
            RemoveFolderTree(path);  // a link to a folder loses only the link
        else
            DeleteFile(path);
    }
    if (removeItself)
        RemoveFolderTree(base);
}
