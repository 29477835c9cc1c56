#include "files/content_rows.h"

#include "files/text_lines.h"

namespace {

// "0x" and `digits` upper-case hex digits, zero-filled.
QString hex_id(int value, int digits) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// The name column: the name, with the clone mark when marked, padded to
// width + 5 characters; a longer name is written whole.
QString name_field(const QString& name, int width, bool marked) {
    const QString text = marked ? name + QLatin1Char('*') : name;
    return text.leftJustified(width + 5, QLatin1Char(' '));
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// "NV Region" padded like a name of the column.
QString header_name_field(int width) {
    return kHeaderName.leftJustified(width + 5, QLatin1Char(' '));
}

}  // namespace

QString osal_row(const QString& name, int width, int item_id, const QString& length,
                 const QString& data, bool marked) {
    return name_field(name, width, marked) + QStringLiteral(": ") + hex_id(item_id, 4) +
           blanks(34) + QStringLiteral(": 0x") + length + blanks(8) + QStringLiteral(": ") +
           (data.isEmpty() ? QStringLiteral(" ") : data) + QLatin1Char('\n');
}

QString multi_page_row(const QString& name, int width, int item_id, int sys_id, int sub_id,
                       const QString& length, const QString& data, bool marked) {
    // A one-byte value stands right-aligned under longer ones.
    const QString data_text = data.size() == 2 ? blanks(2) + data : data;
    return name_field(name, width, marked) + QStringLiteral(": ") + hex_id(item_id, 4) + blanks(7) +
           QStringLiteral(": ") + hex_id(sys_id, 2) + blanks(marked ? 7 : 6) +
           QStringLiteral(": ") + hex_id(sub_id, 4) + blanks(6) + QStringLiteral(": 0x") + length +
           blanks(8) + QStringLiteral(": ") + data_text + QLatin1Char('\n');
}

QString read_flow_header(int width) {
    return header_name_field(width) +
           QStringLiteral(": Item ID      : Sys ID     : Sub ID      : Length      : Data\n");
}

QString clone_flow_header(int width) {
    return header_name_field(width) +
           QStringLiteral(": Item ID    : Sys ID   : Sub ID    : Length    : Data\n");
}

QString repaired_content_header() {
    return QStringLiteral("NV Region: Item ID    : Sub ID    : Length: Data:\n");
}
