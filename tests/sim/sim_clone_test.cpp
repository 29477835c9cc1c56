#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>

#include "device/multi_page_commands.h"
#include "device/osal_commands.h"
#include "device/serial_link.h"
#include "memory_log.h"
#include "sim_fixture.h"
#include "sim_wire.h"

using namespace simtest;

namespace {

struct Region {
    const char* name;
    const char* item;
    const char* sys = nullptr;  // nullptr for OSAL items
    const char* entries = nullptr;
};

// The regions of the default region file.
const Region kRegions[] = {
    {"ieee_address", "0x0001"},
    {"nib", "0x0021"},
    {"extended_pan_id", "0x002D"},
    {"active_key_info", "0x003A"},
    {"alternate_key_info", "0x003B"},
    {"group_table", "0x0042"},
    {"preconfigured_key", "0x0062"},
    {"preconfigured_key_enable", "0x0063"},
    {"pan_id", "0x0083"},
    {"channel_list", "0x0084"},
    {"tc_link_key_seed", "0x0101"},
    {"address_manager", "0x0001", "0x01", "32"},
    {"binding_table", "0x0002", "0x01", "16"},
    {"device_list", "0x0003", "0x01", "16"},
    {"tc_link_key_table", "0x0004", "0x01", "16"},
    {"aps_key_table", "0x0006", "0x01", "16"},
    {"nwk_security_material", "0x0007", "0x01", "12"},
};

std::unique_ptr<SerialLink> open_port(const SimFixture& sim) {
    PortSettings s;
    s.read_timeout_ms = 1000;
    return open_serial_link(sim.pty_path(), s);
}

QStringList fields(const QString& row) {
    QStringList f = row.split(':');
    for (QString& x : f) {
        x = x.trimmed();
    }
    return f;
}

// The value of an image row in the order it travels on the wire.
QByteArray wire_order(const QString& row) {
    QByteArray b = QByteArray::fromHex(row.split('|').last().toLatin1());
    std::reverse(b.begin(), b.end());
    return b;
}

}  // namespace

// The tool's own item commands read every region of the shipped source image
// and write it into the shipped target image, as a clone does; afterwards the
// target holds the source's values. The group table is longer than one read:
// the tool reads 0xF7 bytes and writes back the first 0xDB of them.
TEST(SimClone, ToolCommandsCopySourceIntoTarget) {
    QTemporaryDir runtime;
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"), {},
                      runtime.path());
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"), {},
                      runtime.path());
    const QStringList target_before = image_rows(target.memory());
    MemoryLog log;

    QBuffer content;
    content.open(QIODevice::ReadWrite);
    {
        auto port = open_port(source);
        for (const Region& r : kRegions) {
            if (r.sys == nullptr) {
                sys_osal_nv_read(log, *port, r.name, r.item, content, 25, true);
            } else {
                const QString len = sys_nv_length(*port, r.name, r.item, "0x0000");
                ASSERT_NE(len, "0") << r.name;
                sys_nv_read(log, *port, r.name, r.item, r.sys, "0x0000", len, r.entries, content,
                            25, true);
            }
        }
    }
    EXPECT_TRUE(log.lines.filter("Failure").isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines.filter("Incorrect").isEmpty()) << log.lines.join('\n').toStdString();

    {
        auto port = open_port(target);
        int written = 0;
        for (const QString& row :
             QString::fromUtf8(content.data()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = fields(row);
            QString name = f[0];
            name.remove('*');
            if (f.size() == 4) {
                if (name == "nib" || name == "group_table") {
                    EXPECT_TRUE(sys_osal_nv_item_init(log, *port, name, f[1]))
                        << name.toStdString();
                }
                EXPECT_TRUE(sys_osal_nv_write(log, *port, name, f[1], f[2], f[3]))
                    << name.toStdString();
            } else {
                ASSERT_EQ(f.size(), 6) << row.toStdString();
                EXPECT_TRUE(sys_nv_update(log, *port, name, f[1], f[2], f[3], f[4], f[5]))
                    << row.toStdString();
            }
            ++written;
        }
        EXPECT_EQ(written, 11 + 32 + 16 * 4 + 12);
    }

    const QStringList source_rows = image_rows(source.memory());
    const QStringList target_rows = image_rows(target.memory());
    ASSERT_EQ(source_rows.size(), target_rows.size());
    for (int i = 0; i < source_rows.size(); ++i) {
        if (!source_rows[i].startsWith("group_table|")) {
            EXPECT_EQ(target_rows[i], source_rows[i]);
            continue;
        }
        // For a length of "0xf7" the tool writes the item's first 0xDB bytes,
        // each at its own offset; the rest of the target's item is untouched.
        const QByteArray src = wire_order(source_rows[i]);
        const QByteArray before = wire_order(target_before[i]);
        EXPECT_EQ(hex(wire_order(target_rows[i])), hex(src.left(0xDB) + before.mid(0xDB)));
    }
    EXPECT_NE(target_rows, target_before);
}
