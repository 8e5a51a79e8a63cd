// The toolkit's texts that the Chinese catalogue installed with it leaves
// out (the file type names of the file dialog's list): a translator asked
// after the installed catalogues, which answers only those.
#pragma once

#include <QTranslator>

class ToolkitTextGaps : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
