/*
 * Keeps process-wide tables of registered dialogs, menus, strings and binaries under one mutex,
 * keyed by id (and type for binaries). Registering an id again replaces the entry. The Find
 * functions return pointers into the maps. FindBinaryResource looks in registered bytes, then Qt
 * resources, then files beside the program.
 */
#include "platform/ui/Resources.h"

#include "platform/base/FileSystem.h"

#include <QFile>

#include <cstdio>

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::map<UINT, DialogTemplate> g_dialogs;
std::map<UINT, CString> g_strings;
std::map<UINT, std::vector<MenuItemTemplate>> g_menus;
std::map<std::pair<std::string, UINT>, std::vector<BYTE>> g_binaries;

} // namespace

CRect DialogUnitsToPixels(const RECT& u)
{
    // Example: left 10 becomes 15 pixels and top 8 becomes 13.
    return CRect(MulDiv(u.left, 3, 2), MulDiv(u.top, 13, 8), MulDiv(u.right, 3, 2), MulDiv(u.bottom, 13, 8));
}

void RegisterDialogTemplate(const DialogTemplate& dialog)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_dialogs[dialog.id] = dialog;
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_dialogs.find(id);
    return it == g_dialogs.end() ? nullptr : &it->second;
}

void RegisterMenuTemplate(UINT id, std::vector<MenuItemTemplate> items)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_menus[id] = std::move(items);
}

const std::vector<MenuItemTemplate>* FindMenuTemplate(UINT id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_menus.find(id);
    return it == g_menus.end() ? nullptr : &it->second;
}

void RegisterStringResource(UINT id, const char* text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A null text is stored as an empty string.
    g_strings[id] = text ? text : "";
}

CString LoadStringResource(UINT id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_strings.find(id);
    return it == g_strings.end() ? CString() : it->second;
}

void RegisterBinaryResource(const char* type, UINT id, std::vector<BYTE> bytes)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_binaries[{type ? type : "", id}] = std::move(bytes);
}

bool FindBinaryResource(const char* type, UINT id, std::vector<BYTE>& bytes)
{
    std::string kind = type ? type : "";
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_binaries.find({kind, id});
        if (it != g_binaries.end()) {
            bytes = it->second;
            // A registered entry wins even when empty: then the result is false and no other
            // source is searched.
            return !bytes.empty();
        }
    }
    // Extensions are tried in the order png, bmp, jpg; the first file that opens decides, and an
    // empty one gives false.
    for (const char* ext : {"png", "bmp", "jpg"}) {
        QFile file(QStringLiteral(":/res/%1/%2.%3").arg(QString::fromLatin1(kind.c_str())).arg(id).arg(QLatin1String(ext)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = file.readAll();
        bytes.assign(data.begin(), data.end());
        return !bytes.empty();
    }
    // The pictures drawn outside the code ship in the program folder as
    // "\icon\res\<type>\<id>.<png|bmp|jpg>".
    for (const char* ext : {"png", "bmp", "jpg"}) {
        const std::string path = GetProgramDir() + "\\icon\\res\\" + kind + "\\" + std::to_string(id) + "." + ext;
        FILE* file = OpenFile(path.c_str(), "rb");
        if (!file)
            continue;
        std::vector<BYTE> data;
        BYTE chunk[4096];
        // Reads 4 KB chunks until fread returns 0.
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            data.insert(data.end(), chunk, chunk + n);
        std::fclose(file);
        // An empty file is skipped and the next extension is tried.
        if (data.empty())
            continue;
        bytes = std::move(data);
        return true;
    }
    return false;
}
