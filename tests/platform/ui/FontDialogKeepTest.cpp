// The font dialog confirmed without a change gives back the font it was
// opened with, in a program whose toolkit speaks Chinese: the style that the
// dialog shows first is the font's own.
#include "platform/ui/FontDialog.h"
#include "platform/ui/UiApp.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FontDialogKeep, ConfirmedUnchangedItGivesBackTheFontItWasOpenedWith)
{
    struct Row {
        const char* face;
        LONG weight;
        BYTE italic;
    };
    // The quote table's Latin font (Calibri) and the faces mapped to the
    // families with every style, in each of their styles.
    const Row rows[] = {
        {"Calibri", FW_NORMAL, 0}, {"Calibri", FW_BOLD, 0}, {"Calibri", FW_NORMAL, 1}, {"Calibri", FW_BOLD, 1},
        {"Arial", FW_NORMAL, 0},   {"Arial", FW_BOLD, 0},   {"Arial", FW_NORMAL, 1},   {"Arial", FW_BOLD, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.face) + (row.weight == FW_BOLD ? " bold" : " regular") +
                     (row.italic ? " italic" : ""));
        LOGFONT given{};
        given.lfHeight = -16;
        given.lfWeight = row.weight;
        given.lfItalic = row.italic;
        std::strcpy(given.lfFaceName, row.face);
        CFontDialog dialog(&given, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT);
        bool confirmed = false;
        uitest::RunSoon([&] {
            QDialog* open = nullptr;
            uitest::PumpUntil([&] {
                open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return open && open->isVisible();
            });
            if (open) {
                open->accept();
                confirmed = true;
            }
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        ASSERT_TRUE(confirmed) << "the dialog did not show";
        LOGFONT back{};
        dialog.GetCurrentFont(&back);
        EXPECT_STREQ(back.lfFaceName, given.lfFaceName);
        EXPECT_EQ(back.lfHeight, given.lfHeight);
        EXPECT_EQ(back.lfWeight, given.lfWeight);
        EXPECT_EQ(back.lfItalic, given.lfItalic);
    }
}

} // namespace
