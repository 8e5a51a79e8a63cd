// Secrets that the program keeps on this computer for its user (a
// remembered password): sealed with AES-256-GCM under a key derived from the
// machine's identity and the user, so that the stored text is neither
// readable nor usable on another machine or by another account.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// "enc1:" followed by base64 of nonce, tag and cipher text; empty for an
// empty secret or when sealing failed.
WQBASE_API CString ProtectLocalSecret(const CString& plain);
// True and the secret for a sealed text of this machine and user; false for
// any other text (also a tampered one).
WQBASE_API bool UnprotectLocalSecret(const CString& sealed, CString* plain);
// Whether the text has the sealed form (whatever machine sealed it).
WQBASE_API bool IsProtectedLocalSecret(const CString& text);
