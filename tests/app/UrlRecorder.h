// Stands in for the system browser during a scenario: the addresses the
// program opens are recorded, none is opened.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList urls;

public slots:
    void Open(const QUrl& url) { urls.append(url.toString()); }
};
