// A data module whose shared connection is attached to a fresh host database, with its
// settings file and translation folder in a temporary folder.
#pragma once

#include "platform/dataset/database.h"
#include "session/data_module.h"
#include "support/temp_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vorna::testing {

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        session::TDataModule_Library::setTranslationFolderForTesting(home.path());
    }
    void TearDown() override {
        dataModule.reset();
        session::TDataModule_Library::setTranslationFolderForTesting(QString());
    }

    // Creates the data module (runs DataModuleCreate) and attaches it to the host's handle.
    void createAttached() {
        dataModule = std::make_unique<session::TDataModule_Library>();
        dataModule->Database1->setHandle(db.connection().handle());
    }

    void exec(const std::string& sql, const engine::Binds& binds = {}) {
        db.connection().execute(sql, binds);
    }
    engine::Value value(const std::string& sql, const engine::Binds& binds = {}) {
        return db.connection().queryValue(sql, binds);
    }

    QTemporaryDir home;
    TempDatabase db;
    std::unique_ptr<session::TDataModule_Library> dataModule;
};

} // namespace vorna::testing
