// Internal: the GBK edge towards Qt. Every narrow text shown or typed
// crosses here.
#pragma once

#include "platform/base/CString.h"

#include <QString>

#include <string_view>

QString ToQ(std::string_view gbk);
inline QString ToQ(const char* gbk) { return ToQ(std::string_view(gbk ? gbk : "")); }
inline QString ToQ(const CString& gbk) { return ToQ(std::string_view(gbk.GetString(), gbk.GetLength())); }
CString FromQ(const QString& text);
