// Internal: the pictures of an image list.
#pragma once

#include <QImage>
#include <QSize>

#include <vector>

struct ImageListData {
    QSize size;
    std::vector<QImage> images;
};
