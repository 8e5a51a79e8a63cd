// Every picture the program loads ships with it: the picture files named in
// the code, and the pictures, bitmaps and cursors it loads by resource id
// (drawn in code, or shipped under "\icon\res\" of the program folder).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "replay/AccountResources.h"
#include "replay/BiaoZhuResources.h"
#include "replay/UserCenterResources.h"
#include "shell/AppResources.h"
#include "shell/WorkspaceResources.h"
#include "tests/common/TestProgramDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = WQ_SOURCE_DIR;
const fs::path kIcons = kSource / "assets" / "icon";

// The product's sources, as text.
std::map<std::string, std::string> ProductSources()
{
    std::map<std::string, std::string> sources;
    for (const char* folder : {"widgets", "shell", "quotes", "replay", "trade", "chart", "glancer", "common", "platform"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            sources[entry.path().lexically_relative(kSource).string()] = text.str();
        }
    }
    return sources;
}

// Every picture file under the icon folder, as paths relative to it.
std::set<std::string> ShippedPictures()
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kIcons))
        if (entry.is_regular_file())
            files.insert(entry.path().lexically_relative(kIcons).generic_string());
    return files;
}

// A picture named in the code: "\icon\frame\x.png" names its folder, "x.png"
// may sit in any folder; printf fields (%d, %u, %s) stand for any text.
bool Shipped(const std::string& literal, const std::set<std::string>& files)
{
    std::string name = std::regex_replace(literal, std::regex(R"(\\\\)"), "/");
    const size_t icon = name.find("icon/");
    const bool withFolder = icon != std::string::npos;
    name = withFolder ? name.substr(icon + 5) : name.substr(name.rfind('/') + 1);
    std::string pattern;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 1 < name.size()) {
            pattern += ".+";
            ++i;
        } else if (std::string("\\^$.|?*+()[]{}").find(name[i]) != std::string::npos) {
            pattern += std::string("\\") + name[i];
        } else {
            pattern += name[i];
        }
    }
    const std::regex match(withFolder ? pattern : "(.*/)?" + pattern);
    for (const std::string& file : files)
        if (std::regex_match(file, match))
            return true;
    return false;
}

TEST(Pictures, EveryPictureFileNamedInTheCodeShips)
{
    const std::set<std::string> files = ShippedPictures();
    const std::regex literal(R"re("([^"\n]*\.(png|jpg|bmp))")re");
    int named = 0;
    for (const auto& [path, text] : ProductSources()) {
        if (path.rfind("platform", 0) == 0)
            continue;
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (name == ".png" || name.find('/') != std::string::npos)
                continue;  // an extension test, or a Qt resource path
            ++named;
            EXPECT_TRUE(Shipped(name, files)) << name << " named in " << path;
        }
    }
    EXPECT_GT(named, 40) << "the scan found the program's pictures";
}

// The resource pictures the code declares or loads: constants named IDB_
// (bitmaps), IDP_ or PNG_ (PNG pictures) and IDCUR_ (cursors), and the numbers
// handed straight to the loading calls.
std::set<std::pair<std::string, unsigned>> ResourcePictures()
{
    std::set<std::pair<std::string, unsigned>> ids;
    std::map<std::string, unsigned> constants;
    const std::regex constant(R"(constexpr UINT (\w+) = (\d+);)");
    const auto sources = ProductSources();
    for (const auto& [path, text] : sources)
        for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
            constants[(*it)[1]] = static_cast<unsigned>(std::stoul((*it)[2]));
    for (const auto& [name, id] : constants) {
        if (name.rfind("IDB_", 0) == 0)
            ids.insert({"BITMAP", id});
        else if (name.rfind("IDP_", 0) == 0 || name.rfind("PNG_", 0) == 0)
            ids.insert({"PNG", id});
        else if (name.rfind("IDCUR_", 0) == 0)
            ids.insert({"CURSOR", id});
    }
    const std::regex loads(R"((LoadPngResource|LoadBitmap|DrawResBitmap\(\w+,|DrawTransparentBitmap\(\w+,)\(?\s*(\w+))");
    for (const auto& [path, text] : sources) {
        if (path.rfind("platform", 0) == 0 || path.rfind("common", 0) == 0)
            continue;
        for (std::sregex_iterator it(text.begin(), text.end(), loads), end; it != end; ++it) {
            const std::string call = (*it)[1];
            const std::string arg = (*it)[2];
            const std::string type = call == "LoadPngResource" ? "PNG" : "BITMAP";
            if (std::isdigit(static_cast<unsigned char>(arg[0])))
                ids.insert({type, static_cast<unsigned>(std::stoul(arg))});
            else if (constants.count(arg))
                ids.insert({type, constants[arg]});
        }
    }
    return ids;
}

TEST(Pictures, EveryResourcePictureTheCodeLoadsIsThere)
{
    // The program folder holds the shipped icon folder.
    TestProgramDir dir;
    fs::create_directory_symlink(kIcons, fs::path(dir.path()) / "icon");
    EnsureAppResources();
    EnsureWorkspaceResources();
    EnsureAccountResources();
    EnsureUserCenterResources();
    EnsureBiaoZhuResources();
    const auto ids = ResourcePictures();
    for (const auto& want : std::initializer_list<std::pair<std::string, unsigned>>{
             {"BITMAP", 310}, {"BITMAP", 323}, {"BITMAP", 336}, {"PNG", 320}, {"PNG", 337}, {"PNG", 338},
             {"CURSOR", 335}, {"CURSOR", 8001}, {"CURSOR", 8009}, {"CURSOR", 8012}, {"CURSOR", 8020}})
        EXPECT_TRUE(ids.count(want)) << want.first << " " << want.second << " found by the scan";
    for (const auto& [type, id] : ids) {
        std::vector<BYTE> bytes;
        // The chart library registers its pictures from "\icon\chart\<id>.png".
        const bool found = FindBinaryResource(type.c_str(), id, bytes) || fs::exists(kIcons / "chart" / (std::to_string(id) + ".png"));
        EXPECT_TRUE(found) << type << " " << id;
        if (!bytes.empty()) {
            EXPECT_FALSE(QImage::fromData(bytes.data(), static_cast<int>(bytes.size())).isNull()) << type << " " << id;
        }
    }
    // A cursor picture carries its hot spot and loads as a cursor.
    for (unsigned id : {335u, 8001u, 8002u, 8009u, 8012u, 8020u}) {
        std::vector<BYTE> bytes;
        ASSERT_TRUE(FindBinaryResource("CURSOR", id, bytes)) << id;
        const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_FALSE(image.text("HotSpot").isEmpty()) << id;
        EXPECT_NE(LoadCursor(nullptr, MAKEINTRESOURCE(id)), nullptr) << id;
    }
}

}  // namespace
