// Export marker of the object-store library.
#pragma once

#define WQCLOUD_API __attribute__((visibility("default")))
