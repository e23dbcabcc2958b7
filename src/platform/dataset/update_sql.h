// The insert, modify and delete statements that write a query's cached changes. A parameter
// named like a column takes the row's current value; with the prefix "old_" the value as read.
#pragma once

#include <QObject>
#include <QStringList>

namespace vorna::dataset {

class UpdateSql : public QObject {
    Q_OBJECT
public:
    explicit UpdateSql(QObject* parent = nullptr) : QObject(parent) {}
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
};

} // namespace vorna::dataset
