// Review pictures checked against their committed references.
#pragma once

#include <string>

namespace uitest {

// Compares the picture just written at path with its reference in
// tests/pictures (<name>.txt: the size and a digest of the pixels, which the
// comparison needs exactly). With WQ_REFRESH_PICTURES set in the environment
// it writes the reference instead: scripts/refresh-pictures.
void ExpectReferencePicture(const std::string& path);

} // namespace uitest
