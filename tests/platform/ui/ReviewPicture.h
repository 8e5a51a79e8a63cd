// Review pictures checked against their committed references.
#pragma once

#include <string>

#include "platform/ui/Screenshot.h"

namespace uitest {

// Compares the picture just written at path with its reference in
// tests/pictures (<name>.txt: the size and a digest of the pixels, which the
// comparison needs exactly). With WQ_REFRESH_PICTURES set in the environment
// it writes the reference instead: scripts/refresh-pictures.
void ExpectReferencePicture(const std::string& path);

// The same for a picture in memory, which is also written at path for review:
// what is compared is the picture itself, whatever else writes that path.
void ExpectReferencePicture(const UiImage& image, const std::string& path);

} // namespace uitest
