// wqsim's own one-minute file of a contract and calendar month (and the name
// of its tick file of a day), fetched from its object store with a request
// the test signs itself and read with nothing of the client's code: the
// oracle of the minutes a chart holds.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "platform/net/HttpGet.h"
#include "tests/common/TickFileFold.h"
#include "tests/sim/WqsimFixture.h"

struct FileMinute {
    int tradingDay = 0;
    std::int64_t time = 0;
    float open = 0, high = 0, low = 0, close = 0;
    int volume = 0;
    int openInterest = 0;
};

// The minute file's object name: dig/EXCH/SERIES/yyyymm/EXCH_SERIES_MM.1m.
inline std::string MinuteFileObject(const std::string& exchange, const std::string& series, const std::string& month,
                                    int yyyymm)
{
    const std::string mm = month.substr(month.size() - 2);
    char name[128];
    std::snprintf(name, sizeof name, "dig/%s/%s/%06d/%s_%s_%s.1m", exchange.c_str(), series.c_str(), yyyymm,
                  exchange.c_str(), series.c_str(), mm.c_str());
    return name;
}

// The day's tick file's object name: dig/EXCH/SERIES/MM/yyyymmdd.tick.
inline std::string TickFileObject(const DC_Contract& contract, int day)
{
    const std::string month(contract.Month);
    return std::string("dig/") + contract.Breed->Exchange->Code + "/" + contract.SeriesCode + "/" +
           month.substr(month.size() - 2) + "/" + std::to_string(day) + ".tick";
}

// An object of wqsim's history bucket as stored (packed); empty when wqsim
// did not give it (why, in error). The demo user's storage credentials come
// from wqsim's web service.
inline std::string FetchWqsimHistoryObject(const WqsimProcess& sim, const std::string& object, std::string* error)
{
    HttpRequest login;
    login.Url = "http://" + sim.WebAddress() + "/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo";
    HttpGet(login);
    HttpRequest authorize;
    authorize.Url = "http://" + sim.WebAddress() + "/kvo/data/market!readAuthorize.action";
    Json::Value reply;
    std::istringstream replyText(HttpGet(authorize).Body);
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!Json::parseFromStream(reader, replyText, &reply, &errors)) {
        *error = "no storage credentials: " + replyText.str();
        return {};
    }
    const Json::Value& data = reply["data"];
    const std::string keyId = data["accesskeyid"].asString();
    const std::string secret = data["accesskeysecret"].asString();
    const std::string token = data["securitytoken"].asString();

    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    const std::string toSign = std::string("GET\n\n\n") + date + "\nx-oss-security-token:" + token + "\n/nuvora/" + object;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(toSign.data()), toSign.size(), mac, &macLength);
    unsigned char signature[4 * EVP_MAX_MD_SIZE];
    EVP_EncodeBlock(signature, mac, static_cast<int>(macLength));

    HttpRequest get;
    get.Url = "http://" + sim.StoreEndpoint() + "/nuvora/" + object;
    get.Headers = {std::string("Date: ") + date, "Authorization: OSS " + keyId + ":" + reinterpret_cast<char*>(signature),
                   "x-oss-security-token: " + token};
    const HttpResponse file = HttpGet(get);
    if (file.Status != 200) {
        *error = object + ": status " + std::to_string(file.Status) + " " + file.Body;
        return {};
    }
    return file.Body;
}

// The file's minutes; empty when wqsim did not give it (why, in error).
inline std::vector<FileMinute> ReadWqsimMinuteFile(const WqsimProcess& sim, const std::string& object,
                                                   std::string* error)
{
    std::vector<FileMinute> minutes;
    std::istringstream lines(tickfold::Gunzipped(FetchWqsimHistoryObject(sim, object, error)));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, ',');)
            f.push_back(part);
        if (f.size() != 8)
            continue;
        FileMinute m;
        m.tradingDay = std::atoi(f[0].c_str());
        m.time = std::atoll(f[1].c_str());
        m.open = static_cast<float>(std::atof(f[2].c_str()));
        m.high = static_cast<float>(std::atof(f[3].c_str()));
        m.low = static_cast<float>(std::atof(f[4].c_str()));
        m.close = static_cast<float>(std::atof(f[5].c_str()));
        m.volume = std::atoi(f[6].c_str());
        m.openInterest = std::atoi(f[7].c_str());
        minutes.push_back(m);
    }
    return minutes;
}
