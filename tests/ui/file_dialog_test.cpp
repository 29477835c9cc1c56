/*
 * Tests configure_file_dialog and with_default_suffix. The fixture creates a Qt-drawn file dialog
 * in a temporary folder holding two empty files. It drives the dialog by typing a name and calling
 * accept directly. A zero-delay timer closes any modal box the dialog raises during accept, and
 * that counts as nothing chosen. The table test checks that the suffix is added only to a
 * non-empty path that names no existing file and has no extension in its last part.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "qt_print.h"
#include "ui/file_dialogs.h"

namespace {

// A file dialog of Qt's own (not the platform's), in a folder that holds
// notes.txt and an extensionless README.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"notes.txt", "README"}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Without a native dialog, accept() runs Qt's own name checks and completion.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(dir.path());
    }

    // Accepts the dialog with `typed` in its name field. A message box that
    // the dialog raises instead (no such file) is closed, and nothing is
    // chosen.
    QString accept_typed(const QString& typed) {
        dialog.selectFile(typed);
        bool refused = false;
        // If accept() opens a modal box, the box's nested event loop fires this timer. Otherwise
        // the timer fires in processEvents() below and finds no modal widget.
        QTimer::singleShot(0, [&refused] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                refused = true;
                box->close();
            }
        });
        // QFileDialog's own accept() is not public. It is reached here through QDialog's public
        // virtual accept(), which still dispatches to the file dialog's override.
        static_cast<QDialog&>(dialog).accept();  // what the dialog's Open/Save button runs
        QApplication::processEvents();
        // Both a refusal and a result other than Accepted give "", which stands for nothing
        // chosen.
        if (refused || dialog.result() != QDialog::Accepted) {
            return QString();
        }
        return dialog.selectedFiles().value(0);
    }

    QTemporaryDir dir;
    QFileDialog dialog;
};

}  // namespace

TEST_F(FileDialogTest, OpenDialogOffersTextDocumentsAndCompletesATypedName) {
    configure_file_dialog(dialog, QFileDialog::AcceptOpen, "Text Document", "txt");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Text Document (*.txt)"});
    EXPECT_EQ(dialog.defaultSuffix(), "txt");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    // In open mode, the default suffix completes "notes" to the existing notes.txt.
    EXPECT_EQ(accept_typed("notes"), dir.filePath("notes.txt"));
}

TEST_F(FileDialogTest, SaveDialogAddsTheSuffixToANewName) {
    configure_file_dialog(dialog, QFileDialog::AcceptSave, "Text Document", "txt");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Text Document (*.txt)"});
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    // In save mode, a new name gets the suffix, so "log" becomes log.txt.
    EXPECT_EQ(accept_typed("log"), dir.filePath("log.txt"));
}

TEST(DefaultSuffix, AddedOnlyToANewNameWithoutExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath("README"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.d"));
    struct Case {
        const char* label;
        QString path;
        QString suffix;
        QString expected;
    };
    // The "folder.d" case shows that only the last path part counts: a dot in a folder name is not
    // an extension. README shows that an existing file is kept as typed.
    const QList<Case> cases{
        {"cancelled", "", "txt", ""},
        {"typed without extension", dir.filePath("notes"), "txt", dir.filePath("notes.txt")},
        {"with the suffix", dir.filePath("notes.txt"), "txt", dir.filePath("notes.txt")},
        {"with another extension", dir.filePath("notes.csv"), "txt", dir.filePath("notes.csv")},
        {"a dot only in the folder's name", dir.filePath("folder.d/notes"), "txt",
         dir.filePath("folder.d/notes.txt")},
        {"an existing file without extension", dir.filePath("README"), "txt",
         dir.filePath("README")},
        {"no suffix asked for", dir.filePath("notes"), "", dir.filePath("notes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(with_default_suffix(c.path, c.suffix), c.expected);
    }
}
