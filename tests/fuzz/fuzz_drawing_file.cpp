// A chart's drawing file in any state: the groups read come back unchanged
// from the file written of them, the last bar shown when each was put down
// included.
#include <cstdint>

#include "chart/DrawingFile.h"
#include "chart/Shape.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

void Free(ShapeStoreMap& store)
{
    for (auto& [key, shapes] : store)
        for (CShape* shape : shapes)
            delete shape;
    store.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzinput::ProgramDir() + "/user/drawings.dat";
    fuzzinput::WriteFile(path, data, size);
    ShapeStoreMap store;
    ReadDrawingFile(path.c_str(), store);
    if (!WriteDrawingFile(path.c_str(), store))
        __builtin_trap();
    ShapeStoreMap again;
    ReadDrawingFile(path.c_str(), again);
    if (again.size() != store.size())
        __builtin_trap();
    for (const auto& [key, shapes] : store) {
        const auto& other = again[key];
        if (other.size() != shapes.size())
            __builtin_trap();
        auto a = shapes.begin();
        for (const CShape* b : other) {
            if ((*a)->Type != b->Type || (*a)->Points.size() != b->Points.size() || (*a)->Text != b->Text ||
                (*a)->SeenUntil != b->SeenUntil)
                __builtin_trap();
            ++a;
        }
    }
    Free(store);
    Free(again);
    return 0;
}
