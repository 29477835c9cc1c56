/*
 * Puts the window into a busy, input-proof state for as long as the guard lives. The constructor
 * marks the window in operation, freezes its lists, sets the wait cursor and installs an
 * application-wide filter; the destructor undoes these in reverse order.
 */
#include "ui/operation_guard.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

#include "ui/main_window.h"
#include "ui/selection_list.h"

OperationGuard::OperationGuard(MainWindow& window)
    : window_(window), lists_(window.findChildren<SelectionList*>()) {
    window_.set_in_operation(true);
    for (SelectionList* list : lists_) {
        list->set_frozen(true);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

OperationGuard::~OperationGuard() {
    QCoreApplication::processEvents();  // input queued meanwhile meets the filter
    // The filter is removed only after the flush above, so queued input is still dropped.
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    for (SelectionList* list : lists_) {
        list->set_frozen(false);
    }
    window_.set_in_operation(false);
}

bool OperationGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::Close:
            // The window cannot be closed in the middle of an operation.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            // A close made by the program is not spontaneous, so it passes.
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
