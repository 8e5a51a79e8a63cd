/*
 * Holds the program's single MainViewLinks table, made on the first call and kept for the whole
 * process.
 */
#include "shell/MainViewLinks.h"

MainViewLinks& GetMainViewLinks()
{
    static MainViewLinks links;
    return links;
}
