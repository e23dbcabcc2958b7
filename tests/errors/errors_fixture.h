// The error dialog over a data module attached to a fresh host database, and the PDF text of
// a report.
#pragma once

#include "errors/erro_dialog.h"
#include "session/session_fixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace vorna::testing {

class ErrorsTest : public DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        createAttached();
        erro = std::make_unique<errors::TF_Erro>();
        errors::setF_Erro(erro.get());
    }
    void TearDown() override {
        errors::setF_Erro(nullptr);
        erro.reset();
        DataModuleTest::TearDown();
    }

    // A pending problem of on-line accounting, which grava_inconsistencia reports.
    void addPending(int company, engine::DateTime date, int key, const char* kind,
                    const char* document, const std::string& text) {
        exec(
            "INSERT INTO VORNA_FIS.CONTABILIZACAO_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE,"
            " DOCUMENTO, DESCRICAO_ERRO) VALUES (:e, :d, :c, :k, :doc, :t)",
            {{"e", company}, {"d", date}, {"c", key}, {"k", kind}, {"doc", document}, {"t", text}});
    }
    std::int64_t workRows() {
        return value("SELECT COUNT(*) FROM VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt();
    }
    void dropRoutine(const char* name) {
        exec("DELETE FROM VORNA_ENGINE_ROUTINE WHERE NAME = :n", {{"n", name}});
    }

    std::unique_ptr<errors::TF_Erro> erro;
};

// The text of a PDF as pdftotext reads it; pages are separated by form feeds.
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPages(const QString& text) {
    return static_cast<int>(text.count(QLatin1Char('\f')));
}

} // namespace vorna::testing
