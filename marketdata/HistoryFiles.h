// Names and local copies of the history objects in the object store:
//   one-minute bars of a month  dig/EXCH/SERIES/yyyymm/EXCH_SERIES_MM.1m
//   day bars                    dig/EXCH/SERIES/EXCH_SERIES_MM.day
//   ticks of a trading day      dig/EXCH/SERIES/MM/yyyymmdd.tick
//   main contracts of a date    dig/Contract/yyyy/yyyymmdd.main
//   index configuration         dig/MI.config
// EXCH is the breed's exchange code, SERIES the series code of the breed code
// and month, MM the last two characters of the month. The local copy of an
// object is the program folder + "\data\" + the name with '\' for '/'.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "platform/base/CString.h"
#include "platform/base/MappedMemory.h"

constexpr const char* kIndexConfigObject = "dig/MI.config";

// Empty when the contract has no breed or its texts would not make a safe name.
CString MinuteObjectName(const DC_Contract& contract, int date);
CString DayObjectName(const DC_Contract& contract);
CString TickObjectName(const DC_Contract& contract, int date);
CString MainContractsObjectName(int date);

// Object names are built from texts of the web service and the quote server:
// only "dig/" names of plain parts (letters, digits, '_', '-', '.', no "."
// or ".." part) may become files below "\data\".
bool IsSafeHistoryObjectName(const CString& object);
// Empty for a name that is not safe.
CString HistoryCachePath(const CString& object);

// Reads a whole file; false when it cannot be opened.
bool ReadLocalFile(const CString& path, std::vector<unsigned char>* out);
// The same into pages of their own once large (a history file read by a worker).
bool ReadLocalFile(const CString& path, MappedVector<unsigned char>* out);
