// The description file reader on any bytes: every row it keeps has three
// non-empty fields, without blanks around them and without ":".
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "files/description_file.h"

namespace {

bool usable(const QString& field) {
    return !field.isEmpty() && field == field.trimmed() && !field.contains(QLatin1Char(':'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const DescriptionRow& row : description_rows(bytes)) {
        if (!usable(row.first) || !usable(row.second) || !usable(row.description)) {
            std::abort();
        }
    }
    return 0;
}
