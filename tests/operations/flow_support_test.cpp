/*
 * Checks two helpers used by the flows. check_hex returns true once any character lies outside
 * 0-9, a-f and A-F, and false for an empty text. timestamp_text prints milliseconds as six
 * fraction digits, so 250 ms becomes .250000, and drops the fraction when it is zero.
 */
#include <gtest/gtest.h>

#include "operations/flow_support.h"
#include "qt_print.h"

TEST(FlowSupport, CheckHexIsTrueAsSoonAsOneCharacterIsNotAHexDigit) {
    const struct {
        const char* text;
        bool not_hex;
    } cases[] = {
        {"", false},    {"0123456789", false}, {"abcdef", false}, {"ABCDEF", false},
        {"aB3", false}, {"0x12", true},        {"12 34", true},   {" ", true},
        {"g", true},    {"fG", true},          {"12\n", true},    {"\xc3\xa9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_hex(QString::fromUtf8(c.text)), c.not_hex) << c.text;
    }
}

TEST(FlowSupport, TimestampShowsMicrosecondsUnlessTheFractionIsZero) {
    const QDate day(2026, 3, 7);
    EXPECT_EQ(timestamp_text(QDateTime(day, QTime(9, 5, 1, 250))), "2026-03-07 09:05:01.250000");
    EXPECT_EQ(timestamp_text(QDateTime(day, QTime(23, 59, 59, 1))), "2026-03-07 23:59:59.001000");
    EXPECT_EQ(timestamp_text(QDateTime(day, QTime(0, 0, 0, 0))), "2026-03-07 00:00:00");
}
