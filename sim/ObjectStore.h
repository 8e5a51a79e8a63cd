// The cloud object store: bucket "nuvora" holds the history objects (read only),
// bucket "duvadiva" the users' files (PUT and GET, with "x-oss-meta-author").
// Path-style addresses "/bucket/object"; every request must be signed with
// credentials the web service issued and that have not expired.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "CredentialIssuer.h"
#include "SimWorld.h"

namespace wqsim {

class ObjectStore {
public:
    explicit ObjectStore(SimWorld& world);
    ~ObjectStore();

    int Bind(int port);
    void Start();
    void Stop();

private:
    struct UserObject {
        std::string bytes;
        std::string contentType;
        std::string author;
    };

    // Empty when the request may go on; else the error code and message of a 403.
    bool Authorize(const httplib::Request& req, const std::string& bucket, const std::string& object,
                   std::string* code, std::string* message) const;
    void Get(const httplib::Request& req, httplib::Response& res);
    void Put(const httplib::Request& req, httplib::Response& res);
    bool Admit(const httplib::Request& req, httplib::Response& res, std::string* bucket, std::string* object);
    static void Error(httplib::Response& res, int status, const std::string& code, const std::string& message,
                      const std::string& object);

    SimWorld& world_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, UserObject> userObjects_;
};

}  // namespace wqsim
