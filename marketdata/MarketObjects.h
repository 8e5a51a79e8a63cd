// The objects of the commodity and contract model. An exchange is a
// DC_Exchange followed by its breeds, a breed a DC_Breed followed by its
// contracts, so that DC_Breed::Exchange and DC_Contract::Breed of the records
// handed out point straight into the model.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "include/DC_Records.h"

struct CBreedObject : DC_Breed {
    // Month text to contract; "MI", the continuous contract, sorts after every digit month.
    std::map<std::string, std::unique_ptr<DC_Contract>> Contracts;
};

struct CExchangeObject : DC_Exchange {
    std::map<std::string, std::unique_ptr<CBreedObject>> Breeds;
};
