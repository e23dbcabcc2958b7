#include "throwaway_database.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace vorna::bench {

QString runFilePath(const char* name) {
    static QTemporaryDir folder;
    return folder.filePath(QString::fromUtf8(name));
}

std::unique_ptr<engine::Connection> throwAwayDatabase(const char* name,
                                                      hostdb::ReferenceData reference) {
    hostdb::CreateOptions options;
    options.referenceData = reference;
    options.exampleRules = false;
    // Any password will do, none is kept: the database goes with the run.
    options.rolePassword =
        QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
    return hostdb::createFile(runFilePath(name).toStdString(), options);
}

} // namespace vorna::bench
