/*
 * Keeps users, session ids and a log of SMS requests in memory under one mutex, and every lookup
 * returns a copy of the record. Users log in by password, by SMS code or by token, and each login
 * opens a session id that BySession maps back to its user. Registration and password resets both
 * need the single SMS code taken from the options.
 */
#include "UserDirectory.h"

#include <cctype>

#include "TextCodec.h"

namespace wqsim {
namespace {

bool ValidAccount(const std::string& account) {
    // Accepts 3 to 20 characters, each a letter, a digit or an underscore.
    if (account.size() < 3 || account.size() > 20) return false;
    for (char c : account) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

bool ValidMobile(const std::string& mobile) {
    // Accepts exactly eleven digits beginning with 1.
    if (mobile.size() != 11 || mobile[0] != '1') return false;
    for (char c : mobile) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

UserDirectory::UserDirectory(const SimOptions& options) : smsCode_(options.smsCode) {
    UserRecord demo;
    // The demo user always takes id 10001, and later users count up from the last one.
    demo.id = 10001;
    demo.account = options.user;
    demo.password = options.password;
    demo.mobile = options.mobile;
    demo.token = TextCodec::RandomHex(16);
    demo.demo = true;
    users_.push_back(demo);
}

bool UserDirectory::CodeMatches(const std::string& code) const {
    // An empty code never matches, whatever code is configured.
    return !code.empty() && TextCodec::ConstantTimeEquals(code, smsCode_);
}

std::optional<UserRecord> UserDirectory::CheckPassword(const std::string& account, const std::string& password) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const UserRecord& u : users_) {
        // Either the account name or the mobile number may identify the user. An empty password is
        // refused before any comparison, and the first match in registration order wins.
        if ((u.account == account || u.mobile == account) && !password.empty() &&
            TextCodec::ConstantTimeEquals(u.password, password))
            return u;
    }
    return std::nullopt;
}

std::optional<UserRecord> UserDirectory::CheckSmsCode(const std::string& mobile, const std::string& code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!CodeMatches(code)) return std::nullopt;
    for (const UserRecord& u : users_) {
        if (u.mobile == mobile) return u;
    }
    return std::nullopt;
}

std::optional<UserRecord> UserDirectory::ByToken(const std::string& token) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const UserRecord& u : users_) {
        if (!token.empty() && TextCodec::ConstantTimeEquals(u.token, token)) return u;
    }
    return std::nullopt;
}

std::optional<UserRecord> UserDirectory::ById(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const UserRecord& u : users_) {
        if (u.id == id) return u;
    }
    return std::nullopt;
}

std::string UserDirectory::OpenSession(int userId) {
    // The id is made before the lock is taken. A second login for the same user adds another
    // session and leaves the first one valid.
    const std::string id = TextCodec::RandomHex(16);
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_[id] = userId;
    return id;
}

std::optional<UserRecord> UserDirectory::BySession(const std::string& sessionId) const {
    int userId = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return std::nullopt;
        userId = it->second;
    }
    return ById(userId);
}

void UserDirectory::ForgetSessions() {
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.clear();
    // Every user's token is replaced, so a type 7 login with an old token finds no user.
    for (UserRecord& u : users_) u.token = TextCodec::RandomHex(16);
}

std::string UserDirectory::Register(const std::string& account, const std::string& password,
                                    const std::string& mobile, const std::string& code) {
    // The format checks run without the lock. The code check and the duplicate scan run under it,
    // so two concurrent registrations cannot both pass the scan.
    if (!ValidAccount(account)) return "用户名须为3到20位字母、数字或下划线";
    if (password.size() < 4) return "密码至少4位";
    if (!ValidMobile(mobile)) return "手机号码无效";
    std::lock_guard<std::mutex> lock(mutex_);
    if (!CodeMatches(code)) return "验证码错误";
    for (const UserRecord& u : users_) {
        // Within each user the account name is compared before the mobile number, so the message
        // names the first clash that is found.
        if (u.account == account) return "用户名已存在";
        if (u.mobile == mobile) return "该手机号已注册";
    }
    UserRecord u;
    // New ids follow the last user. No code here removes users, so an id is never reused.
    u.id = users_.back().id + 1;
    u.account = account;
    u.password = password;
    u.mobile = mobile;
    u.token = TextCodec::RandomHex(16);
    users_.push_back(u);
    return {};
}

std::string UserDirectory::ResetPassword(const std::string& mobile, const std::string& code,
                                         const std::string& password) {
    if (password.size() < 4) return "密码至少4位";
    std::lock_guard<std::mutex> lock(mutex_);
    if (!CodeMatches(code)) return "验证码错误";
    // Only the first user with this mobile is changed, and Register keeps mobile numbers unique.
    for (UserRecord& u : users_) {
        if (u.mobile == mobile) {
            u.password = password;
            return {};
        }
    }
    return "该手机号未注册";
}

void UserDirectory::RecordSms(const SmsRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    sms_.push_back(request);
}

std::vector<SmsRequest> UserDirectory::SmsLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sms_;
}

}  // namespace wqsim
