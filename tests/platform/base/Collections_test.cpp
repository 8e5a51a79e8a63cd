/*
 * Exercises the CArray, CStringArray and CMap containers. It covers growth and out-of-range
 * indices, GBK literals in string arrays, lookup with overwrite and removal, walking entries by
 * POSITION, and deep copies.
 */
#include "platform/base/CString.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(CArrayTest, GrowInsertRemove)
{
    CArray<int, int> a;
    EXPECT_EQ(a.GetUpperBound(), -1);
    a.Add(1);
    a.Add(3);
    a.InsertAt(1, 2);
    // The array becomes 1, 2, 3, 0, 0, 9: indices 3 and 4 are filled with int() before 9 goes to
    // index 5.
    a.InsertAt(5, 9);   // past the end: grows with default values first
    ASSERT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[3], 0);
    EXPECT_EQ(a.GetAt(5), 9);
    // Removes the two filler zeros, which leaves 1, 2, 3, 9.
    a.RemoveAt(3, 2);
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a[3], 9);
    a.SetAt(0, 7);
    a.SetAt(99, 1);        // ignored
    a.RemoveAt(99);        // ignored
    EXPECT_EQ(a[0], 7);
    // An out-of-range read returns a default value instead of failing.
    EXPECT_EQ(a.GetAt(99), 0);
    a.SetSize(2);
    EXPECT_EQ(a.GetUpperBound(), 1);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(CArrayTest, StringArrayTakesLiterals)
{
    CStringArray names;
    names.Add("甲");
    names.Add(CString("乙"));
    // The array is now 首, 甲, 乙, and SetAt then replaces 乙 with 丙.
    names.InsertAt(0, "首");
    names.SetAt(2, "丙");
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "首");
    EXPECT_EQ(names.GetAt(2), "丙");
    CString joined;
    for (const CString& s : names)
        joined += s;
    EXPECT_EQ(joined, "首甲丙");
}

TEST(CMapTest, LookupSetRemoveAndWalk)
{
    // Keys are stored as CString but passed as const char*, so literals work for both lookup and
    // assignment.
    CMap<CString, const char*, int, int> map;
    map.SetAt("a", 1);
    map["b"] = 2;
    map["c"] = 3;
    // Assigning to an existing key overwrites its value, so the count stays at 3.
    map["a"] = 10;
    EXPECT_EQ(map.GetCount(), 3);
    int v = 0;
    EXPECT_TRUE(map.Lookup("a", v));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(map.Lookup("zz", v));
    EXPECT_TRUE(map.RemoveKey("b"));
    EXPECT_FALSE(map.RemoveKey("b"));

    std::map<std::string, int> seen;
    POSITION pos = map.GetStartPosition();
    // GetNextAssoc advances pos and leaves it null after the last entry, which ends the loop.
    while (pos) {
        CString key;
        int value = 0;
        map.GetNextAssoc(pos, key, value);
        seen[key.ToStdString()] = value;
        map.RemoveKey(key);   // removing the entry just visited keeps the walk valid
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"a", 10}, {"c", 3}}));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMapTest, CopyIsDeep)
{
    CMap<int, int, CString, const char*> a;
    a[1] = "one";
    // The copy has its own entries, so changes to b leave a as it was.
    CMap<int, int, CString, const char*> b(a);
    b[1] = "uno";
    b[2] = "dos";
    CString v;
    ASSERT_TRUE(a.Lookup(1, v));
    EXPECT_EQ(v, "one");
    EXPECT_EQ(a.GetCount(), 1);
    a = b;
    EXPECT_EQ(a.GetCount(), 2);
}

}  // namespace
