/*
 * Tests GetContractKey and IsSameContract on a contract linked through its breed to an exchange.
 * The key joins the exchange code, breed code and month with blanks. The first call writes it into
 * the contract's Key field, and later calls return that stored key unchanged even after the month
 * changes. An overlong key is cut to the size of Key less one. IsSameContract compares the stored
 * Key fields, so two equal contracts differ until both keys are built.
 */
#include "common/ContractKey.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    DC_Exchange exchange;
    DC_Breed breed;
    Fixture()
    {
        std::strcpy(exchange.Code, "SHFE");
        breed.Exchange = &exchange;
        std::strcpy(breed.Code, "cu");
    }
    DC_Contract Contract(const char* month)
    {
        DC_Contract c;
        c.Breed = &breed;
        std::strcpy(c.Month, month);
        return c;
    }
};

TEST(ContractKey, BuiltOnceAndStored)
{
    Fixture f;
    DC_Contract c = f.Contract("1809");
    EXPECT_EQ(GetContractKey(c), "SHFE cu 1809");
    EXPECT_STREQ(c.Key, "SHFE cu 1809");
    std::strcpy(c.Month, "1810");  // the key is not rebuilt
    EXPECT_EQ(GetContractKey(c), "SHFE cu 1809");

    DC_Contract mi = f.Contract("MI");
    EXPECT_EQ(GetContractKey(mi), "SHFE cu MI");
}

TEST(ContractKey, InvalidContractGivesEmptyKey)
{
    DC_Contract empty;
    EXPECT_EQ(GetContractKey(empty), "");
    EXPECT_STREQ(empty.Key, "");
}

TEST(ContractKey, OverlongKeyIsBoundedToField)
{
    Fixture f;
    std::strcpy(f.breed.Code, "ABCDEFGHI");
    DC_Contract c = f.Contract("123456789");
    std::string key = GetContractKey(c);
    EXPECT_EQ(key.size(), sizeof(c.Key) - 1);
}

TEST(ContractKey, SameContractComparesStoredKeys)
{
    Fixture f;
    DC_Contract a = f.Contract("1809"), b = f.Contract("1809"), c = f.Contract("1810");
    EXPECT_TRUE(IsSameContract(a, b));  // neither key built yet: both empty
    GetContractKey(a);
    EXPECT_FALSE(IsSameContract(a, b));
    GetContractKey(b);
    GetContractKey(c);
    EXPECT_TRUE(IsSameContract(a, b));
    EXPECT_FALSE(IsSameContract(a, c));
}

}  // namespace
