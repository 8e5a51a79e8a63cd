// The web service's replies read by the market-data centre: any reply is
// checked for its status and failure text and read as user information and
// as storage credentials; the parts of an input cut at byte 0x01 are read as
// breed list, contract list and main-contract list of one market model.
#include <cstdint>

#include <json/json.h>

#include "marketdata/MarketModel.h"
#include "marketdata/SessionReplies.h"
#include "marketdata/WebReply.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

void ReadReply(const CString& text)
{
    Json::Value root;
    if (!ParseJsonReply(text, root))
        return;
    HasTrueStatus(root);
    JsonText(JsonMember(root, "msg"));
    JsonInt(JsonMember(root, "data"));
    JsonNumber(JsonMember(root, "data"));
    DC_LoginInfo user;
    ReadUserInfo(root, user);
    CloudCredentials credentials;
    if (ReadCredentials(root, credentials) && (credentials.AccessKeyId.IsEmpty() || credentials.AccessKeySecret.IsEmpty()))
        __builtin_trap();
    Json::Value checked;
    CheckReplyStatus(text, checked);
}

void ReadMarket(const std::vector<std::string>& parts)
{
    CMarketModel model;
    model.LoadBreeds(CString(parts[0]));
    if (parts.size() > 1)
        model.LoadContracts(CString(parts[1]));
    if (parts.size() > 2)
        model.LoadMainContracts(CString(parts[2]));
    // Every record of a block points at a breed that lives in the model.
    static DC_Contract contracts[2048];
    const int hot = model.GetBlockContracts(contracts, 2048, "HOT");
    for (int i = 0; i < hot; ++i) {
        if (!contracts[i].Breed)
            __builtin_trap();
        DC_Contract found;
        model.FindContract(&found, contracts[i].Key);
    }
    static DC_Exchange exchanges[64];
    const int count = model.GetExchanges(exchanges, 64);
    for (int e = 0; e < count; ++e) {
        static DC_Breed breeds[512];
        const int n = model.GetBreeds(breeds, 512, exchanges[e].Code);
        for (int b = 0; b < n; ++b) {
            model.GetContracts(contracts, 2048, exchanges[e].Code, breeds[b].Code);
            model.GetBreedName(breeds[b].Code);
            DC_Contract made;
            model.MakeContract(breeds[b].Code, "1901", &made);
        }
    }
    model.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadReply(CString(std::string(reinterpret_cast<const char*>(data), size)));
    ReadMarket(fuzzinput::Parts(data, size));
    return 0;
}
