// The page-command scheme of the embedded views: its name, the test for an
// address of it, and the handler that keeps the engine from ever loading one.
#pragma once

#include <QUrl>

namespace pagelens {

inline constexpr char kCommandScheme[] = "wqprotocol";

bool IsCommandUrl(const QUrl& url);
// Gives the default profile a handler that refuses every request of the
// scheme (a command is caught before it is loaded; anything that still asks
// for one, such as an image source, gets nothing). Once per process, on the
// user-interface thread after the application object exists.
void InstallCommandSchemeHandler();

} // namespace pagelens
