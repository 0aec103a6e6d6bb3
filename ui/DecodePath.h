#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// A path as the user reads it: its bytes decoded the way the system names files.
[[nodiscard]] inline QString DecodePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
