/*
 * Raises in place the frame counters of nwk_security_material table rows by a margin. The extended
 * PAN ID is taken from an OSAL row of item 0x002D. Each entry whose data starts with it has its
 * last eight hex digits raised, capped at 0xFFFFFFFF, and is logged. Without a PAN ID no entry
 * changes and one line says so.
 */
#include "operations/frame_counter.h"

#include "core/output_log.h"
#include "device/nv_values.h"
#include "files/file_checks.h"
#include "files/text_lines.h"
#include "operations/flow_support.h"

namespace {

const QString kSecurityMaterial = QStringLiteral("nwk_security_material");
constexpr unsigned kExtendedPanIdItem = 0x002D;
constexpr int kPanIdDigits = 16;
constexpr int kCounterDigits = 8;
constexpr unsigned long long kLargestCounter = 0xFFFFFFFFULL;

bool is_table_row(const QStringList& f) {
    return f.size() >= 6;
}

// The extended PAN ID among the rows: the Data of the OSAL row of item
// 0x002D, when it is 16 hex digits.
QString extended_pan_id(const QList<QStringList>& rows) {
    for (const QStringList& f : rows) {
        unsigned item = 0;
        // Only a four-field row whose item reads as 0x002D and whose data is exactly 16 hex digits
        // counts; the first such row wins.
        if (f.size() == 4 &&
            read_hex_field(QStringLiteral("item id"), f.at(1), 0xFFFF, item).isEmpty() &&
            item == kExtendedPanIdItem && f.at(3).size() == kPanIdDigits &&
            is_hex_digits(f.at(3))) {
            return f.at(3).toLower();
        }
    }
    return QString();
}

}  // namespace

void raise_frame_counters(OutputLog& log, QList<QStringList>& rows, unsigned margin) {
    // A zero margin leaves rows and log untouched, the missing-PAN-ID notice included.
    if (margin == 0) {
        return;
    }
    const QString pan_id = extended_pan_id(rows);
    bool any_entry = false;
    for (QStringList& f : rows) {
        if (!is_table_row(f) || strip_clone_mark(f.at(0)) != kSecurityMaterial) {
            continue;
        }
        any_entry = true;
        QString& data = f[5];
        // An entry needs at least 24 hex digits starting with the PAN ID in any case; others are
        // skipped without a line.
        if (pan_id.isEmpty() || data.size() < kPanIdDigits + kCounterDigits ||
            !data.toLower().startsWith(pan_id) || !is_hex_digits(data)) {
            continue;
        }
        const QString counter_text = data.right(kCounterDigits);
        const unsigned long long before = counter_text.toULongLong(nullptr, 16);
        // Both terms stay below 2^33, so the sum cannot overflow. Example: counter "000000ff" with
        // margin 100 gives 355, written "00000163".
        const unsigned long long wanted = before + margin;
        const unsigned long long after = std::min(wanted, kLargestCounter);
        // Any upper-case letter in the old counter makes the new digits upper case.
        const bool upper = counter_text != counter_text.toLower();
        QString raised = QStringLiteral("%1").arg(after, kCounterDigits, 16, QLatin1Char('0'));
        // data refers into the row, so only its last eight digits change in `rows`.
        data = data.left(data.size() - kCounterDigits) + (upper ? raised.toUpper() : raised);

        unsigned sub = 0;
        read_hex_field(QStringLiteral("sub id"), f.at(3), 0xFFFF, sub);
        QString line = QStringLiteral("Raised the frame counter of %1 entry 0x%2 from %3 to %4")
                           .arg(kSecurityMaterial, hex4(sub).toUpper())
                           .arg(before)
                           .arg(after);
        if (after < wanted) {
            line += QStringLiteral(
                        ", the largest a frame counter can hold (not by the whole "
                        "margin of %1)")
                        .arg(margin);
        }
        update_output(log, line);
    }
    // The notice appears only when some security-material row exists.
    if (any_entry && pan_id.isEmpty()) {
        update_output(log, QStringLiteral("Frame counters of %1 written as they stand: no "
                                          "extended PAN ID (item 0x002D) among the rows to match "
                                          "them with.")
                               .arg(kSecurityMaterial));
    }
}
