// Cutting a text at a separator character.
#pragma once

#include "platform/base/CString.h"

// Trims the text once, then fills pieces with the parts between separators;
// empty parts are kept only with keepEmpty. An empty or all-blank text leaves
// pieces untouched.
void SplitString(CString text, CStringArray& pieces, char separator, bool keepEmpty);
