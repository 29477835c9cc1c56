#pragma once

#include <QList>
#include <QWidget>

#include "operations/compare_with_device.h"

class QTableWidget;

// The values a comparison found different, in a window of their own: region,
// entry, the value on the device and the value in the file, each shown whole
// (the table scrolls sideways). Escape closes it.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    CompareWindow(const QString& port, const QList<ComparedValue>& differences,
                  QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableWidget* table_ = nullptr;
};
