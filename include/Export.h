// Marks the extern "C" entry points that a deliverable exports; everything else
// builds with hidden visibility.
#pragma once

#define WQ_EXPORT __attribute__((visibility("default")))
