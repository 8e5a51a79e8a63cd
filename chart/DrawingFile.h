// The drawing file: a chart's shapes grouped by shape key, in the class
// library's archive format (version, key count, then per key its shapes).
#pragma once

#include "platform/base/CString.h"

#include <list>
#include <map>
#include <string>

class CShape;

using ShapeStoreMap = std::map<CString, std::list<CShape*>>;

// An empty store deletes the file; otherwise the file is written anew.
// False when the file cannot be created.
bool WriteDrawingFile(const char* path, const ShapeStoreMap& store);
// The fields of a shape's file record as one text, to tell records apart.
std::string ShapeRecordText(const CShape& shape);
// Adds the groups the file holds to the store (new shapes, owned by the
// caller); a damaged file gives the groups read before the damage. False
// when the file was damaged (a missing file is read whole: it holds nothing).
bool ReadDrawingFile(const char* path, ShapeStoreMap& store);
