// The owner-drawn list box class of the keyboard wizard; it adds nothing to
// the standard list box.
#pragma once

#include "platform/ui/ListBox.h"

class CColorListBox : public CListBox {};
