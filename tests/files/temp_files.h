#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "memory_log.h"

// The whole content of a file.
inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The two format checks for tables of cases; the names they add go to a
// keyword list of their own.
inline bool region_check(OutputLog& log, const QString& path) {
    MultiPageKeywords keywords;
    return config_file_format_check(log, path, keywords);
}

inline bool content_check(OutputLog& log, const QString& path) {
    MultiPageKeywords keywords;
    return write_file_format_check(log, path, keywords);
}

// A fresh folder for small fixture files, an output log that already holds a
// line (so that clearing shows), and an empty multi-page keyword list.
class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        log_.lines = QStringList{QStringLiteral("earlier line")};
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return p;
    }

    static QByteArray read(const QString& p) { return file_bytes(p); }

    QTemporaryDir dir_;
    MemoryLog log_;
    MultiPageKeywords keywords_;
};
