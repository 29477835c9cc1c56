#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The multi-page keyword list: the names of the multi-page items met in the
// region configuration file and in content files, in the order they were
// first met. A region is a multi-page item when its name contains one of them.
class MultiPageKeywords {
public:
    // Adds `name` with every leading and trailing "*" removed, unless that
    // leaves only blanks or the keyword is listed already.
    void add(const QString& name);

    // True when `name` contains one of the keywords.
    bool matches(const QString& name) const;

    const QStringList& names() const { return names_; }
    bool empty() const { return names_.isEmpty(); }

private:
    QStringList names_;
    QSet<QString> listed_;
};
