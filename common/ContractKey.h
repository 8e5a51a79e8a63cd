// The contract key ("exchange breed month") by which every part of the system
// finds, subscribes and stores a contract.
#pragma once

#include <string>

#include "include/DC_Records.h"

// Builds the key into contract.Key on first use and returns a copy of it. A
// contract without a breed gives an empty key and stays unchanged.
std::string GetContractKey(DC_Contract& contract);

// True when both stored keys are equal byte for byte.
bool IsSameContract(const DC_Contract& a, const DC_Contract& b);
