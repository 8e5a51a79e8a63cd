// The user's own files in the object store (bucket "duvadiva"): uploads and
// downloads, each on a thread of its own, with a local cache under
// "\user\oss\" that is deleted with everything in it when the store goes, and
// the temporary write and read credentials from the web service.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "include/ITickvault.h"
#include "marketdata/CloudCredentials.h"
#include "marketdata/ObjectStoreClient.h"
#include "platform/base/CString.h"

class CUserFileStore {
public:
    // Credentials are renewed after this long, or sooner when they expire or
    // the store rejects them.
    static constexpr double kAuthorizationLifetimeMs = 1.5e8;
    static constexpr std::int64_t kExpiryMarginSeconds = 60;

    // serverNow: the market's clock, against which expiration times are read.
    CUserFileStore(ICloudCredentialSource* source, std::unique_ptr<CObjectStoreClient> store,
                   std::function<std::int64_t()> serverNow = {});
    ~CUserFileStore();
    CUserFileStore(const CUserFileStore&) = delete;
    CUserFileStore& operator=(const CUserFileStore&) = delete;

    // The write credentials, then the read credentials (whose failure is not
    // reported). False when no write credentials could be had.
    bool Authorize();

    // Copies the file into the cache as identifier + extension, names the
    // object folder/ + identifier + extension and uploads it on a thread of
    // its own; true at once, the result is not reported.
    bool UploadUserFile(const std::string& localPath, const std::string& remoteFolder, std::string* objectName);
    // Waits up to timeoutMs for the end of the upload of the object; true only
    // when the store took it. Each upload's result is given out once.
    bool WaitForUpload(const std::string& objectName, DWORD timeoutMs);
    // With an empty object name: withdraws the receiver (false). Otherwise
    // starts the download into the cache and names the local file; the
    // receiver, while registered, hears OnFileDownloaded once. False when the
    // store could not be authorised or the object name gives no safe file name.
    bool DownloadUserFile(const std::string& objectName, IFileDownloadNotify* receiver, std::string* localPath);

    // The program folder + "\user\oss\".
    static CString CacheFolder();
    // Waits until no transfer of this store runs; false on time-out.
    bool WaitForTransfers(DWORD timeoutMs);

    // What the store and its running transfers share.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;  // also held by every running transfer
    ICloudCredentialSource* m_source;
    std::function<std::int64_t()> m_serverNow;
};

// Deletes every file below the folder and every sub-folder; the folder itself
// too when asked. Links are removed, never followed.
void DeleteFolderTree(const CString& folder, bool removeItself);
