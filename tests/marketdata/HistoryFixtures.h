// Stand-ins for the history downloads' surroundings: an in-memory object
// store that records its requests, a credential source that counts its
// fetches, contracts of a few breeds, and gzip for file bodies.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/CloudCredentials.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/ObjectStoreClient.h"
#include "platform/base/Clock.h"
#include "tests/common/GzipText.h"
#include "tests/marketdata/TickShift.h"


// An exchange, a breed with day and night sessions, and contracts of it.
struct TestMarket {
    DC_Exchange shfe;
    DC_Breed cu;
    DC_Breed sr;
    TestMarket()
    {
        std::strcpy(shfe.Code, "SHFE");
        // The breed keeps a pointer to this exchange, so a copied TestMarket's breeds still point
        // at the original's exchange.
        cu.Exchange = &shfe;
        std::strcpy(cu.Code, "cu");
        // The first session ends at 10000, below its start of 210000, so it runs past midnight.
        // The other three run within the day.
        cu.Sessions = {{210000, 10000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
        sr.Exchange = &shfe;
        std::strcpy(sr.Code, "SR");
        sr.Sessions = {{90000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    }
    DC_Contract Contract(const DC_Breed& breed, const char* month) const
    {
        DC_Contract c;
        // The contract keeps a pointer to the breed, so that breed must outlive it, whether it
        // belongs to this market or is a test's local copy.
        c.Breed = &breed;
        // At most sizeof(Month) - 1 bytes are copied, so a longer month is cut short.
        std::strncpy(c.Month, month, sizeof(c.Month) - 1);
        // The code is the breed code followed by the month, e.g. "cu" and "1809" give "cu1809".
        std::snprintf(c.Code, sizeof(c.Code), "%s%s", breed.Code, month);
        return c;
    }
};

class FakeCredentialSource : public ICloudCredentialSource {
public:
    // Every call is counted under its grant, refused calls too. Issued keys are numbered in order,
    // so the second successful fetch yields "STS.key2", "secret2" and "token2".
    bool FetchCloudCredentials(CloudGrant grant, CloudCredentials* out) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++fetches[grant];
        // When answer is false, out and issued are left untouched.
        if (!answer)
            return false;
        const int n = ++issued;
        out->AccessKeyId.Format("STS.key%d", n);
        out->AccessKeySecret.Format("secret%d", n);
        out->SecurityToken.Format("token%d", n);
        out->Expiration = expiration;
        return true;
    }
    int Fetches(CloudGrant grant)
    {
        std::lock_guard<std::mutex> guard(lock);
        // A grant that was never fetched reads as 0, though operator[] inserts it first.
        return fetches[grant];
    }

    std::mutex lock;
    std::map<CloudGrant, int> fetches;
    int issued = 0;
    bool answer = true;
    CString expiration = "2099-01-01T00:00:00Z";
};

// Objects by name; a name may be given a fixed failing status instead.
class FakeObjectStore : public CObjectStoreClient {
public:
    FakeObjectStore() : CObjectStoreClient("127.0.0.1:1") {}

    // active counts the gets in flight at any moment, including those waiting in Answer for a
    // delay or a cancellation.
    ObjectStoreResult GetObject(const char* bucket, const CString& object, const CloudCredentials& credentials,
                                std::vector<unsigned char>* out) override
    {
        ++active;
        ObjectStoreResult r = Answer(bucket, object.ToStdString(), credentials, out);
        --active;
        return r;
    }
    ObjectStoreResult PutObject(const char* bucket, const CString& object, const CloudCredentials& credentials,
                                const std::vector<unsigned char>& bytes,
                                const std::vector<std::pair<std::string, std::string>>& headers) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Every put is recorded, failed ones included, along with the key id it was signed with.
        puts.push_back({bucket, object.ToStdString(), credentials.AccessKeyId.ToStdString(),
                        std::string(bytes.begin(), bytes.end()), headers});
        // Only a 2xx status stores the bytes. With putStatus 503 the put is recorded, but a later
        // get still answers 404.
        if (putStatus / 100 == 2)
            objects[object.ToStdString()] = std::string(bytes.begin(), bytes.end());
        return {putStatus, {}};
    }

    int Gets(const std::string& object)
    {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (const auto& g : gets)
            n += g == object;
        return n;
    }
    int AllGets()
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(gets.size());
    }

    struct Put {
        std::string bucket, object, keyId, bytes;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    std::mutex lock;
    std::map<std::string, std::string> objects;
    // A result returned for that name in place of its stored bytes.
    std::map<std::string, ObjectStoreResult> failures;
    std::vector<std::string> gets;
    std::vector<std::string> keyIdsSeen;
    std::vector<Put> puts;
    int putStatus = 200;
    // Credentials the store no longer accepts.
    std::vector<std::string> rejectedKeys;
    // While set, each get waits in 5 ms steps until the client is cancelled, and then answers -4.
    bool blockUntilCancelled = false;
    std::atomic<int> active{0};
    int delayMs = 0;

private:
    // The request and its key id are logged before any waiting or failing, so cancelled and
    // rejected gets are counted too. The checks then run in a fixed order: cancellation (-4), a
    // rejected key (403), a fixed failure, a missing object (404), and finally the stored bytes
    // (200).
    ObjectStoreResult Answer(const char*, const std::string& object, const CloudCredentials& credentials,
                             std::vector<unsigned char>* out)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            gets.push_back(object);
            keyIdsSeen.push_back(credentials.AccessKeyId.ToStdString());
        }
        if (delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        while (blockUntilCancelled && !IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (IsCancelled())
            return {-4, {}};
        // The lock is taken only after the sleeps, so a slow or blocked get does not hold up other
        // threads' gets and puts.
        std::lock_guard<std::mutex> guard(lock);
        for (const std::string& key : rejectedKeys) {
            if (key == credentials.AccessKeyId.ToStdString())
                return {403, "SecurityTokenExpired"};
        }
        auto f = failures.find(object);
        if (f != failures.end())
            return f->second;
        auto it = objects.find(object);
        if (it == objects.end())
            return {404, "NoSuchKey"};
        out->assign(it->second.begin(), it->second.end());
        return {200, {}};
    }
};

// The quote session and web service as the history-data centre sees them.
class FakeHisDataHost : public IHisDataHost {
public:
    bool FetchCloudCredentials(CloudGrant grant, CloudCredentials* out) override
    {
        // This forwards to the credentials member, so tests read fetch counts and set answer
        // there.
        return credentials.FetchCloudCredentials(grant, out);
    }
    void RequestDayQuotes(const DC_Contract& contract) override
    {
        std::lock_guard<std::mutex> guard(lock);
        dayRequests.push_back(contract.Code);
    }
    std::size_t DayRequestCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return dayRequests.size();
    }
    void SubscribeDayQuotes(const DC_Contract& contract) override
    {
        std::lock_guard<std::mutex> guard(lock);
        subscriptions.push_back(contract.Code);
    }
    std::vector<std::string> Subscriptions()
    {
        std::lock_guard<std::mutex> guard(lock);
        return subscriptions;
    }
    // Only the line key "SHFE|cu|09" is known, and it maps to "SHFE cu 1809". Any other key yields
    // an empty string.
    std::string ContractKeyOfLine(const char* lineKey, char* const*) override
    {
        return std::string(lineKey) == "SHFE|cu|09" ? "SHFE cu 1809" : "";
    }
    // Tests set now from any thread to move the server clock.
    std::int64_t ServerTime() override { return now; }

    FakeCredentialSource credentials;
    std::mutex lock;
    std::vector<std::string> dayRequests;
    std::vector<std::string> subscriptions;
    std::atomic<std::int64_t> now{0};
};
