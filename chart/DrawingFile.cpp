/*
 * Writes and reads the drawing file through the class library's archive. The file holds version 1,
 * the key count, and then for each key its name, its shape count and each shape's own Serialize
 * record. Reading builds new shapes through CreateShape from a scratch record. ShapeRecordText
 * turns one record into a text that the merge compares.
 */
#include "chart/DrawingFile.h"

#include "chart/Shape.h"
#include "common/DamagedFile.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/FileSystem.h"

#include <cstdio>

bool WriteDrawingFile(const char* path, const ShapeStoreMap& store)
{
    if (store.empty()) {
        // With no shapes the file is removed rather than written empty. True is returned whatever
        // DeleteFile does.
        DeleteFile(path);
        return true;
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite))
        return false;
    {
        // The archive lives in its own scope so it is closed before the file is.
        CArchive archive(&file, CArchive::store);
        archive << 1 << static_cast<int>(store.size());
        for (const auto& [key, shapes] : store) {
            archive << key << static_cast<int>(shapes.size());
            for (CShape* shape : shapes)
                shape->Serialize(archive);
        }
        archive.Close();
    }
    file.Close();
    return true;
}

std::string ShapeRecordText(const CShape& shape)
{
    std::string text = std::to_string(shape.Type) + "|" + std::to_string(shape.Width) + "|" +
                       std::to_string(shape.Colour) + "|" + std::to_string(shape.Icon) + "|" +
                       static_cast<const char*>(shape.Text);
    char point[64];
    for (const ChartDot& dot : shape.Points) {
        // %.17g keeps every digit of the double, so prices that differ in any bit give different
        // texts. The time is written as StoredTime.
        std::snprintf(point, sizeof point, "|%.17g@%d", dot.Price, dot.StoredTime());
        text += point;
    }
    return text;
}

bool ReadDrawingFile(const char* path, ShapeStoreMap& store)
{
    // A missing file counts as fully read and leaves the store untouched.
    if (!FileExists(path))
        return true;
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return false;
    CArchive archive(&file, CArchive::load);
    int version = 0, keys = 0;
    archive >> version >> keys;
    for (int k = 0; k < keys && !archive.IsFailed(); ++k) {
        CString key;
        int count = 0;
        archive >> key >> count;
        std::list<CShape*> shapes;
        for (int i = 0; i < count && !archive.IsFailed(); ++i) {
            CShape record;
            record.Serialize(archive);
            // A record with no points, or one that CreateShape rejects, is dropped and reading
            // continues.
            if (archive.IsFailed() || record.Points.empty())
                continue;
            CShape* shape = CreateShape(record.Type, record.Width, record.Colour, record.Points, nullptr, nullptr);
            if (!shape)
                continue;
            // These fields are not CreateShape arguments, so they are copied from the scratch
            // record afterwards.
            shape->Text = record.Text;
            shape->Icon = record.Icon;
            shape->SeenUntil = record.SeenUntil;
            shapes.push_back(shape);
        }
        // A failure inside a group deletes that group's new shapes and stops reading. Groups read
        // before it stay in the store.
        if (archive.IsFailed()) {
            for (CShape* shape : shapes)
                delete shape;
            break;
        }
        // A group that yields no shapes leaves any existing group under its key alone. Otherwise
        // the old shapes are deleted and replaced.
        if (!shapes.empty()) {
            for (CShape* old : store[key])
                delete old;
            store[key] = std::move(shapes);
        }
    }
    // The chart rewrites the file after the next change of its drawings.
    const bool damaged = archive.IsFailed();
    file.Close();
    // A damaged file is handed to KeepDamagedFile and reported as false.
    if (damaged)
        KeepDamagedFile(path);
    return !damaged;
}
