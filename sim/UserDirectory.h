// The operator's users: the demo user from the options plus everyone who
// registers while wqsim runs, their session cookies and their tokens.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimOptions.h"

namespace wqsim {

struct UserRecord {
    int id = 0;
    std::string account;
    std::string password;
    std::string mobile;
    std::string token;  // "nuvoratoken"
    bool demo = false;
};

struct SmsRequest {
    std::string mobile;
    bool signatureValid = false;
};

class UserDirectory {
public:
    explicit UserDirectory(const SimOptions& options);

    std::optional<UserRecord> CheckPassword(const std::string& account, const std::string& password) const;
    std::optional<UserRecord> CheckSmsCode(const std::string& mobile, const std::string& code) const;
    std::optional<UserRecord> ByToken(const std::string& token) const;
    std::optional<UserRecord> ById(int id) const;

    std::string OpenSession(int userId);
    std::optional<UserRecord> BySession(const std::string& sessionId) const;
    // What a restarted web service knows of its users' logins: no session,
    // and a new token for every user, so the tokens handed out before are refused.
    void ForgetSessions();

    // Empty text on success, else the service's message.
    std::string Register(const std::string& account, const std::string& password, const std::string& mobile,
                         const std::string& code);
    std::string ResetPassword(const std::string& mobile, const std::string& code, const std::string& password);

    void RecordSms(const SmsRequest& request);
    std::vector<SmsRequest> SmsLog() const;

private:
    bool CodeMatches(const std::string& code) const;

    mutable std::mutex mutex_;
    std::string smsCode_;
    std::vector<UserRecord> users_;
    std::map<std::string, int> sessions_;
    std::vector<SmsRequest> sms_;
};

}  // namespace wqsim
