// Answers every message box of the program's own kind that opens while it
// lives: keeps its text, caption and type, and confirms it as Enter does,
// or, with confirm cleared, closes it as Escape does.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"
#include "widgets/MyMessageBox.h"

class MessageBoxAnswers {
public:
    bool confirm = true;
    // Text, caption (empty for the application's title) and type of each box.
    std::vector<std::tuple<std::string, std::string, int>> messages;

private:
    uitest::AnswerEach<CMyMessageBox> m_answer{[this](CMyMessageBox* box) {
        messages.emplace_back(box->m_strText.GetString(), box->m_strCaption.GetString(), box->m_nType);
        box->EndDialog(confirm ? IDOK : IDCANCEL);
    }};
};
