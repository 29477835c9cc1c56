/*
 * Checks cleanup_extraction_folders, which removes marked entries found beside the folder in use.
 * Marked folders go with their contents, and a marked link goes while its target stays. The
 * running folder, marked plain files and unmarked entries are kept. With no running folder,
 * nothing is removed.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/cleanup.h"

namespace {

// ASSERT_TRUE returns only from this void helper, so the calling test goes on even if the open
// fails.
void make_file(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

}  // namespace

TEST(Cleanup, RemovesOtherMarkedFoldersBesideTheRunningOne) {
    QTemporaryDir tmp;
    QTemporaryDir outside;
    const QString parent = tmp.path();
    for (const char* d : {"_TSRL111", "_TSRL222/sub", "_TSRL333", "other"}) {
        ASSERT_TRUE(QDir().mkpath(parent + "/" + d));
    }
    make_file(parent + "/_TSRL222/sub/data.bin");
    make_file(parent + "/_TSRL333/keep-me-running.txt");
    make_file(parent + "/_TSRL_file.txt");  // a file with the marker stays
    make_file(outside.path() + "/precious.txt");
    // A marked link to a folder outside: the link goes, the folder stays.
    ASSERT_TRUE(QFile::link(outside.path(), parent + "/_TSRL444"));

    cleanup_extraction_folders(parent + "/_TSRL333", "_TSRL");

    const QStringList left =
        QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // _TSRL111, _TSRL222 with its nested file, and the link _TSRL444 are gone. _TSRL333 is kept
    // because it is the running folder.
    EXPECT_EQ(left, (QStringList{"_TSRL333", "_TSRL_file.txt", "other"}));
    EXPECT_TRUE(QFile::exists(parent + "/_TSRL333/keep-me-running.txt"));
    EXPECT_TRUE(QFile::exists(outside.path() + "/precious.txt"));
}

// Calls the function both with an explicit empty running folder and with its defaults. The default
// running folder is expected to be empty here.
TEST(Cleanup, OutsideABundleNothingIsRemoved) {
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/_TSRL111"));
    cleanup_extraction_folders(QString(), "_TSRL");
    cleanup_extraction_folders();
    EXPECT_TRUE(QDir(tmp.path() + "/_TSRL111").exists());
    EXPECT_TRUE(running_extraction_folder().isEmpty());
}
