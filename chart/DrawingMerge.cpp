/*
 * Three-way merge of one key's shapes, counted by record text. For each record, the count wanted
 * is mine plus disk minus base. Shapes are then handed out against those counts, the chart's own
 * first and the file's after.
 */
#include "chart/DrawingMerge.h"

#include "chart/DrawingFile.h"

#include <map>

ShapeMerge MergeShapeRecords(const std::multiset<std::string>& base, const std::vector<CShape*>& mine,
                             const std::list<CShape*>& disk)
{
    // How many of each record the result holds.
    std::map<std::string, int> wanted;
    for (CShape* shape : mine)
        ++wanted[ShapeRecordText(*shape)];
    std::map<std::string, int> onDisk;
    for (CShape* shape : disk)
        ++onDisk[ShapeRecordText(*shape)];
    for (const auto& [text, count] : onDisk)
        wanted[text] += count;
    // Suppose the other chart deleted a shape: base 1, mine 1, disk 0 gives 0, so it is dropped.
    // If it moved the shape, the old text gives 1 + 0 - 1 = 0 and the new text 0 + 1 - 0 = 1, so
    // the disk copy is taken.
    for (const std::string& text : base)
        --wanted[text];

    ShapeMerge merge;
    // A negative count acts as zero. Because mine is walked first, a shape present on both sides
    // is kept as the chart's own object and is not adopted.
    for (CShape* shape : mine) {
        int& left = wanted[ShapeRecordText(*shape)];
        if (left > 0) {
            --left;
            merge.Shapes.push_back(shape);
        }
    }
    for (CShape* shape : disk) {
        int& left = wanted[ShapeRecordText(*shape)];
        if (left > 0) {
            --left;
            merge.Shapes.push_back(shape);
            merge.Adopted.insert(shape);
        }
    }
    return merge;
}
