// The settings store: defaults, the file round trip and the listeners.
#include "shell/AppSettings.h"

#include "include/IAppSettings.h"
#include "platform/base/Profile.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Listener that appends its name plus ".quote" or ".chart" to a shared log on each notification,
// so a test can check which listeners heard which save and in what order.
class Recorder : public ISettingCfgNotify {
public:
    explicit Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~Recorder() override = default;
    void OnQuoteSettingChanged() override { m_log.push_back(m_name + ".quote"); }
    void OnChartSettingChanged() override { m_log.push_back(m_name + ".chart"); }

private:
    // Held by reference: the vector must outlive the Recorder.
    std::vector<std::string>& m_log;
    std::string m_name;
};

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Handles whatever is queued before each test starts.
        uitest::Pump();
        // The settings file lives in this folder (see Ini), so the folder must exist before any
        // test writes or saves.
        std::filesystem::create_directories(dir.path() + "/config");
    }
    TestProgramDir dir;
    // Path of the ini file that the tests write before Load and read after Save with the profile
    // functions.
    std::string Ini() const { return dir.path() + "/config/setting.ini"; }
};

TEST_F(AppSettingsTest, MissingFileGivesTheDefaults)
{
    AppSettings s;
    // No file exists yet, so every field takes its default and Loaded is still set.
    s.Load();
    EXPECT_EQ(s.LoadLayout, 0);
    EXPECT_EQ(s.AxisAlign, 2);
    EXPECT_EQ(s.NewPrice, 1);
    EXPECT_EQ(s.MouseWheel, 1);
    EXPECT_EQ(s.PanKouDir, 1);
    EXPECT_EQ(s.BossKey, 74);
    EXPECT_STREQ(s.GridEngFont.lfFaceName, "Calibri");
    EXPECT_STREQ(s.GridChineseFont.lfFaceName, "simsun");
    EXPECT_TRUE(s.Loaded);
}

TEST_F(AppSettingsTest, SaveAndLoadRoundTripEveryKey)
{
    AppSettings s;
    s.Load();
    s.LoadLayout = 1;
    s.AxisAlign = 1;
    s.NewPrice = 0;
    s.MouseWheel = 2;
    s.PanKouDir = 2;
    s.BossKey = 'K';
    s.GridEngFont.lfHeight = -21;
    s.GridEngFont.lfWeight = 700;
    std::strcpy(s.GridChineseFont.lfFaceName, "Microsoft YaHei");
    // Save writes every field back; BossKey 'K' is stored as its character code 75.
    s.Save();

    EXPECT_EQ(GetPrivateProfileString("Gernral", "BossKey", "", Ini().c_str()), "75") << "the section name as stored";
    // A fresh instance reads the same file, so each changed value must come back.
    AppSettings back;
    back.Load();
    EXPECT_EQ(back.LoadLayout, 1);
    EXPECT_EQ(back.AxisAlign, 1);
    EXPECT_EQ(back.NewPrice, 0);
    EXPECT_EQ(back.MouseWheel, 2);
    EXPECT_EQ(back.PanKouDir, 2);
    EXPECT_EQ(back.BossKey, 'K');
    EXPECT_EQ(back.GridEngFont.lfHeight, -21);
    EXPECT_EQ(back.GridEngFont.lfWeight, 700);
    EXPECT_STREQ(back.GridChineseFont.lfFaceName, "Microsoft YaHei");
}

TEST_F(AppSettingsTest, StoredBossKeyZeroMeansJ)
{
    // A stored zero is read back as 74, the code of 'J', not as zero.
    WritePrivateProfileString("Gernral", "BossKey", "0", Ini().c_str());
    AppSettings s;
    s.Load();
    EXPECT_EQ(s.BossKey, 74);
}

TEST_F(AppSettingsTest, OverlongFaceNameIsCutToTheField)
{
    // Sixty characters exceed the face-name field; Load keeps sizeof minus one of them plus the
    // terminator.
    std::string face(60, 'F');
    WritePrivateProfileString("GridEngFont", "FontName", face.c_str(), Ini().c_str());
    AppSettings s;
    s.Load();
    EXPECT_EQ(std::strlen(s.GridEngFont.lfFaceName), sizeof(s.GridEngFont.lfFaceName) - 1);
}

TEST_F(AppSettingsTest, ListenersHearSavesUntilDestroyed)
{
    std::vector<std::string> log;
    {
        // a hears the chart and quote saves made while it lives; the save after its scope ends
        // must add nothing to the log.
        Recorder a(log, "a");
        GetAppSettings()->SaveAndNotifyChart();
        GetAppSettings()->SaveAndNotifyQuote();
    }
    GetAppSettings()->SaveAndNotifyQuote();
    EXPECT_EQ(log, (std::vector<std::string>{"a.chart", "a.quote"}));
    // The notifying saves also wrote the Chart section to the file.
    EXPECT_NE(GetPrivateProfileString("Chart", "AxisAlign", "", Ini().c_str()), "");
}

// What the quote and chart windows read through the installed settings is
// what the file holds, each value from its own key.
TEST_F(AppSettingsTest, InstalledSettingsReadTheStoredValues)
{
    const std::string ini = Ini();
    WritePrivateProfileString("Chart", "AxisAlign", "3", ini.c_str());
    WritePrivateProfileString("Chart", "NewPrice", "0", ini.c_str());
    WritePrivateProfileString("Chart", "MouseWheel", "5", ini.c_str());
    WritePrivateProfileString("Chart", "PanKouDir", "2", ini.c_str());
    WritePrivateProfileString("GridEngFont", "Height", "-19", ini.c_str());
    WritePrivateProfileString("GridEngFont", "FontName", "Arial", ini.c_str());
    WritePrivateProfileString("GridChineseFont", "Height", "-15", ini.c_str());
    WritePrivateProfileString("GridChineseFont", "FontWeight", "700", ini.c_str());
    WritePrivateProfileString("GridChineseFont", "FontName", "KaiTi", ini.c_str());
    // The global settings reread the values written above.
    GetAppSettings()->Load();

    // Get may return null; the assertion stops the test before any dereference.
    IAppSettings* installed = InstalledService<IAppSettings>::Get();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->GetAxisAlign(), 3);
    EXPECT_EQ(installed->GetNewPrice(), 0);
    EXPECT_EQ(installed->GetMouseWheel(), 5);
    EXPECT_EQ(installed->GetPanKouDir(), 2);
    const LOGFONT latin = installed->GetGridEngFont();
    const LOGFONT chinese = installed->GetGridChineseFont();
    EXPECT_EQ(latin.lfHeight, -19);
    EXPECT_STREQ(latin.lfFaceName, "Arial");
    EXPECT_EQ(chinese.lfHeight, -15);
    EXPECT_EQ(chinese.lfWeight, 700);
    EXPECT_STREQ(chinese.lfFaceName, "KaiTi");

    // Removing the file and loading again puts the global settings back to their defaults for
    // later tests.
    std::filesystem::remove(ini);
    GetAppSettings()->Load();
}

}  // namespace
