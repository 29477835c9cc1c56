#pragma once

#include <QList>
#include <QObject>

class MainWindow;
class SelectionList;

// Held while an operation that talks to a device runs on the GUI thread: the
// window shows a busy cursor and refuses every input until it ends. Input
// events (keys, mouse, wheel, touch) are dropped, also the ones that arrive
// meanwhile and would be handled once the operation returns; the lists keep
// their selections; the window counts as in operation, so the handlers of
// every control and menu entry return at once, however they are reached (the
// accessibility interface acts without input events). The window cannot be
// closed meanwhile.
class OperationGuard : public QObject {
public:
    explicit OperationGuard(MainWindow& window);
    ~OperationGuard() override;

    OperationGuard(const OperationGuard&) = delete;
    OperationGuard& operator=(const OperationGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& window_;
    QList<SelectionList*> lists_;
};
