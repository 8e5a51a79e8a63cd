// The browser view library, libPagelens.so, loaded on first use: neither the
// program nor the libraries it starts with link the web engine, which starts
// only with the first page that needs it.
#pragma once

#include <string>

class IPagelensView;

namespace pagelens {

// A new view from the library, which is loaded (and its page-command scheme
// registered) on the first call; null when the library cannot be loaded.
IPagelensView* CreateView();
// Gives a view made by CreateView back to the library; null is ignored.
void DeleteView(IPagelensView* view);
// Why the library could not be loaded; empty while nothing failed.
std::string LoadFailure();

}  // namespace pagelens
