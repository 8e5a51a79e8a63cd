/*
 * Builds the "exchange breed month" key into the contract's own buffer on first use and compares
 * contracts by that stored key.
 */
#include "common/ContractKey.h"

#include <cstdio>
#include <cstring>

std::string GetContractKey(DC_Contract& contract)
{
    if (!contract.Breed)
        return std::string();
    if (contract.Key[0] == '\0') {
        // A breed without an exchange gives a key that starts with a space.
        const char* exchange = contract.Breed->Exchange ? contract.Breed->Exchange->Code : "";
        std::snprintf(contract.Key, sizeof(contract.Key), "%s %s %s", exchange, contract.Breed->Code, contract.Month);
    }
    return std::string(contract.Key);
}

bool IsSameContract(const DC_Contract& a, const DC_Contract& b)
{
    return std::strncmp(a.Key, b.Key, sizeof(a.Key)) == 0;
}
