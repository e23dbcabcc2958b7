// The module's one data module: the shared connection "Data_Base" on which every statement of
// the module runs, the language dispatcher, and the localizer of our own grid and editor
// controls. Also the hand-over of the host's session parameters.
#pragma once

#include "platform/dataset/database.h"
#include "platform/ui/language_dispatcher.h"
#include "platform/ui/localizer.h"

#include <QObject>
#include <QString>

namespace vorna::session {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Creates the components and runs DataModuleCreate. The connection stays closed; its
    // parameter list comes from the module's connection settings (see connection_settings.h).
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override; // closes Database1; an attached host handle is let go

    ui::LanguageDispatcher* siLangDispatcher_Main; // languages 1 Portuguese, 2 Spanish, 3 English
    dataset::Database* Database1;                  // alias "Data_Base"
    ui::Localizer* cxLocalizer;                    // built-in texts of our grid and editor controls

    // Loads "traducaodevexpress.ini" from the host executable's folder when there is one.
    void DataModuleCreate();
    // Runs after each own login of Database1: role, NLS settings, company.
    void Database1AfterConnect(dataset::Database& sender);
    // Selects company `codigo` in the session's database package.
    void SetEmpresa(double codigo);
    // Reads and deletes the "*BDE*" hand-over rows of VORNA.VORNA_SESSION; returns
    // "NAME=VALUE" lines, each ended by CR LF. Issues no commit of its own.
    QString LeParametrosSessao();

    // Folder in which DataModuleCreate looks for the translation file (default: the folder
    // of the process's executable).
    static void setTranslationFolderForTesting(const QString& folder);

private:
    QString rolePassword_;
    QString settingsRefusal_; // the own-login settings file is readable by others
};

// The module-global reference: set by the module's load step, cleared by LibExit before the
// object is destroyed; nullptr outside that span.
TDataModule_Library* DataModule_Library();
void setDataModule_Library(TDataModule_Library* dataModule);

} // namespace vorna::session
