// Answers the next system message box from the event loop: records its text
// and presses the button with the given label.
#pragma once

#include "tests/platform/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

inline void AnswerSystemBox(QString* text, const char16_t* label)
{
    uitest::RunSoon([text, label] {
        ASSERT_TRUE(uitest::PumpUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (text)
            *text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf16(label))
                b->click();
    });
}
